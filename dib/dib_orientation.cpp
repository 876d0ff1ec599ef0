/*
 * Builds a turned or mirrored copy of an uncompressed packed DIB by walking the upright picture
 * and fetching each pixel from where the stored one holds it. MapFor turns an orientation into a
 * linear map, which StoredPixelOf evaluates for one point and OrientDib steps through pixel by
 * pixel. The source is only read, and every early exit of OrientDib gives an empty block.
 */
#include "dib/dib_orientation.h"

#include <algorithm>
#include <cstring>

#include "dib/dib_header.h"
#include "dib/packed_dib.h"

namespace {

// Where the source pixel of an upright pixel (x, y) lies, both counted from the top left:
// source x = x0 + xx × x + xy × y, source y = y0 + yx × x + yy × y.
struct SourceMap {
    std::int64_t x0, xx, xy;
    std::int64_t y0, yx, yy;
};

// w and h are the sides of the stored picture, not of the upright one, which has them exchanged
// for 5 to 8.
SourceMap MapFor(int orientation, std::int64_t w, std::int64_t h)
{
    switch (orientation) {
    case 2: return {w - 1, -1, 0, 0, 0, 1};
    case 3: return {w - 1, -1, 0, h - 1, 0, -1};
    case 4: return {0, 1, 0, h - 1, 0, -1};
    case 5: return {0, 0, 1, 0, 1, 0};
    // For a stored 4 × 3 picture the upright one is 3 × 4: its pixel (0, 0) comes from stored (0,
    // 2) and its (2, 0) from stored (0, 0).
    case 6: return {0, 0, 1, h - 1, -1, 0};
    case 7: return {w - 1, 0, -1, h - 1, -1, 0};
    case 8: return {w - 1, 0, -1, 0, 1, 0};
    // Also takes every value outside 1 to 8, so StoredPixelOf needs no NormalOrientation first.
    default: return {0, 1, 0, 0, 0, 1};
    }
}

unsigned ReadBits(const std::uint8_t* row, std::size_t x, unsigned bitCount)
{
    // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
    if (bitCount == 1)
        return (row[x / 8] >> (7 - x % 8)) & 1u;
    return (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xFu;
}

void WriteBits(std::uint8_t* row, std::size_t x, unsigned bitCount, unsigned value)
{
    if (bitCount == 1) {
        const auto mask = static_cast<std::uint8_t>(0x80u >> (x % 8));
        row[x / 8] = static_cast<std::uint8_t>(value ? row[x / 8] | mask : row[x / 8] & ~mask);
        return;
    }
    const unsigned shift = x % 2 == 0 ? 4 : 0;
    // Only the addressed nibble changes, since its neighbour in the same byte is another pixel.
    row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & ~(0xFu << shift)) | ((value & 0xFu) << shift));
}

} // namespace

StoredPixel StoredPixelOf(int orientation, std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height)
{
    const SourceMap map = MapFor(orientation, width, height);
    return {map.x0 + map.xx * x + map.xy * y, map.y0 + map.yx * x + map.yy * y};
}

int NormalOrientation(int orientation) { return orientation >= 1 && orientation <= 8 ? orientation : 1; }

bool OrientationSwapsSides(int orientation) { return NormalOrientation(orientation) >= 5; }

GlobalBlock OrientDib(std::span<const std::uint8_t> dib, int orientation)
{
    orientation = NormalOrientation(orientation);
    if (orientation == 1)
        return {};
    const auto layout = MeasureDib(dib);
    if (!layout)
        return {};
    const unsigned bitCount = layout->header.biBitCount;
    // MeasureDib does not limit the depth, and ReadBits would take any depth other than 1 for 4
    // bits.
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return {};
    const bool swaps = OrientationSwapsSides(orientation);
    const std::size_t outWidth = swaps ? layout->height : layout->width;
    const std::size_t outHeight = swaps ? layout->width : layout->height;
    const auto stride = DibRowStride(static_cast<LONG>(outWidth), static_cast<WORD>(bitCount));
    // Measured afresh because row padding depends on the width: a 32 × 1 picture of 1 bit takes 4
    // bytes, but 128 once turned to 1 × 32.
    const auto imageSize = DibImageSize(static_cast<LONG>(outWidth), static_cast<LONG>(outHeight),
                                        static_cast<WORD>(bitCount));
    if (!stride || !imageSize)
        return {};
    GlobalBlock out = GlobalBlock::Allocate(layout->pixelOffset + *imageSize);
    if (!out)
        return {};

    // The header with the new size (and the resolutions exchanged with the sides), then the
    // colour table as it is.
    BITMAPINFOHEADER header = layout->header;
    header.biWidth = static_cast<LONG>(outWidth);
    header.biHeight = static_cast<LONG>(outHeight);
    header.biSizeImage = *imageSize;
    if (swaps)
        std::swap(header.biXPelsPerMeter, header.biYPelsPerMeter);
    // Copies the old header along with the colour table, so the new header has to be stored
    // afterwards.
    std::memcpy(out.data(), dib.data(), layout->pixelOffset);
    StoreInfoHeader({out.data(), out.size()}, header);

    // Pixel by pixel along each upright row, top row first; both DIBs store their rows bottom up.
    const SourceMap map = MapFor(orientation, static_cast<std::int64_t>(layout->width),
                                 static_cast<std::int64_t>(layout->height));
    const std::uint8_t* source = dib.data() + layout->pixelOffset;
    std::uint8_t* target = out.data() + layout->pixelOffset;
    const std::size_t bytesPerPixel = bitCount / 8;
    for (std::size_t y = 0; y < outHeight; ++y) {
        std::uint8_t* outRow = target + (outHeight - 1 - y) * *stride;
        auto sx = map.x0 + map.xy * static_cast<std::int64_t>(y);
        auto sy = map.y0 + map.yy * static_cast<std::int64_t>(y);
        // The position may step to -1 after the last pixel of a row, so it stays signed and is
        // converted only inside the loop.
        for (std::size_t x = 0; x < outWidth; ++x, sx += map.xx, sy += map.yx) {
            const std::uint8_t* inRow = source + (layout->height - 1 - static_cast<std::size_t>(sy)) * layout->stride;
            const auto column = static_cast<std::size_t>(sx);
            // Zero for 1 and 4 bits, where pixels share bytes.
            if (bytesPerPixel == 0)
                WriteBits(outRow, x, bitCount, ReadBits(inRow, column, bitCount));
            else
                std::memcpy(outRow + x * bytesPerPixel, inRow + column * bytesPerPixel, bytesPerPixel);
        }
    }
    return out;
}
