#include "foundation/type_code.h"

#include <cstring>

std::int32_t ComputeTypeCode(const char* name)
{
    if (name == nullptr || *name == '\0')
        return 0;
    const std::size_t length = std::strlen(name);
    // Unsigned arithmetic wraps like the 32-bit sum it stands for.
    std::uint32_t sum = 100000u * static_cast<std::uint32_t>(length);
    for (std::size_t i = 1; i <= length; ++i) {
        // The character as the signed byte it is summed as.
        const auto byte = static_cast<unsigned char>(name[i - 1]);
        const int c = byte < 128 ? byte : byte - 256;
        const auto product = static_cast<std::int16_t>((c - 64) * static_cast<std::int32_t>(i));
        sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(product));
    }
    return static_cast<std::int32_t>(sum);
}
