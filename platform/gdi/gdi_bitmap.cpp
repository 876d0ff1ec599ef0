/*
 * Holds a bitmap as 32-bit pixels in a QImage together with the depth its handle reports, and
 * packs or unpacks rows only when bytes cross the interface. The bitmaps created here report 1 or
 * 24 bits. Creation ends in GdiRegister, which gives the handle; later calls look the handle up
 * and return 0 or an empty image when it is unknown. GetDIBits does the most work: it reads the
 * caller's header, settles a colour table, writes that table back and matches pixels against it.
 */
#include "platform/gdi/gdi_bitmap.h"

#include <QImage>
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/kernel/dib_stride.h"
#include "platform/kernel/endian.h"
#include "platform/gdi/qt/gdi_device_context.h"
#include "platform/gdi/qt/gdi_dib.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/qt/gdi_qt.h"

namespace {

// The top byte is always set in these constants, so whole pixels can be compared only when both
// sides have it; code that reads image pixels masks or sets it first.
constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Bytes per row of a device-dependent bitmap: padded to 16 bits.
std::size_t DdbStride(int width, int bitsPixel)
{
    // Three pixels at 24 bits are 72 bits, which round up to five 16-bit words, or 10 bytes; ten
    // pixels at 1 bit take 2 bytes.
    return ((static_cast<std::size_t>(width) * bitsPixel + 15) / 16) * 2;
}

HBITMAP MakeBitmap(int width, int height, int bitsPixel)
{
    // The product is formed in 64 bits so that large sides cannot overflow before the limit is
    // applied.
    if (width <= 0 || height <= 0 || std::int64_t{width} * height > kMaxBitmapPixels)
        return nullptr;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return nullptr;
    image.fill(kBlack);
    // The depth is only recorded beside the image; it decides the row layout later and does not
    // change how pixels are stored.
    return GdiRegister(std::make_shared<BitmapData>(std::move(image), bitsPixel));
}

// One row of a bitmap in its own layout, and back.
void PackDdbRow(const std::uint32_t* pixels, int width, int bitsPixel, BYTE* out)
{
    if (bitsPixel == 1) {
        // Bits are only ever set below, so the row is cleared first. Only pure white gives a 1,
        // any other colour a 0, and the leftmost pixel is the top bit: pixel 9 is mask 0x40 of
        // byte 1.
        std::memset(out, 0, DdbStride(width, 1));
        for (int x = 0; x < width; ++x)
            if ((pixels[x] & 0xFFFFFF) == 0xFFFFFF)
                out[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
        return;
    }
    // Blue, green, red. Padding at the end of the row is not written, so the caller's buffer must
    // already hold what should stand there.
    for (int x = 0; x < width; ++x, out += 3) {
        out[0] = static_cast<BYTE>(pixels[x]);
        out[1] = static_cast<BYTE>(pixels[x] >> 8);
        out[2] = static_cast<BYTE>(pixels[x] >> 16);
    }
}

void UnpackDdbRow(const BYTE* row, int width, int bitsPixel, std::uint32_t* pixels)
{
    if (bitsPixel == 1) {
        for (int x = 0; x < width; ++x)
            pixels[x] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? kWhite : kBlack;
        return;
    }
    for (int x = 0; x < width; ++x, row += 3)
        pixels[x] = Rgb(row[2], row[1], row[0]);
}

// The standard colour tables of 1, 4 and 8 bits: black and white; the sixteen colours of
// the display; a 6 × 6 × 6 colour cube followed by a ramp of forty greys.
std::vector<std::uint32_t> StandardColors(int bitCount)
{
    if (bitCount == 1)
        return {kBlack, kWhite};
    if (bitCount == 4)
        return {Rgb(0, 0, 0),       Rgb(128, 0, 0),   Rgb(0, 128, 0),   Rgb(128, 128, 0),
                Rgb(0, 0, 128),     Rgb(128, 0, 128), Rgb(0, 128, 128), Rgb(192, 192, 192),
                Rgb(128, 128, 128), Rgb(255, 0, 0),   Rgb(0, 255, 0),   Rgb(255, 255, 0),
                Rgb(0, 0, 255),     Rgb(255, 0, 255), Rgb(0, 255, 255), Rgb(255, 255, 255)};
    std::vector<std::uint32_t> colors;
    // Six levels per channel in steps of 51 give 216 colours, from black to white, with blue
    // changing fastest.
    for (std::uint32_t r = 0; r < 6; ++r)
        for (std::uint32_t g = 0; g < 6; ++g)
            for (std::uint32_t b = 0; b < 6; ++b)
                colors.push_back(Rgb(r * 51, g * 51, b * 51));
    // The forty greys bring the table to 256. They run from 6 at i = 1 to 249 at i = 40, so they
    // do not repeat the cube's black and white.
    for (std::uint32_t i = 1; i <= 40; ++i) {
        const std::uint32_t v = (i * 255 + 20) / 41;
        colors.push_back(Rgb(v, v, v));
    }
    return colors;
}

// The colour table for a GetDIBits at 8 bits or less (see the header for the order).
std::vector<std::uint32_t> TargetColors(const DeviceContext& dc, const DibFormat& format, std::span<const BYTE> info)
{
    std::vector<std::uint32_t> colors;
    const auto& palette = dc.state.palette;
    // A palette selected into the context takes precedence over the table in the caller's header.
    if (palette && palette != DefaultPalette()) {
        for (const PALETTEENTRY& e : palette->entries)
            colors.push_back(Rgb(e.peRed, e.peGreen, e.peBlue));
    } else {
        const auto given = DibColors(format, info, DIB_RGB_COLORS, nullptr);
        // A table that is entirely black counts as not filled in, and the standard colours replace
        // it.
        if (std::any_of(given.begin(), given.begin() + format.colorCount, [](std::uint32_t c) { return c != kBlack; }))
            colors.assign(given.begin(), given.begin() + format.colorCount);
        else
            colors = StandardColors(format.bitCount);
    }
    // A palette may have more or fewer entries than the format: extra ones are dropped and missing
    // ones become black, so an index always fits the bit count.
    colors.resize(format.colorCount, kBlack);
    return colors;
}

// Nearest table entry of a pixel (squared RGB distance, first of equals), remembered per colour.
class NearestColor {
public:
    // Only a reference is kept: the table must outlive this object and stay unchanged, or the
    // remembered indices would be wrong.
    explicit NearestColor(const std::vector<std::uint32_t>& colors) : colors_(colors) {}

    BYTE operator()(std::uint32_t pixel)
    {
        // Setting the top byte also means no pixel can equal the initial lastPixel_ of 0, so the
        // first call does not return an index that was never searched.
        pixel |= 0xFF000000u;
        if (pixel == lastPixel_)
            return lastIndex_;
        // One lookup serves both cases: a new colour gets a placeholder that the search then
        // replaces, a known one keeps its index. Runs of equal pixels do not get this far.
        auto [it, inserted] = cache_.try_emplace(pixel, BYTE{0});
        if (inserted)
            it->second = Search(pixel);
        lastPixel_ = pixel;
        lastIndex_ = it->second;
        return lastIndex_;
    }

private:
    BYTE Search(std::uint32_t pixel) const
    {
        const int r = (pixel >> 16) & 0xFF;
        const int g = (pixel >> 8) & 0xFF;
        const int b = pixel & 0xFF;
        std::size_t best = 0;
        // Larger than any real distance, which is at most 3 × 255² = 195075.
        int bestDistance = 0x7FFFFFFF;
        for (std::size_t i = 0; i < colors_.size(); ++i) {
            const int dr = static_cast<int>((colors_[i] >> 16) & 0xFF) - r;
            const int dg = static_cast<int>((colors_[i] >> 8) & 0xFF) - g;
            const int db = static_cast<int>(colors_[i] & 0xFF) - b;
            const int d = dr * dr + dg * dg + db * db;
            // The strict comparison keeps the lowest index among equally near colours.
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        // The index fits a byte because tables have at most 256 entries.
        return static_cast<BYTE>(best);
    }

    const std::vector<std::uint32_t>& colors_;
    std::unordered_map<std::uint32_t, BYTE> cache_;
    std::uint32_t lastPixel_ = 0;
    BYTE lastIndex_ = 0;
};

// Writes count pixels and leaves the rest of the row alone, including unused bits of the last
// byte. nearest is used only at 1, 4 and 8 bits.
void EncodeDibRow(const DibFormat& format, const std::uint32_t* pixels, int count, NearestColor* nearest, BYTE* out)
{
    switch (format.bitCount) {
    case 1:
        for (int x = 0; x < count; ++x) {
            const BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
            out[x >> 3] = static_cast<BYTE>((*nearest)(pixels[x]) ? out[x >> 3] | bit : out[x >> 3] & ~bit);
        }
        break;
    case 4:
        for (int x = 0; x < count; ++x) {
            const BYTE index = (*nearest)(pixels[x]);
            BYTE& b = out[x >> 1];
            // Even pixels go into the high half of the byte and odd ones into the low half, each
            // preserving the other half.
            b = (x & 1) ? static_cast<BYTE>((b & 0xF0) | index) : static_cast<BYTE>((b & 0x0F) | (index << 4));
        }
        break;
    case 8:
        for (int x = 0; x < count; ++x)
            out[x] = (*nearest)(pixels[x]);
        break;
    case 16:
        for (int x = 0; x < count; ++x) {
            const std::uint32_t p = pixels[x];
            // Five bits per channel with red on top and bit 15 clear: pure red 0xFF0000 becomes 31
            // << 10 = 0x7C00.
            StoreU16LE(
                out + std::ptrdiff_t{2} * x,
                static_cast<std::uint16_t>((((p >> 19) & 31) << 10) | (((p >> 11) & 31) << 5) | ((p >> 3) & 31)));
        }
        break;
    case 24:
        for (int x = 0; x < count; ++x, out += 3) {
            out[0] = static_cast<BYTE>(pixels[x]);
            out[1] = static_cast<BYTE>(pixels[x] >> 8);
            out[2] = static_cast<BYTE>(pixels[x] >> 16);
        }
        break;
    case 32:
        for (int x = 0; x < count; ++x, out += 4) {
            out[0] = static_cast<BYTE>(pixels[x]);
            out[1] = static_cast<BYTE>(pixels[x] >> 8);
            out[2] = static_cast<BYTE>(pixels[x] >> 16);
            out[3] = 0;
        }
        break;
    default: break;
    }
}

} // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, std::span<const BYTE> bits)
{
    // Only the product counts, so 3 planes of 8 bits are accepted just like 1 plane of 24.
    const UINT depth = planes * bitsPerPixel;
    if (depth != 1 && depth != 24)
        return nullptr;
    const std::size_t stride = DdbStride(width, static_cast<int>(depth));
    // The bits must cover every row at the 16-bit padded stride; checking before creation means no
    // handle has to be given back on failure.
    if (!bits.empty() && (width <= 0 || height <= 0 || bits.size() < stride * static_cast<std::size_t>(height)))
        return nullptr;
    HBITMAP bitmap = MakeBitmap(width, height, static_cast<int>(depth));
    if (bitmap != nullptr && !bits.empty())
        SetBitmapBits(bitmap, static_cast<DWORD>(bits.size()), bits.data());
    return bitmap;
}

HBITMAP CreateBitmapIndirect(const BITMAP* bitmap, std::span<const BYTE> bits)
{
    if (bitmap == nullptr)
        return nullptr;
    // bmWidthBytes and bmBits are not consulted: the rows come from the span and must have the
    // stride that CreateBitmap computes.
    return CreateBitmap(bitmap->bmWidth, bitmap->bmHeight, bitmap->bmPlanes, bitmap->bmBitsPixel, bits);
}

HBITMAP CreateCompatibleBitmap(HDC handle, int width, int height)
{
    DeviceContext* dc = FindDC(handle);
    if (dc == nullptr)
        return nullptr;
    // An empty size gives a 1 × 1 monochrome bitmap, as in Windows, rather than a failure.
    if (width == 0 || height == 0)
        return MakeBitmap(1, 1, 1);
    return MakeBitmap(width, height, dc->Monochrome() ? 1 : 24);
}

HBITMAP CreateDIBitmap(HDC handle, std::span<const BYTE> info, DWORD init, std::span<const BYTE> bits, UINT usage)
{
    DeviceContext* dc = FindDC(handle);
    const auto format = ParseDibFormat(info);
    if (dc == nullptr || !format || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS))
        return nullptr;
    // Without CBM_INIT the header supplies only the size; the bits are ignored and the bitmap
    // starts black.
    if ((init & CBM_INIT) == 0)
        return MakeBitmap(format->width, format->height, 24);
    // The context's palette is passed along because a DIB_PAL_COLORS table holds indices into it
    // instead of colours.
    QImage image = DecodeDib(*format, DibColors(*format, info, usage, dc->state.palette.get()), bits);
    if (image.isNull())
        return nullptr;
    return GdiRegister(std::make_shared<BitmapData>(std::move(image), 24));
}

int GetDIBits(HDC handle, HBITMAP bitmap, UINT start, UINT lines, std::span<BYTE> bits, std::span<BYTE> info,
              UINT usage)
{
    DeviceContext* dc = FindDC(handle);
    auto bm = GdiFindAs<BitmapData>(bitmap);
    if (dc == nullptr || !bm || info.size() < 40 || LoadU32LE(info.data()) < 40)
        return 0;
    const QImage& image = bm->image;
    // A bit count of 0 is a query: the header is filled from the bitmap, no colour table or pixels
    // are written, and the height is returned.
    if (LoadU16LE(info.data() + 14) == 0) {
        StoreU32LE(info.data() + 4, static_cast<std::uint32_t>(image.width()));
        StoreU32LE(info.data() + 8, static_cast<std::uint32_t>(image.height()));
        StoreU16LE(info.data() + 12, 1);
        StoreU16LE(info.data() + 14, static_cast<std::uint16_t>(bm->bitsPixel));
        StoreU32LE(info.data() + 16, BI_RGB);
        const std::size_t stride = DibStride(static_cast<std::uint64_t>(image.width()),
                                             static_cast<unsigned>(bm->bitsPixel));
        StoreU32LE(info.data() + 20, static_cast<std::uint32_t>(stride * static_cast<std::size_t>(image.height())));
        return image.height();
    }
    const auto format = ParseDibFormat(info);
    if (!format || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS))
        return 0;
    // From here on the caller's header is changed, even if no pixels are asked for.
    StoreU32LE(info.data() + 20, static_cast<std::uint32_t>(format->ImageSize()));

