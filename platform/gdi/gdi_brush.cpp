// Hatched and pattern brushes: creating them, and turning a brush into the pattern that the
// fills of a device context use.
#include <QPainter>
#include <algorithm>

#include "platform/gdi/qt/gdi_dib.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/qt/gdi_paint.h"

namespace {

// Must stay a power of two, since PatternRow wraps coordinates with & (kSize - 1); the 64 bits of
// a hatch mask hold exactly one 8 x 8 cell.
constexpr int kSize = BrushData::kTileSize;

// The pixels of a hatch style's 8 x 8 cell that carry the line, bit y * 8 + x.
std::uint64_t HatchBits(LONG style)
{
    std::uint64_t bits = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool horizontal = y == 0;
            const bool vertical = x == 0;
            const bool down = x == y;
            const bool up = x + y == kSize - 1;
            bool on = false;
            switch (style) {
            case HS_HORIZONTAL: on = horizontal; break;
            case HS_VERTICAL: on = vertical; break;
            case HS_FDIAGONAL: on = down; break;
            case HS_BDIAGONAL: on = up; break;
            case HS_CROSS: on = horizontal || vertical; break;
            case HS_DIAGCROSS: on = down || up; break;
            default: break;
            }
            // For HS_CROSS the pixel x = 3, y = 0 sets bit 3 and x = 0, y = 2 sets bit 16; an
            // unknown style sets no bit.
            if (on)
                bits |= std::uint64_t{1} << (y * kSize + x);
        }
    }
    return bits;
}

// The tile of an image: its top-left 8 x 8 pixels, repeated when the image is smaller.
BrushData::Tile TileOf(const QImage& image)
{
    BrushData::Tile tile{};
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < kSize; ++y) {
        // Wrapping repeats a small image: with a width of 3, column 7 takes source pixel 1.
        // Neither extent may be 0 here, which RegisterPattern checks before the call.
        const auto* row = reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(y % rgb.height()));
        for (int x = 0; x < kSize; ++x)
            tile[static_cast<std::size_t>(y * kSize + x)] = row[x % rgb.width()] | 0xFF000000u;
    }
    return tile;
}

// The brush gets its own copy of the pixels. For a monochrome bitmap only a flag is stored,
// because its two colours are not known until BrushPattern sees the device context. An empty image
// gives a null handle.
HBRUSH RegisterPattern(UINT style, const QImage& image, bool mono)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return nullptr;
    return GdiRegister(std::make_shared<BrushData>(LOGBRUSH{style, 0, 0}, TileOf(image), mono));
}

} // namespace

HBRUSH CreateHatchBrush(int style, COLORREF color)
{
    if (style < HS_HORIZONTAL || style > HS_DIAGCROSS)
        return nullptr;
    const LOGBRUSH brush{BS_HATCHED, color, style};
    return CreateBrushIndirect(&brush);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    auto data = GdiFindAs<BitmapData>(bitmap);
    if (!data)
        return nullptr;
    return RegisterPattern(BS_PATTERN, data->image, data->bitsPixel == 1);
}

HBRUSH CreateDIBPatternBrushPt(std::span<const BYTE> packedDib, UINT usage)
{
    const auto format = ParseDibFormat(packedDib);
    if (!format || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) || format->ColorTableEnd() > packedDib.size())
        return nullptr;
    // No device context is involved, so DIB_PAL_COLORS indices are looked up in the default
    // palette and the colours are fixed from here on.
    const auto colors = DibColors(*format, packedDib, usage, DefaultPalette().get());
    // Pixel data that is too short makes DecodeDib return a null image, and so a null handle. A
    // 1-bit DIB keeps the colours of its own table, as it is not marked mono.
    return RegisterPattern(BS_DIBPATTERN, DecodeDib(*format, colors, packedDib.subspan(format->ColorTableEnd())),
                           false);
}

