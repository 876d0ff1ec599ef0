/*
 * Turns each bit of a monochrome DIB into a nibble by looking up whole source bytes in a table
 * built at compile time. The source is measured and the new size checked before a block is
 * allocated; then the header, the colour table and the rows are written into it.
 */
#include "dib/widen_mono.h"

#include <algorithm>
#include <array>

#include "dib/dib_header.h"
#include "dib/packed_dib.h"

namespace {

constexpr std::size_t kWideColors = 16;

// The four target bytes of each source byte: bit 7 the high nibble of the first, bit 6 its
// low nibble, and so on down to bit 0.
constexpr std::array<std::array<std::uint8_t, 4>, 256> kWidened = [] {
    std::array<std::array<std::uint8_t, 4>, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        for (int i = 0; i < 4; ++i) {
            // Byte 0xB0 (1011 0000) becomes 0x10, 0x11, 0x00, 0x00.
            const int high = (byte >> (7 - 2 * i)) & 1;
            const int low = (byte >> (6 - 2 * i)) & 1;
            table[byte][i] = static_cast<std::uint8_t>((high << 4) | low);
        }
    return table;
}();

} // namespace

GlobalBlock WidenMonoDib(const GlobalBlock& source)
{
    const auto src = source.bytes();
    const auto layout = MeasureDib(src);
    // The colour limit also protects the table copy below, as the new block reserves room for 16
    // entries before its pixels.
    if (!layout || layout->header.biBitCount != 1 || layout->colorCount > kWideColors)
        return {};
    const auto wideStride = DibRowStride(layout->header.biWidth, 4);
    const auto wideSize = DibImageSize(layout->header.biWidth, layout->header.biHeight, 4);
    if (!wideStride || !wideSize)
        return {};

    const std::size_t wideTableEnd = kBitmapInfoHeaderSize + 4 * kWideColors;
    GlobalBlock dib = GlobalBlock::Allocate(wideTableEnd + *wideSize);
    if (!dib)
        return {};
    BITMAPINFOHEADER header = MakeInfoHeader(layout->header.biWidth, layout->header.biHeight, 4, *wideSize,
                                             kWideColors);
    header.biXPelsPerMeter = layout->header.biXPelsPerMeter;
    header.biYPelsPerMeter = layout->header.biYPelsPerMeter;
    // The header counts 16 entries, of which only the first colorCount come from the source.
    header.biClrImportant = layout->colorCount;
    StoreInfoHeader(dib.bytes(), header);
    std::copy(src.begin() + kBitmapInfoHeaderSize, src.begin() + static_cast<std::ptrdiff_t>(layout->pixelOffset),
              dib.data() + kBitmapInfoHeaderSize);

    // Each started group of 8 pixels gives 4 bytes, which is exactly a 4-bit row padded to 4
    // bytes: 10 pixels read 2 bytes and fill 8. Unused bits of the last source byte land in that
    // padding.
    const std::size_t dataBytes = (layout->width + 7) / 8;
    for (std::size_t row = 0; row < layout->height; ++row) {
        const std::uint8_t* in = src.data() + layout->pixelOffset + row * layout->stride;
        std::uint8_t* out = dib.data() + wideTableEnd + row * *wideStride;
        for (std::size_t i = 0; i < dataBytes; ++i, out += 4)
            std::copy_n(kWidened[in[i]].data(), 4, out);
    }
    return dib;
}