    std::vector<std::uint32_t> colors;
    if (format->bitCount <= 8) {
        colors = TargetColors(*dc, *format, info);
        for (std::size_t i = 0; i < colors.size(); ++i) {
            BYTE* entry = info.data() + format->headerSize + 4 * i;
            if (usage == DIB_PAL_COLORS) {
                // In this mode the table is a run of 16-bit indices 0, 1, 2 and so on, two bytes
                // each instead of four.
                StoreU16LE(info.data() + format->headerSize + 2 * i, static_cast<std::uint16_t>(i));
                continue;
            }
            entry[0] = static_cast<BYTE>(colors[i]);
            entry[1] = static_cast<BYTE>(colors[i] >> 8);
            entry[2] = static_cast<BYTE>(colors[i] >> 16);
            entry[3] = 0;
        }
    }
    // Without a pixel buffer the call still delivers the header and the colour table.
    if (bits.empty())
        return format->height;

    NearestColor nearest(colors);
    // Limits the rows to those that fit whole: 1000 bytes at a stride of 300 hold 3, however many
    // lines were requested.
    const UINT fit = static_cast<UINT>(std::min<std::size_t>(bits.size() / format->stride, lines));
    // Where the DIB is wider than the bitmap, the columns beyond the bitmap stay as the caller had
    // them.
    const int columns = std::min(format->width, image.width());
    int written = 0;
    for (UINT i = 0; i < fit; ++i) {
        const std::int64_t scan = std::int64_t{start} + i;
        if (scan >= format->height)
            break;
        // Scan lines count from the bottom in a bottom-up DIB: at height 10, scan 0 is image row
        // 9. The header's height is used, which may differ from the image's.
        const std::int64_t y = format->bottomUp ? format->height - 1 - scan : scan;
        // A row the bitmap does not have keeps its place in the buffer but is neither written nor
        // counted.
        if (y < 0 || y >= image.height())
            continue;
        BYTE* out = bits.data() + format->stride * i;
        EncodeDibRow(*format, reinterpret_cast<const std::uint32_t*>(image.constScanLine(static_cast<int>(y))), columns,
                     &nearest, out);
        ++written;
    }
    return written;
}

