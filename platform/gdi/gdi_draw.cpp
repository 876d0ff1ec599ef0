/*
 * Draws lines, shapes, fills and single pixels into the image behind a device context. A call
 * looks up its handle, maps logical coordinates through the context's mapping and then takes one
 * of several routes: thin solid lines are plotted by ThinLine, rectangles are filled by RopFill,
 * and curves, polygons and other pens go to a QPainter supplied by PaintDevice. The pen, brush,
 * drawing mode, fill mode and current position are kept in the context's state, so a setter
 * affects the calls that follow it.
 */
#include "platform/gdi/gdi_draw.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gdi/qt/gdi_paint.h"

namespace {

// The target pixels of the device unit at (x, y).
QRect UnitBlock(const Mapping& m, int x, int y)
{
    // The size is the difference of two converted edges, not a converted size, so neighbouring
    // blocks meet without gaps or overlaps at a fractional scale. The 64-bit sum keeps x + 1 from
    // overflowing at the largest int.
    const int left = m.UnitsToPixels(x);
    const int top = m.UnitsToPixels(y);
    return QRect(left, top, m.UnitsToPixels(std::int64_t{x} + 1) - left, m.UnitsToPixels(std::int64_t{y} + 1) - top);
}

// Cuts segment a-b to rectangle bounds (Liang-Barsky); false when nothing of it is inside.
bool ClipSegment(QPointF& a, QPointF& b, const QRectF& bounds)
{
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    // Each index stands for one edge, in the order left, right, top, bottom. The segment is inside
    // an edge where t * p <= q, with t running from 0 at a to 1 at b.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - bounds.left(), bounds.right() - a.x(), a.y() - bounds.top(), bounds.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so it is either wholly outside or not limited by
        // it; dividing would be by zero.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the segment enters across this edge and raises t0; a positive one
        // means it leaves and lowers t1. From (0,0) to (10,0) with bounds from x = 2 to 6, t0
        // becomes 0.2 and t1 0.6, which gives (2,0) to (6,0).
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // Both new ends are measured from the old a, which the next line overwrites.
    const QPointF start = a;
    a = start + QPointF(dx, dy) * t0;
    b = start + QPointF(dx, dy) * t1;
    return true;
}

// A line one device unit wide from a to b without b (Bresenham over device units, each unit
// its block of target pixels). Far-away lines are first cut to the target, so that a huge
// coordinate costs nothing.
void ThinLine(DeviceContext& dc, QPoint a, QPoint b, std::uint32_t pixel)
{
    QImage* target = dc.Target();
    const QRegion drawable = dc.DrawableRegion();
    if (target == nullptr || drawable.isEmpty() || a == b)
        return;
    const Mapping& m = dc.state.mapping;
    const bool scaled = m.pixelScale != 1.0;
    // The stepping below runs in device units, so the drawable pixels are converted to units when
    // the two differ.
    const QRegion region = scaled ? m.PixelsToUnits(drawable) : drawable;
    bool drawLast = false;
    // The margin keeps the cut ends outside the drawable area even after rounding, so the cut
    // itself does not show.
    const QRect box = region.boundingRect().adjusted(-2, -2, 2, 2);
    if (!box.contains(a) || !box.contains(b)) {
        QPointF fa(a), fb(b);
        if (!ClipSegment(fa, fb, QRectF(box)))
            return;
        const QPoint ca(static_cast<int>(std::lround(fa.x())), static_cast<int>(std::lround(fa.y())));
        const QPoint cb(static_cast<int>(std::lround(fb.x())), static_cast<int>(std::lround(fb.y())));
        // The end point is left out only when it is the real one. If the cut moved it, it is an
        // inner point of the line and has to be plotted after the loop.
        drawLast = cb != b;
        a = ca;
        b = cb;
    }
    // With a single rectangle, the test for each point is a plain bounds check instead of a region
    // search.
    const bool simple = region.rectCount() == 1;
    const QRect only = region.boundingRect();
    const std::uint8_t op = RopIndex(RopOfDrawMode(dc.state.rop2));
    const auto put = [&](int x, int y) {
        std::uint32_t& p = reinterpret_cast<std::uint32_t*>(target->scanLine(y))[x];
        // Operation 0xF0 yields the pen colour unchanged, so it is stored directly. Other modes
        // combine the pen, passed as the pattern, with the pixel already there.
        p = op == 0xF0 ? pixel : ApplyRop3(op, pixel, 0, p);
    };
    auto plot = [&](int x, int y) {
        if (!(simple ? only.contains(x, y) : region.contains(QPoint(x, y))))
            return;
        if (!scaled) {
            put(x, y);
            return;
        }
        for (const QRect& part : drawable& UnitBlock(m, x, y))
            for (int py = part.top(); py <= part.bottom(); ++py)
                for (int px = part.left(); px <= part.right(); ++px)
                    put(px, py);
    };
    // The error term decides on each step whether x, y or both advance. From (0,0) to (4,2), dx is
    // 4, dy -2 and err starts at 2; the points plotted are (0,0), (1,1), (2,1) and (3,2), and the
    // loop ends at (4,2) without plotting it.
    const int dx = std::abs(b.x() - a.x());
    const int dy = -std::abs(b.y() - a.y());
    const int sx = a.x() < b.x() ? 1 : -1;
    const int sy = a.y() < b.y() ? 1 : -1;
    int err = dx + dy;
    int x = a.x();
    int y = a.y();
    while (x != b.x() || y != b.y()) {
        plot(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    if (drawLast)
        plot(x, y);
    const QRect touched = QRect(a, b).normalized();
    dc.FinishDrawing(scaled ? m.UnitsToPixels(QRegion(touched)).boundingRect() : touched);
}

// A line between two logical points.
void PenLine(DeviceContext& dc, POINT a, POINT b)
{
    // The pen is dereferenced below, so this test has to come first.
    if (!HasPen(dc))
        return;
    const Mapping& m = dc.state.mapping;
    const UINT style = dc.state.pen->pen.lopnStyle;
    // Solid pens one unit wide take the exact route that leaves out the last point. Wider or
    // patterned pens are stroked by QPainter.
    if (DevicePenWidth(dc) == UnitPixels(dc) && (style == PS_SOLID || style == PS_INSIDEFRAME)) {
        const POINT ua = m.ToUnits(a.x, a.y);
        const POINT ub = m.ToUnits(b.x, b.y);
        ThinLine(dc, QPoint(ua.x, ua.y), QPoint(ub.x, ub.y), dc.Pixel(dc.state.pen->pen.lopnColor));
        return;
    }
    PaintDevice(dc, [&](QPainter& painter) {
        painter.setPen(DevicePen(dc));
        painter.drawLine(m.ToDevice(a.x, a.y), m.ToDevice(b.x, b.y));
    });
}

QPolygon DevicePolygon(const DeviceContext& dc, const POINT* points, int count)
{
    QPolygon polygon;
    polygon.reserve(count);
    for (int i = 0; i < count; ++i)
        polygon << dc.state.mapping.ToDevice(points[i].x, points[i].y);
    return polygon;
}

Qt::FillRule FillRule(const DeviceContext& dc)
{
    return dc.state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
}

// A shape given by a device rectangle: fn(painter, rect) draws it with the rectangle one
// pixel smaller, as QPainter strokes one pixel beyond the rectangle it is given.
template <class Fn>
BOOL BoxShape(HDC handle, int left, int top, int right, int bottom, Fn&& fn)
{
    DeviceContext* dc = FindDC(handle);
    if (dc == nullptr)
        return FALSE;
    const QRect r = dc->state.mapping.ToDeviceRect(left, top, right, bottom);
    // One pixel is taken off each dimension below, so a side of 1 would shrink to nothing. The
    // call still counts as a success.
    if (r.width() < 2 || r.height() < 2)
        return TRUE;
    PaintDevice(*dc, [&](QPainter& painter) {
        painter.setPen(HasPen(*dc) ? DevicePen(*dc) : QPen(Qt::NoPen));
        painter.setBrush(DeviceBrush(*dc));
        fn(painter, r.adjusted(0, 0, -1, -1));
    });
    return TRUE;
}

// The pixel at logical (x, y), or null when it may not be drawn.
std::uint32_t* DrawablePixel(DeviceContext* dc, int x, int y)
{
    if (dc == nullptr)
        return nullptr;
    const QPoint p = dc->state.mapping.ToDevice(x, y);
    // The point must lie in the drawable region before its address is formed. GetPixel and
    // SetPixel therefore fail for clipped points too, not just for those outside the image.
    if (!dc->DrawableRegion().contains(p))
        return nullptr;
    return reinterpret_cast<std::uint32_t*>(dc->Target()->scanLine(p.y())) + p.x();
}

// The target pixels of the device unit at logical (x, y).
QRect LogicalUnitBlock(const DeviceContext& dc, int x, int y)
{
    const POINT units = dc.state.mapping.ToUnits(x, y);
    return UnitBlock(dc.state.mapping, units.x, units.y);
}

} // namespace

// A bad handle returns 0, which looks the same as a previous position of (0,0); MoveToEx tells
// them apart.
DWORD MoveTo(HDC dc, int x, int y)
{
    POINT previous{};
    if (!MoveToEx(dc, x, y, &previous))
        return 0;
    // Cutting each value to a word first keeps the sign bits of a negative x out of the high word.
    // A previous position of (3,-1) gives 0xFFFF0003.
    return static_cast<DWORD>(static_cast<WORD>(previous.x)) |
           (static_cast<DWORD>(static_cast<WORD>(previous.y)) << 16);
}

BOOL MoveToEx(HDC handle, int x, int y, POINT* previous)
{
    DeviceContext* dc = FindDC(handle);
    if (dc == nullptr)
        return FALSE;
    if (previous != nullptr)
        *previous = dc->state.position;
    // The position is kept in logical coordinates and mapped only when a line is drawn, so a later
    // change of mapping moves where that line starts.
    dc->state.position = {x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC handle, POINT* position)
{
    DeviceContext* dc = FindDC(handle);
    if (dc == nullptr || position == nullptr)
        return FALSE;
    *position = dc->state.position;
    return TRUE;
}

BOOL LineTo(HDC handle, int x, int y)
{
    DeviceContext* dc = FindDC(handle);
    if (dc == nullptr)
        return FALSE;
    PenLine(*dc, dc->state.position, POINT{x, y});
    // The position advances even when nothing was drawn, as with a null pen or a fully clipped
    // line.
    dc->state.position = {x, y};
    return TRUE;
}

BOOL Polyline(HDC handle, const POINT* points, int count)
{
    DeviceContext* dc = FindDC(handle);
    if (dc == nullptr || points == nullptr || count < 2)
        return FALSE;
    // Each thin segment leaves out its end, which the next one draws as its start, so a joint is
    // not combined twice in modes such as R2_XORPEN. The current position is neither used nor
    // changed.
    for (int i = 1; i < count; ++i)
        PenLine(*dc, points[i - 1], points[i]);
    return TRUE;
}

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom)
{
    DeviceContext* dc = FindDC(handle);
    if (dc == nullptr)
        return FALSE;
    const QRect r = dc->state.mapping.ToDeviceRect(left, top, right, bottom);
    const DWORD rop = RopOfDrawMode(dc->state.rop2);
    if (!HasPen(*dc)) {
        if (HasBrush(*dc))
            RopFill(*dc, r.adjusted(0, 0, -UnitPixels(*dc), -UnitPixels(*dc)), rop, SelectedPattern(*dc));
        return TRUE;
    }
    // The pen width is capped at half the box, rounded up so that an odd middle row or column is
    // covered as well: a box 5 wide allows at most 3 on each side.
    const int w = std::min({DevicePenWidth(*dc), (r.width() + 1) / 2, (r.height() + 1) / 2});
    const QRect inside = r.adjusted(w, w, -w, -w);
    if (HasBrush(*dc))
        RopFill(*dc, inside, rop, SelectedPattern(*dc));
    const std::uint32_t pen = dc->Pixel(dc->state.pen->pen.lopnColor);
    RopFill(*dc, QRect(r.left(), r.top(), r.width(), w), rop, pen);
    // QRect::bottom() is the last row inside, hence the + 1: rows 0 to 9 with a width of 2 start
    // this strip at row 8.
    RopFill(*dc, QRect(r.left(), r.bottom() - w + 1, r.width(), w), rop, pen);
    // The side strips leave out the corners, which the top and bottom strips have painted. With
    // R2_XORPEN a second pass would undo the first.
    RopFill(*dc, QRect(r.left(), r.top() + w, w, r.height() - 2 * w), rop, pen);
    RopFill(*dc, QRect(r.right() - w + 1, r.top() + w, w, r.height() - 2 * w), rop, pen);
    return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom)
{
    return BoxShape(dc, left, top, right, bottom, [](QPainter& painter, const QRect& r) { painter.drawEllipse(r); });
}

BOOL RoundRect(HDC handle, int left, int top, int right, int bottom, int cornerWidth, int cornerHeight)
{
    DeviceContext* dc = FindDC(handle);
    if (dc == nullptr)
        return FALSE;
    // The caller gives the full width and height of the corner ellipse, while QPainter takes
    // radii, hence the halves.
    const int rx = dc->state.mapping.ToDeviceWidth(cornerWidth) / 2;
    const int ry = dc->state.mapping.ToDeviceHeight(cornerHeight) / 2;
    return BoxShape(handle, left, top, right, bottom,
                    [&](QPainter& painter, const QRect& r) { painter.drawRoundedRect(r, rx, ry); });
}

BOOL Polygon(HDC handle, const POINT* points, int count) { return PolyPolygon(handle, points, &count, 1); }

BOOL PolyPolygon(HDC handle, const POINT* points, const int* counts, int polygons)
{
    DeviceContext* dc = FindDC(handle);
    if (dc == nullptr || points == nullptr || counts == nullptr || polygons < 1)
        return FALSE;
    // The whole path is built before anything is painted, so a bad count in a later polygon
    // returns FALSE with nothing drawn. Keeping the polygons in one path lets the fill rule act
    // across them: under ALTERNATE an inner polygon cuts a hole in an outer one.
    QPainterPath path;
    path.setFillRule(FillRule(*dc));
    const POINT* next = points;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 2)
            return FALSE;
        QPolygon polygon = DevicePolygon(*dc, next, counts[i]);
        // Repeating the first point closes the outline, so the pen also strokes the last edge.
        polygon << polygon.front();
        path.addPolygon(polygon);
        next += counts[i];
    }
    PaintDevice(*dc, [&](QPainter& painter) {
        painter.setPen(DevicePen(*dc));
        painter.setBrush(DeviceBrush(*dc));
        painter.drawPath(path);
    });
    return TRUE;
}

