#include "codecs/lzw_tables.h"

namespace {
std::size_t OverflowHash(std::uint32_t key, std::size_t size)
{
    return (key * 2654435761u) & (size - 1);
}
} // namespace

std::uint16_t LzwChildTable::FindOverflow(std::uint16_t current, std::uint8_t byte) const
{
    const std::uint32_t key = std::uint32_t{current} << 8 | byte;
    for (std::size_t i = OverflowHash(key, kOverflowSize);; i = (i + 1) & (kOverflowSize - 1)) {
        if (overflow_[i].key == key)
            return overflow_[i].code;
        if (overflow_[i].key == kNoKey)
            return kNoCode;
    }
}

void LzwChildTable::AddOverflow(std::uint16_t current, std::uint8_t byte, std::uint16_t code)
{
    const std::uint32_t key = std::uint32_t{current} << 8 | byte;
    std::size_t i = OverflowHash(key, kOverflowSize);
    while (overflow_[i].key != kNoKey && overflow_[i].key != key)
        i = (i + 1) & (kOverflowSize - 1);
    overflow_[i] = {key, code};
}

std::uint16_t LzwFindString(const LzwStringTable& table, LzwChildTable& children, std::uint16_t current,
                            std::uint8_t byte)
{
    const std::uint16_t* slots = children.SlotsOf(current);
    for (int i = 0; i < LzwChildTable::kSlots; ++i) {
        const std::uint16_t child = slots[i];
        if (child == kNoCode)
            return kNoCode;
        if (table.suffix[child] == byte)
            return child;
    }
    return children.FindOverflow(current, byte);
}

void LzwAddChild(LzwChildTable& children, std::uint16_t current, std::uint8_t byte, std::uint16_t code)
{
    std::uint16_t* slots = children.SlotsOf(current);
    for (int i = 0; i < LzwChildTable::kSlots; ++i)
        if (slots[i] == kNoCode) {
            slots[i] = code;
            return;
        }
    children.AddOverflow(current, byte, code);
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