LONG GetBitmapBits(HBITMAP bitmap, LONG count, BYTE* bits)
{
    auto bm = GdiFindAs<BitmapData>(bitmap);
    if (!bm || bits == nullptr || count <= 0)
        return 0;
    const QImage& image = bm->image;
    const std::size_t stride = DdbStride(image.width(), bm->bitsPixel);
    // Starts as zeros, so the padding bytes that PackDdbRow leaves alone are copied out as zeros.
    std::vector<BYTE> row(stride);
    std::size_t copied = 0;
    for (int y = 0; y < image.height() && copied < static_cast<std::size_t>(count); ++y) {
        PackDdbRow(reinterpret_cast<const std::uint32_t*>(image.constScanLine(y)), image.width(), bm->bitsPixel,
                   row.data());
        // The last row may be cut short: with a stride of 10 and a count of 25, the copies are 10,
        // 10 and 5 bytes.
        const std::size_t n = std::min(stride, static_cast<std::size_t>(count) - copied);
        std::memcpy(bits + copied, row.data(), n);
        copied += n;
    }
    return static_cast<LONG>(copied);
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const BYTE* bits)
{
    auto bm = GdiFindAs<BitmapData>(bitmap);
    if (!bm || bits == nullptr)
        return 0;
    QImage& image = bm->image;
    const std::size_t stride = DdbStride(image.width(), bm->bitsPixel);
    // Unlike reading, only whole rows are taken: 25 bytes at a stride of 10 set two rows, and the
    // result is 20.
    const int rows = static_cast<int>(std::min<std::size_t>(count / stride, static_cast<std::size_t>(image.height())));
    // scanLine detaches shared pixel data, so an image handed out earlier by BitmapImage keeps its
    // old contents.
    for (int y = 0; y < rows; ++y)
        UnpackDdbRow(bits + stride * static_cast<std::size_t>(y), image.width(), bm->bitsPixel,
                     reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
    return static_cast<LONG>(stride * static_cast<std::size_t>(rows));
}

int GetObject(HBITMAP bitmap, int size, BITMAP* out)
{
    auto bm = GdiFindAs<BitmapData>(bitmap);
    if (!bm || out == nullptr || size < static_cast<int>(sizeof(BITMAP)))
        return 0;
    out->bmType = 0;
    out->bmWidth = bm->image.width();
    out->bmHeight = bm->image.height();
    out->bmWidthBytes = static_cast<LONG>(DdbStride(bm->image.width(), bm->bitsPixel));
    out->bmPlanes = 1;
    out->bmBitsPixel = static_cast<BYTE>(bm->bitsPixel);
    // No pointer to pixels is offered; they are reached through GetBitmapBits or GetDIBits.
    out->bmBits = nullptr;
    return static_cast<int>(sizeof(BITMAP));
}

QImage BitmapImage(HBITMAP bitmap)
{
    auto bm = GdiFindAs<BitmapData>(bitmap);
    // The returned image shares its pixels with the bitmap until one of them is written to.
    return bm ? bm->image : QImage();
}

HBITMAP CreateBitmapFromImage(const QImage& image)
{
    if (image.isNull() || std::int64_t{image.width()} * image.height() > kMaxBitmapPixels)
        return nullptr;
    // The row code reads pixels as 32-bit words, so other formats have to be converted before
    // registration.
    QImage copy = image.convertToFormat(QImage::Format_RGB32);
    if (copy.isNull())
        return nullptr;
    return GdiRegister(std::make_shared<BitmapData>(std::move(copy), 24));
}
