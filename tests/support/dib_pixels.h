// One pixel of a DIB row at 1, 4, 8 or 24 bits per pixel: the colour index, or 0x00RRGGBB
// at 24 bits. Shared by the tests and the fuzz entries that inspect or build pictures.
#pragma once
#include <cstddef>
#include <cstdint>

namespace dib_pixels {

inline std::uint32_t ReadPixel(const std::uint8_t* row, int x, int bitCount)
{
    switch (bitCount) {
    case 24: {
        const std::uint8_t* p = row + std::ptrdiff_t{3} * x;
        return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
    }
    case 8: return row[x];
    case 4: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 15u;
    default: return (row[x / 8] >> (7 - x % 8)) & 1u;
    }
}

inline void WritePixel(std::uint8_t* row, int x, int bitCount, std::uint32_t v)
{
    switch (bitCount) {
    case 24: {
        std::uint8_t* p = row + std::ptrdiff_t{3} * x;
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        p[2] = static_cast<std::uint8_t>(v >> 16);
        break;
    }
    case 8: row[x] = static_cast<std::uint8_t>(v); break;
    case 4:
        row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & (x % 2 ? 0xF0 : 0x0F)) | ((v & 15) << (x % 2 ? 0 : 4)));
        break;
    default:
        row[x / 8] = static_cast<std::uint8_t>((row[x / 8] & ~(0x80 >> (x % 8))) | ((v & 1) << (7 - x % 8)));
        break;
    }
}

} // namespace dib_pixels
