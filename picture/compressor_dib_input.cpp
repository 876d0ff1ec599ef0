// The picture in memory as input of the JPEG compressor: an uncompressed packed DIB at 1, 4,
// 8 or 24 bits, whatever file it came from, or an icon's image, turned into RGB rows from
// the top.
#include "codecs/dib_access.h"
#include "picture/compressor_input.h"
#include "platform/kernel/dib_stride.h"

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
    // A picture whose colour table is all grey (a grey JPEG, a grey PNG) stays grey.
    bool grey = bits <= 8 && layout->colorCount > 0;
    for (std::size_t i = 0; grey && i < layout->colorCount; ++i) {
        const RGBQUAD c = LoadDibColor(dib, i);
        grey = c.rgbRed == c.rgbGreen && c.rgbGreen == c.rgbBlue;
    }
    if (layout->width > 65535 || layout->height > 65535 ||
        !AllocateSamples(image, static_cast<int>(layout->width), static_cast<int>(layout->height), grey ? 1 : 3))
        return false;
    std::uint8_t* out = image.samples.data();
    if (bits == 24) {
        // Blue, green, red in the DIB; red, green, blue for the compressor.
        for (std::size_t y = 0; y < layout->height; ++y) {
            const std::uint8_t* row = DibRowFromTop(dib, *layout, y);
            for (std::size_t x = 0; x < layout->width; ++x, out += 3) {
                out[0] = row[3 * x + 2];
                out[1] = row[3 * x + 1];
                out[2] = row[3 * x];
            }
        }
        return true;
    }
    for (std::size_t y = 0; y < layout->height; ++y) {
        const std::uint8_t* row = DibRowFromTop(dib, *layout, y);
        for (std::size_t x = 0; x < layout->width; ++x) {
            if (grey) {
                *out++ = DibColorOrBlack(dib, *layout, IndexAt(row, x, bits)).rgbRed;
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

bool ReadIconInput(std::span<const std::uint8_t> icon, CompressorImage& image)
{
    const auto header = LoadInfoHeader(icon);
    if (!header || header->biSize != kBitmapInfoHeaderSize || header->biCompression != BI_RGB)
        return false;
    const unsigned bits = header->biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    // The height counts the colour rows and the mask rows together.
    const LONG width = header->biWidth;
    const LONG height = header->biHeight / 2;
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024)
        return false;
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t h = static_cast<std::size_t>(height);
    const std::size_t colours = bits <= 8 ? (header->biClrUsed != 0 ? header->biClrUsed : std::size_t{1} << bits) : 0;
    if (colours > 256)
        return false;
    const std::size_t colourOffset = kBitmapInfoHeaderSize + 4 * colours;
    const std::size_t colourStride = DibStride(w, bits);
    const std::size_t maskOffset = colourOffset + colourStride * h;
    const std::size_t maskStride = DibStride(w, 1);
    if (maskOffset > icon.size() || !AllocateSamples(image, width, height, 3))
        return false;
    // A 32-bit image with an alpha channel uses it; the others their mask.
    bool alpha = false;
    if (bits == 32)
        for (std::size_t i = colourOffset + 3; i < maskOffset && !alpha; i += 4)
            alpha = icon[i] != 0;
    const bool masked = !alpha && maskOffset + maskStride * h <= icon.size();
    std::uint8_t* out = image.samples.data();
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t* row = icon.data() + colourOffset + (h - 1 - y) * colourStride;
        const std::uint8_t* mask = icon.data() + maskOffset + (h - 1 - y) * maskStride;
        for (std::size_t x = 0; x < w; ++x) {
            std::uint8_t rgb[3];
            unsigned opacity = 255;
            if (bits >= 24) {
                const std::uint8_t* p = row + x * (bits / 8);
                rgb[0] = p[2];
                rgb[1] = p[1];
                rgb[2] = p[0];
                if (alpha)
                    opacity = p[3];
            } else {
                const std::size_t index = IndexAt(row, x, bits);
                const std::uint8_t* c = icon.data() + kBitmapInfoHeaderSize + 4 * index;
                rgb[0] = index < colours ? c[2] : 0;
                rgb[1] = index < colours ? c[1] : 0;
                rgb[2] = index < colours ? c[0] : 0;
            }
            if (masked && (mask[x / 8] >> (7 - x % 8) & 1) != 0)
                opacity = 0;
            // Transparent parts become white, as on the white of a page.
            for (const std::uint8_t v : rgb)
                *out++ = static_cast<std::uint8_t>((v * opacity + 255 * (255 - opacity) + 127) / 255);
        }
    }
    return true;
}
