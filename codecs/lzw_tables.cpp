#include "codecs/lzw_tables.h"

std::uint16_t LzwFindString(const LzwStringTable& table, LzwChildTable& children, std::uint16_t current,
                            std::uint8_t byte, std::uint16_t first, std::uint16_t next)
{
    const std::uint16_t* slots = children.SlotsOf(current);
    for (int i = 0; i < LzwChildTable::kSlots; ++i) {
        const std::uint16_t child = slots[i];
        if (child == kNoCode)
            return kNoCode;
        if (table.suffix[child] == byte)
            return child;
    }
    for (std::uint16_t code = first; code < next; ++code)
        if (table.prefix[code] == current && table.suffix[code] == byte)
            return code;
    return kNoCode;
}

void LzwAddChild(LzwChildTable& children, std::uint16_t current, std::uint16_t code)
{
    std::uint16_t* slots = children.SlotsOf(current);
    for (int i = 0; i < LzwChildTable::kSlots; ++i)
        if (slots[i] == kNoCode) {
            slots[i] = code;
            return;
        }
}

std::uint8_t LzwUnwind(LzwStringTable& table, LzwStack& stack, std::uint16_t code, std::uint16_t previous,
                       std::uint8_t firstByte, std::uint16_t clearCode, std::uint16_t& next)
{
    if (code == next) {
        stack.push(firstByte);
        code = previous;
    }
    // Every entry's prefix is a smaller code, so the chain ends below the clear code.
    while (code > clearCode && code < kLzwTableSize) {
        stack.push(table.suffix[code]);
        code = table.prefix[code];
    }
    if (code >= kLzwTableSize)
        code = 0;
    firstByte = table.suffix[code];
    stack.push(firstByte);
    if (next < kLzwTableSize) {
        table.prefix[next] = previous;
        table.suffix[next] = firstByte;
        ++next;
    }
    return firstByte;
}
