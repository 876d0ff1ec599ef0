/*
 * Converts rows of 16- or 32-bit pixels, whose colours are placed by bit masks, to 24-bit
 * blue-green-red. The constructor turns each mask into a shift, a bit count and a table that
 * stretches the value to 0..255, so that ConvertRow needs just a lookup per channel. Where there
 * is an alpha mask, the colours are composed over white.
 */
#include "dib/bmp_bitfields.h"

#include <bit>

#include "dib/alpha_over_white.h"
#include "platform/kernel/endian.h"

BmpChannelMasks DefaultChannelMasks(WORD bitCount)
{
    if (bitCount == 16)
        return {0x7C00, 0x03E0, 0x001F, 0};
    return {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
}

BitfieldsToRgb::Channel BitfieldsToRgb::MakeChannel(DWORD mask)
{
    Channel c;
    if (mask == 0)
        return c;
    // For 0x3FF00000 the shift is 20 and the width 10; the shift then becomes 22 and 8 bits stay.
    c.shift = static_cast<unsigned>(std::countr_zero(mask));
    const unsigned width = static_cast<unsigned>(std::bit_width(mask >> c.shift));
    // Wider channels keep their top 8 bits.
    if (width > 8)
        c.shift += width - 8;
    c.bits = width > 8 ? 8 : width;
    // A value of n bits reaches 0..255 by repeating its bits (n = 5: v << 3 | v >> 2), so
    // that the largest value is 255.
    const unsigned top = (1u << c.bits) - 1;
    for (unsigned v = 0; v <= top; ++v) {
        // For 3 bits, v = 5 repeats to 101101101, 9 bits or 365; shifting out the one extra bit
        // gives 182.
        unsigned out = 0;
        for (int filled = 0; filled < 8; filled += static_cast<int>(c.bits))
            out = (out << c.bits) | v;
        const unsigned total = ((8 + c.bits - 1) / c.bits) * c.bits;
        c.scale[v] = static_cast<std::uint8_t>(out >> (total - 8));
    }
    return c;
}

std::uint8_t BitfieldsToRgb::Channel::Extract(std::uint32_t pixel, DWORD mask) const
{
    if (bits == 0)
        return 0;
    // The last mask keeps the index within the 1 << bits entries that MakeChannel filled.
    return scale[((pixel & mask) >> shift) & ((1u << bits) - 1)];
}

BitfieldsToRgb::BitfieldsToRgb(const BmpChannelMasks& masks, WORD bitCount)
    : masks_(masks), bytesPerPixel_(bitCount == 16 ? 2 : 4), red_(MakeChannel(masks.red)),
      green_(MakeChannel(masks.green)), blue_(MakeChannel(masks.blue)), alpha_(MakeChannel(masks.alpha))
{
    if (bitCount == 16) {
        masks_.red &= 0xFFFF;
        masks_.green &= 0xFFFF;
        masks_.blue &= 0xFFFF;
        masks_.alpha &= 0xFFFF;
    }
}

void BitfieldsToRgb::ConvertRow(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst, std::size_t width) const
{
    const std::uint8_t* s = src.data();
    std::uint8_t* d = dst.data();
    for (std::size_t x = 0; x < width; ++x, s += bytesPerPixel_, d += 3) {
        const std::uint32_t pixel = bytesPerPixel_ == 2 ? LoadU16LE(s) : LoadU32LE(s);
        unsigned r = red_.Extract(pixel, masks_.red);
        unsigned g = green_.Extract(pixel, masks_.green);
        unsigned b = blue_.Extract(pixel, masks_.blue);
        // Without an alpha mask the pixel counts as opaque; an alpha of 0 would turn it white.
        if (masks_.alpha != 0) {
            const unsigned a = alpha_.Extract(pixel, masks_.alpha);
            r = ComposeOverWhite(r, a);
            g = ComposeOverWhite(g, a);
            b = ComposeOverWhite(b, a);
        }
        d[0] = static_cast<std::uint8_t>(b);
        d[1] = static_cast<std::uint8_t>(g);
        d[2] = static_cast<std::uint8_t>(r);
    }
}