// Returns the previous mode; 0 is not a mode and marks a bad handle or an unknown value, which
// leaves the state unchanged.
int SetPolyFillMode(HDC handle, int mode)
{
    DeviceContext* dc = FindDC(handle);
    if (dc == nullptr || (mode != ALTERNATE && mode != WINDING))
        return 0;
    return std::exchange(dc->state.polyFillMode, mode);
}

int GetPolyFillMode(HDC handle)
{
    DeviceContext* dc = FindDC(handle);
    return dc != nullptr ? dc->state.polyFillMode : 0;
}

// Modes run from 1 to 16, so a return of 0 can only mean failure.
int SetROP2(HDC handle, int mode)
{
    DeviceContext* dc = FindDC(handle);
    if (dc == nullptr || mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    return std::exchange(dc->state.rop2, mode);
}

int GetROP2(HDC handle)
{
    DeviceContext* dc = FindDC(handle);
    return dc != nullptr ? dc->state.rop2 : 0;
}

int FillRect(HDC handle, const RECT* rect, HBRUSH brush)
{
    DeviceContext* dc = FindDC(handle);
    auto b = GdiFindAs<BrushData>(brush);
    if (dc == nullptr || rect == nullptr || !b)
        return FALSE;
    // PATCOPY is fixed here, so the drawing mode set by SetROP2 has no effect. A null-style brush
    // paints nothing and still succeeds.
    if (b->brush.lbStyle != BS_NULL)
        RopFill(*dc, dc->state.mapping.ToDeviceRect(rect->left, rect->top, rect->right, rect->bottom), PATCOPY,
                BrushPattern(*dc, *b));
    return TRUE;
}

int FrameRect(HDC handle, const RECT* rect, HBRUSH brush)
{
    DeviceContext* dc = FindDC(handle);
    auto b = GdiFindAs<BrushData>(brush);
    if (dc == nullptr || rect == nullptr || !b)
        return FALSE;
    const QRect r = dc->state.mapping.ToDeviceRect(rect->left, rect->top, rect->right, rect->bottom);
    if (b->brush.lbStyle == BS_NULL || r.isEmpty())
        return TRUE;
    const DevicePattern pixel = BrushPattern(*dc, *b);
    // The frame is one device unit thick, but no thicker than the rectangle, so the strips stay
    // inside a very small one.
    const int w = std::min({UnitPixels(*dc), r.width(), r.height()});
    RopFill(*dc, QRect(r.left(), r.top(), r.width(), w), PATCOPY, pixel);
    RopFill(*dc, QRect(r.left(), r.bottom() - w + 1, r.width(), w), PATCOPY, pixel);
    // These strips run the full height and paint the corners again, which changes nothing because
    // PATCOPY only stores the brush; compare Rectangle, where the mode may combine.
    RopFill(*dc, QRect(r.left(), r.top(), w, r.height()), PATCOPY, pixel);
    RopFill(*dc, QRect(r.right() - w + 1, r.top(), w, r.height()), PATCOPY, pixel);
    return TRUE;
}

BOOL InvertRect(HDC handle, const RECT* rect)
{
    DeviceContext* dc = FindDC(handle);
    if (dc == nullptr || rect == nullptr)
        return FALSE;
    // DSTINVERT ignores the pattern, so the 0 is only a filler. Calling this twice on the same
    // rectangle restores the pixels.
    RopFill(*dc, dc->state.mapping.ToDeviceRect(rect->left, rect->top, rect->right, rect->bottom), DSTINVERT, 0);
    return TRUE;
}

BOOL PatBlt(HDC handle, int x, int y, int width, int height, DWORD rop)
{
    DeviceContext* dc = FindDC(handle);
    if (dc == nullptr || RopUsesSource(rop))
        return FALSE;
    // Operations that use no pattern, such as DSTINVERT or BLACKNESS, go ahead without a brush.
    if (RopUsesPattern(rop) && !HasBrush(*dc))
        return TRUE; // a hollow brush paints nothing
    RopFill(*dc, dc->state.mapping.ToDeviceRect(x, y, Offset(x, width), Offset(y, height)), rop, SelectedPattern(*dc));
    return TRUE;
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF color)
{
    DeviceContext* dc = FindDC(handle);
    std::uint32_t* pixel = DrawablePixel(dc, x, y);
    if (pixel == nullptr)
        return CLR_INVALID;
    const std::uint32_t value = dc->Pixel(color);
    // The whole device unit: every target pixel of it that may be drawn.
    const QRect block = LogicalUnitBlock(*dc, x, y);
    FillRows(*dc, block, [value](std::span<std::uint32_t> row, int, int) { std::fill(row.begin(), row.end(), value); });
    // Read back after the fill, so the caller gets the colour as stored in the target.
    return PixelToColorRef(*pixel);
}

COLORREF GetPixel(HDC handle, int x, int y)
{
    // On a scaled target this reads the one pixel that the point maps to, not an average over its
    // unit.
    const std::uint32_t* pixel = DrawablePixel(FindDC(handle), x, y);
    return pixel != nullptr ? PixelToColorRef(*pixel) : CLR_INVALID;
}
