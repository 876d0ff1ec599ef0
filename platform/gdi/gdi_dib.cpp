/*
 * Turns a device-independent bitmap held in memory into a 32-bit QImage. ParseDibFormat has to
 * come first: it checks the header and works out the size, row order and colour count that the
 * other functions rely on. DibColors then makes a lookup table from the colour entries, and
 * DecodeDib or DecodeDibPart uses both to convert the pixel bytes one row at a time through
 * DecodeDibRow.
 */
#include "platform/gdi/qt/gdi_dib.h"

#include <cstdlib>

#include "platform/kernel/dib_stride.h"
#include "platform/kernel/endian.h"

namespace {

constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Repeats the top bits in the low ones so that the full range is reached: 31 gives 248 | 7 = 255,
// and 16 gives 128 | 4 = 132. A plain shift would stop at 248.
constexpr std::uint32_t Expand5(std::uint32_t v) { return (v << 3) | (v >> 2); }

} // namespace

std::optional<DibFormat> ParseDibFormat(std::span<const BYTE> info)
{
    if (info.size() < 12)
        return std::nullopt;
    DibFormat f;
    f.headerSize = LoadU32LE(info.data());
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t compression = BI_RGB;
    std::uint32_t clrUsed = 0;
    // The 12-byte header holds unsigned 16-bit sizes, so its height cannot be negative and such a
    // bitmap is always bottom-up.
    if (f.headerSize == 12) {
        width = LoadU16LE(info.data() + 4);
        height = LoadU16LE(info.data() + 6);
        f.bitCount = LoadU16LE(info.data() + 10);
        f.entrySize = 3;
    } else if (f.headerSize >= 40 && info.size() >= 40) {
        width = LoadI32LE(info.data() + 4);
        height = LoadI32LE(info.data() + 8);
        f.bitCount = LoadU16LE(info.data() + 14);
        compression = LoadU32LE(info.data() + 16);
        clrUsed = LoadU32LE(info.data() + 32);
    } else {
        return std::nullopt;
    }
    if (compression != BI_RGB || width <= 0 || height == 0)
        return std::nullopt;
    // The sign of the height carries only the row order, so it is read before being dropped. The
    // 64-bit type lets the lowest 32-bit height be negated and the product below be formed without
    // overflow.
    f.bottomUp = height > 0;
    height = std::llabs(height);
    if (width * height > kMaxBitmapPixels)
        return std::nullopt;
    switch (f.bitCount) {
    case 1:
    case 4:
    case 8: {
        // A count of zero, or one too large for the bit depth, means the full table: 4 bits give
        // 16 entries, and a clrUsed of 300 at 8 bits gives 256.
        const std::size_t full = std::size_t{1} << f.bitCount;
        f.colorCount = clrUsed != 0 && clrUsed < full ? clrUsed : full;
        break;
    }
    case 16:
    case 24:
    case 32: f.colorCount = 0; break;
    default: return std::nullopt;
    }
    f.width = static_cast<int>(width);
    f.height = static_cast<int>(height);
    f.stride = DibStride(static_cast<std::uint64_t>(width), static_cast<unsigned>(f.bitCount));
    // DibColors reads the entries without checking the size of info, so a table running past the
    // end is refused here.
    if (f.ColorTableEnd() > info.size())
        return std::nullopt;
    return f;
}

std::array<std::uint32_t, 256> DibColors(const DibFormat& format, std::span<const BYTE> info, UINT usage,
                                         const PaletteData* palette)
{
    std::array<std::uint32_t, 256> colors;
    // Pixels can hold indexes beyond colorCount, and palette indexes can be out of range; these
    // slots stay opaque black.
    colors.fill(0xFF000000u);
    for (std::size_t i = 0; i < format.colorCount; ++i) {
        if (usage == DIB_PAL_COLORS) {
            // In this mode the table holds 16-bit indexes into the palette instead of colours, so
            // entry i is two bytes wide whatever entrySize says.
            const std::size_t index = LoadU16LE(info.data() + format.headerSize + 2 * i);
            if (palette != nullptr && index < palette->entries.size()) {
                const PALETTEENTRY& e = palette->entries[index];
                colors[i] = Rgb(e.peRed, e.peGreen, e.peBlue);
            }
            continue;
        }
        const BYTE* entry = info.data() + format.headerSize + format.entrySize * i;
        colors[i] = Rgb(entry[2], entry[1], entry[0]);
    }
    return colors;
}

// Writes count pixels starting at out[0], taken from column first of the row. Nothing is checked
// here; the caller keeps the columns within the row.
void DecodeDibRow(const DibFormat& format, const std::array<std::uint32_t, 256>& colors, const BYTE* row,
                  std::uint32_t* out, int first, int count)
{
    const int end = first + count;
    switch (format.bitCount) {
    case 1:
        // The leftmost pixel is the highest bit: column 10 is in byte 1, shifted right by 5.
        for (int x = first; x < end; ++x)
            *out++ = colors[(row[x >> 3] >> (7 - (x & 7))) & 1];
        break;
    case 4:
        // Two pixels share a byte, the even column in the high half: column 5 is the low half of
        // byte 2.
        for (int x = first; x < end; ++x)
            *out++ = colors[(x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4)];
        break;
    case 8:
        for (int x = first; x < end; ++x)
            *out++ = colors[row[x]];
        break;
    case 16:
        for (int x = first; x < end; ++x) {
            // Five bits per channel with red on top; the highest bit is ignored.
            const std::uint32_t v = LoadU16LE(row + std::ptrdiff_t{2} * x);
            *out++ = Rgb(Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31));
        }
        break;
    case 24:
        row += std::ptrdiff_t{3} * first;
        for (int i = 0; i < count; ++i, row += 3)
            out[i] = Rgb(row[2], row[1], row[0]);
        break;
    case 32:
        row += std::ptrdiff_t{4} * first;
        for (int i = 0; i < count; ++i, row += 4)
            out[i] = Rgb(row[2], row[1], row[0]);
        break;
    default: break;
    }
}

QImage DecodeDib(const DibFormat& format, const std::array<std::uint32_t, 256>& colors, std::span<const BYTE> bits)
{
    return DecodeDibPart(format, colors, bits, QRect(0, 0, format.width, format.height));
}

QImage DecodeDibPart(const DibFormat& format, const std::array<std::uint32_t, 256>& colors, std::span<const BYTE> bits,
                     const QRect& part)
{
    // A part reaching over the edge is cut, so the image may be smaller than the part asked for.
    // Too few bytes or an empty overlap give a null image.
    const QRect inside = part.intersected(QRect(0, 0, format.width, format.height));
    if (bits.size() < format.ImageSize() || inside.isEmpty())
        return {};
    QImage image(inside.width(), inside.height(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < inside.height(); ++y) {
        const int row = inside.top() + y;
        // Bottom-up bitmaps store the last row first: with a height of 10, row 0 is read from
        // stored row 9.
        const int source = format.bottomUp ? format.height - 1 - row : row;
        DecodeDibRow(format, colors, bits.data() + format.stride * static_cast<std::size_t>(source),
                     reinterpret_cast<std::uint32_t*>(image.scanLine(y)), inside.left(), inside.width());
    }
    return image;
}
