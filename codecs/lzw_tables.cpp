#include "codecs/lzw_tables.h"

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