// Colours are resolved at the time of the call, so a later change of text or background colour
// needs a new pattern.
DevicePattern BrushPattern(const DeviceContext& dc, const BrushData& brush)
{
    DevicePattern p;
    const UINT style = brush.brush.lbStyle;
    if (style == BS_HATCHED) {
        p.tiled = true;
        const std::uint64_t lines = HatchBits(brush.brush.lbHatch);
        const std::uint32_t ink = dc.Pixel(brush.brush.lbColor);
        const std::uint32_t gap = dc.Pixel(dc.state.bkColor);
        for (std::size_t i = 0; i < p.tile.size(); ++i)
            p.tile[i] = ((lines >> i) & 1) != 0 ? ink : gap;
        // In transparent mode only the line pixels are painted; in opaque mode the gaps are
        // painted too, in the background colour.
        if (dc.state.bkMode == TRANSPARENT)
            p.paint = lines;
    } else if (style == BS_PATTERN || style == BS_DIBPATTERN) {
        p.tiled = true;
        p.tile = brush.tile;
        if (brush.monoTile) {
            const std::uint32_t black = dc.Pixel(dc.state.textColor);
            const std::uint32_t white = dc.Pixel(dc.state.bkColor);
            // The alpha byte is masked off because TileOf sets it to FF, which stores black as
            // 0xFF000000.
            for (std::uint32_t& pixel : p.tile)
                pixel = (pixel & 0xFFFFFFu) == 0 ? black : white;
        }
    } else {
        p.pixel = dc.Pixel(brush.brush.lbColor);
    }
    return p;
}

DevicePattern SelectedPattern(const DeviceContext& dc)
{
    return HasBrush(dc) ? BrushPattern(dc, *dc.state.brush) : DevicePattern{};
}

void PatternRow(std::uint8_t op, const DevicePattern& pattern, int x, int y, std::span<const std::uint32_t> src,
                std::span<std::uint32_t> dst)
{
    // The tile row turned so that line[0] falls on device column x.
    const std::size_t rowStart = static_cast<std::size_t>(y & (kSize - 1)) * kSize;
    // The mask also wraps negative columns: x = -3 gives 5. With x = 10 it gives 2, so line[0] is
    // tile column 2 and line[6] is column 0.
    const unsigned first = static_cast<unsigned>(x) & (kSize - 1);
    std::uint32_t line[kSize];
    unsigned paint = 0;
    for (unsigned k = 0; k < kSize; ++k) {
        const unsigned column = (first + k) & (kSize - 1);
        line[k] = pattern.tile[rowStart + column];
        paint |= static_cast<unsigned>((pattern.paint >> (rowStart + column)) & 1) << k;
    }
    const std::size_t n = dst.size();
    if (op == 0xF0 && paint == 0xFFu) { // PATCOPY of a cell row without gaps
        std::size_t i = 0;
        for (; i + kSize <= n; i += kSize)
            std::copy(line, line + kSize, dst.begin() + static_cast<std::ptrdiff_t>(i));
        std::copy(line, line + (n - i), dst.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
    // Pixels whose paint bit is clear keep what dst held. A non-empty src must hold at least as
    // many pixels as dst; an empty one counts as 0.
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t k = i & (kSize - 1);
        if (((paint >> k) & 1) == 0)
            continue;
        dst[i] = op == 0xF0 ? line[k] : ApplyRop3(op, line[k], src.empty() ? 0 : src[i], dst[i]);
    }
}

QBrush DeviceBrush(const DeviceContext& dc)
{
    if (!HasBrush(dc))
        return QBrush(Qt::NoBrush);
    const DevicePattern p = SelectedPattern(dc);
    if (!p.tiled)
        return QBrush(QColor::fromRgb(p.pixel));
    // The alpha channel lets the gaps of a transparent hatch become fully transparent, while
    // painted pixels are made opaque.
    QImage texture(kSize, kSize, QImage::Format_ARGB32);
    for (int y = 0; y < kSize; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(texture.scanLine(y));
        for (int x = 0; x < kSize; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * kSize + x);
            row[x] = ((p.paint >> i) & 1) != 0 ? p.tile[i] | 0xFF000000u : 0u;
        }
    }
    return QBrush(texture);
}
