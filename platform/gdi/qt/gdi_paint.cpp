// The drawing of a device context as its fills and shapes see it: the patterns of brushes, the
// raster-operation fills of rectangles, the selected pen and brush for QPainter, and layers of
// the drawing modes combined with the target.
#include "platform/gdi/qt/gdi_paint.h"

#include <algorithm>

namespace {

// Must stay a power of two, because kSize - 1 serves as the mask for "mod 8", and at most 8,
// because a cell's bits share one 64-bit word.
constexpr int kSize = BrushData::kTileSize;

QColor ToQColor(std::uint32_t pixel) { return QColor::fromRgb(pixel); }

// The pixels of a hatch style's 8 x 8 cell that carry the line, bit y * 8 + x.
std::uint64_t HatchBits(LONG style)
{
    // Each line style sets one line per cell, so repeated cells show a line every 8 pixels.
    // HS_HORIZONTAL sets row 0, giving 0xFF; HS_VERTICAL sets bit 0 of each byte. An unknown style
    // sets nothing.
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
            if (on)
                bits |= std::uint64_t{1} << (y * kSize + x);
        }
    }
    return bits;
}

} // namespace

int UnitPixels(const DeviceContext& dc) { return std::max(1, dc.state.mapping.UnitsToPixels(1)); }

// Reads the pen without a check, so one must be selected. The lower bound keeps a pen of width 0
// visible at one device unit.
int DevicePenWidth(const DeviceContext& dc)
{
    return std::max(UnitPixels(dc), dc.state.mapping.ToDeviceWidth(dc.state.pen->pen.lopnWidth.x));
}

bool HasPen(const DeviceContext& dc) { return dc.state.pen && dc.state.pen->pen.lopnStyle != PS_NULL; }

bool HasBrush(const DeviceContext& dc) { return dc.state.brush && dc.state.brush->brush.lbStyle != BS_NULL; }

QPen DevicePen(const DeviceContext& dc)
{
    if (!HasPen(dc))
        return QPen(Qt::NoPen);
    static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine,      Qt::DashLine, Qt::DotLine,  Qt::DashDotLine,
                                               Qt::DashDotDotLine, Qt::NoPen,    Qt::SolidLine};
    QPen pen(ToQColor(dc.Pixel(dc.state.pen->pen.lopnColor)));
    pen.setWidth(DevicePenWidth(dc));
    // The table is indexed by the PS_* value; anything above PS_INSIDEFRAME is cut to that last
    // entry and draws solid.
    pen.setStyle(kStyles[std::min<UINT>(dc.state.pen->pen.lopnStyle, PS_INSIDEFRAME)]);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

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
        // In TRANSPARENT mode only the line bits paint. The gap colours remain in the tile, but
        // the cleared bits keep them from being used.
        if (dc.state.bkMode == TRANSPARENT)
            p.paint = lines;
    } else if (style == BS_PATTERN || style == BS_DIBPATTERN) {
        p.tiled = true;
        p.tile = brush.tile;
        // The tile is recoloured in the local copy at each use, so the brush follows the context's
        // current colours and its own data stays black and white.
        if (brush.monoTile) {
            const std::uint32_t black = dc.Pixel(dc.state.textColor);
            const std::uint32_t white = dc.Pixel(dc.state.bkColor);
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
    // The mask also works for negative columns: x = 10 starts at tile column 2 and x = -3 at
    // column 5. The paint bits below are turned by the same amount, so bit k belongs to line[k].
    const unsigned first = static_cast<unsigned>(x) & (kSize - 1);
    std::uint32_t line[kSize];
    unsigned paint = 0;
    for (unsigned k = 0; k < kSize; ++k) {
        const unsigned column = (first + k) & (kSize - 1);
        line[k] = pattern.tile[rowStart + column];
        paint |= static_cast<unsigned>((pattern.paint >> (rowStart + column)) & 1) << k;
    }
    const std::size_t n = dst.size();
    // PATCOPY ignores source and destination, so whole cells can be copied. A row of 20 pixels
    // takes two copies of 8, and the copy after the loop adds the last 4.
    if (op == 0xF0 && paint == 0xFFu) { // PATCOPY of a cell row without gaps
        std::size_t i = 0;
        for (; i + kSize <= n; i += kSize)
            std::copy(line, line + kSize, dst.begin() + static_cast<std::ptrdiff_t>(i));
        std::copy(line, line + (n - i), dst.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t k = i & (kSize - 1);
        if (((paint >> k) & 1) == 0)
            continue;
        // A source that is not empty must be at least as long as dst; an empty one reads as 0.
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
    QImage texture(kSize, kSize, QImage::Format_ARGB32);
    for (int y = 0; y < kSize; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(texture.scanLine(y));
        for (int x = 0; x < kSize; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x);
            // Painted pixels are forced opaque and gaps fully transparent, so QPainter leaves the
            // target unchanged in the gaps.
            row[x] = ((p.paint >> i) & 1) != 0 ? p.tile[i] | 0xFF000000u : 0u;
        }
    }
    return QBrush(texture);
}

// Expects a context with a target, and a region inside bounds. The layer's pixel (0, 0) lies at
// the top left of bounds: with bounds starting at (100, 50), target pixel (103, 52) reads layer
// pixel (3, 2).
void CombineLayer(DeviceContext& dc, const QImage& layer, const QRect& bounds, const QRegion& region, int mode)
{
    QImage* target = dc.Target();
    const std::uint8_t op = RopIndex(RopOfDrawMode(mode));
    // The rectangles of a QRegion do not overlap, so each pixel is combined once; a second pass
    // would undo an XOR mode.
    for (const QRect& part : region) {
        for (int y = part.top(); y <= part.bottom(); ++y) {
            const auto* paint = reinterpret_cast<const std::uint32_t*>(layer.constScanLine(y - bounds.top()));
            auto* row = reinterpret_cast<std::uint32_t*>(target->scanLine(y));
            for (int x = part.left(); x <= part.right(); ++x) {
                const std::uint32_t p = paint[x - bounds.left()];
                // The layer starts out as all zero, so a zero alpha means the shape did not touch
                // this pixel. Black paint still counts, because its alpha is set.
                if ((p >> 24) != 0)
                    row[x] = ApplyRop3(op, p | 0xFF000000u, 0, row[x]);
            }
        }
    }
}

void RopFill(DeviceContext& dc, const QRect& r, DWORD rop, std::uint32_t pattern)
{
    const std::uint8_t op = RopIndex(rop);
    // FillRows does the clipping, the check for a missing target and the finishing step, so the
    // callback only combines pixels. The empty span stands for the absent source.
    FillRows(dc, r, [&](std::span<std::uint32_t> row, int, int) { RopRow(op, pattern, {}, row); });
}

void RopFill(DeviceContext& dc, const QRect& r, DWORD rop, const DevicePattern& pattern)
{
    // An operation that does not use the pattern gives the same result for any pattern pixel, so a
    // tiled brush can take the simpler loop too.
    if (!pattern.tiled || !RopUsesPattern(rop)) {
        RopFill(dc, r, rop, pattern.pixel);
        return;
    }
    const std::uint8_t op = RopIndex(rop);
    // x and y are the device position of each clipped piece, not offsets within r, so the tile
    // stays in step across pieces and neighbouring fills.
    FillRows(dc, r, [&](std::span<std::uint32_t> row, int x, int y) { PatternRow(op, pattern, x, y, {}, row); });
}
