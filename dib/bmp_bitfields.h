// 16- and 32-bit BMP pixels (BI_RGB or BI_BITFIELDS channel masks) turned into the 24-bit
// blue-green-red rows of a packed DIB. An alpha channel is composed over white.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/kernel/win_types.h"

inline constexpr DWORD BI_BITFIELDS = 3;
inline constexpr DWORD BI_ALPHABITFIELDS = 6;

struct BmpChannelMasks {
    DWORD red = 0;
    DWORD green = 0;
    DWORD blue = 0;
    DWORD alpha = 0; // 0: the picture is opaque
};

// The masks a BI_RGB file of this depth implies: 5-5-5 at 16 bits, 8-8-8 at 32 bits.
BmpChannelMasks DefaultChannelMasks(WORD bitCount);

class BitfieldsToRgb {
public:
    BitfieldsToRgb(const BmpChannelMasks& masks, WORD bitCount);
    // Converts the first `width` pixels of src (2 or 4 bytes each, little-endian) into
    // 3 × width bytes of dst.
    void ConvertRow(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst, std::size_t width) const;

private:
    // One mask as a shift and a table from the masked value's top bits to 0..255.
    struct Channel {
        unsigned shift = 0;
        unsigned bits = 0; // significant bits kept, at most 8
        std::uint8_t scale[256] = {};
        std::uint8_t Extract(std::uint32_t pixel, DWORD mask) const;
    };
    static Channel MakeChannel(DWORD mask);

    BmpChannelMasks masks_;
    unsigned bytesPerPixel_;
    Channel red_, green_, blue_, alpha_;
};
