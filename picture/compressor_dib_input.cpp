// The picture in memory as input of the JPEG compressor: an uncompressed packed DIB at 1, 4,
// 8 or 24 bits, whatever file it came from, turned into RGB rows from the top.
#include "codecs/dib_access.h"
#include "picture/compressor_input.h"

namespace {

// The colour-table index of pixel x in a row of 1, 4 or 8 bits.
std::size_t IndexAt(const std::uint8_t* row, std::size_t x, unsigned bits)
{
    const std::size_t perByte = 8 / bits;
    const unsigned shift = static_cast<unsigned>(8 - bits * (1 + x % perByte));
    return (row[x / perByte] >> shift) & ((1u << bits) - 1);
}

} // namespace

bool ReadDibInput(std::span<const std::uint8_t> dib, CompressorImage& image)
{
    const auto layout = MeasureDib(dib);
    if (!layout)
        return false;
    const unsigned bits = layout->header.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
        return false;
    if (layout->width > 65535 || layout->height > 65535 ||
        !AllocateSamples(image, static_cast<int>(layout->width), static_cast<int>(layout->height), 3))
        return false;
    std::uint8_t* out = image.samples.data();
    for (std::size_t y = 0; y < layout->height; ++y) {
        const std::uint8_t* row = DibRowFromTop(dib, *layout, y);
        for (std::size_t x = 0; x < layout->width; ++x) {
            if (bits == 24) {
                *out++ = row[3 * x + 2];
                *out++ = row[3 * x + 1];
                *out++ = row[3 * x];
                continue;
            }
            const RGBQUAD c = DibColorOrBlack(dib, *layout, IndexAt(row, x, bits));
            *out++ = c.rgbRed;
            *out++ = c.rgbGreen;
            *out++ = c.rgbBlue;
        }
    }
    return true;
}
