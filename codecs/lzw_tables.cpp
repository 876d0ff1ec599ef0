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
