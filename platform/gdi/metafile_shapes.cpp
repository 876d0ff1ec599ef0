/*
 * Draws arcs, chords and pies and moves the clip region of the device context behind a handle.
 * Logical coordinates pass through the context's mapping to target pixels, where a shape's two
 * rays become a start angle and a span. PaintDevice then applies the clipping and the drawing mode
 * around the QPainter call. Both entry points look the handle up first and change nothing when it
 * names no live context.
 */
#include "platform/gdi/metafile_shapes.h"

#include <cmath>
#include <numbers>

#include "platform/gdi/qt/gdi_paint.h"

namespace {

// The angle of the ray from the centre towards a device point, counter-clockwise from
// three o'clock as the screen shows it, in degrees.
double RayAngle(const QPointF& centre, const QPoint& towards)
{
    // Device y grows downwards, so the difference is negated: a point straight above the centre
    // gives 90, not -90.
    return std::atan2(-(towards.y() - centre.y()), towards.x() - centre.x()) * 180.0 / std::numbers::pi;
}

} // namespace

BOOL DrawArcShape(HDC dc, ArcKind kind, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
                  int yEnd)
{
    DeviceContext* context = FindDC(dc);
    if (!context)
        return FALSE;
    const Mapping& mapping = context->state.mapping;
    const QRect box = mapping.ToDeviceRect(left, top, right, bottom);
    if (box.width() < 2 || box.height() < 2)
        return TRUE;
    // The shape covers left..right-1 and top..bottom-1, as GDI's ellipses do.
    const QRectF shape(box.x(), box.y(), box.width() - 1, box.height() - 1);
    const QPointF centre = shape.center();
    const double start = RayAngle(centre, mapping.ToDevice(xStart, yStart));
    double span = RayAngle(centre, mapping.ToDevice(xEnd, yEnd)) - start;
    // Arcs run counter-clockwise in logical coordinates: one turned axis makes that
    // clockwise on the device.
    const bool flipX = (mapping.viewportExt.x < 0) != (mapping.windowExt.x < 0);
    const bool flipY = (mapping.viewportExt.y < 0) != (mapping.windowExt.y < 0);
    const bool clockwise = flipX != flipY;
    // Whole turns give the span the sign of the drawing direction. Rays at 0 and 90 degrees span
    // 90 counter-clockwise but -270 clockwise; equal rays give a full turn.
    if (clockwise) {
        while (span >= 0)
            span -= 360.0;
    } else {
        while (span <= 0)
            span += 360.0;
    }
    // QPainter takes sixteenths of a degree, positive counter-clockwise, so 90 degrees become
    // 1440.
    const int qtStart = static_cast<int>(std::lround(start * 16));
    const int qtSpan = static_cast<int>(std::lround(span * 16));
    PaintDevice(*context, [&](QPainter& painter) {
        painter.setPen(HasPen(*context) ? DevicePen(*context) : QPen(Qt::NoPen));
        painter.setBrush(kind != ArcKind::Arc && HasBrush(*context) ? DeviceBrush(*context) : QBrush(Qt::NoBrush));
        switch (kind) {
        case ArcKind::Arc: painter.drawArc(shape, qtStart, qtSpan); break;
        case ArcKind::Chord: painter.drawChord(shape, qtStart, qtSpan); break;
        case ArcKind::Pie: painter.drawPie(shape, qtStart, qtSpan); break;
        }
    });
    return TRUE;
}

int OffsetClipRgn(HDC dc, int dx, int dy)
{
    DeviceContext* context = FindDC(dc);
    if (!context)
        return ERROR;
    if (!context->state.clip)
        return SIMPLEREGION;
    const Mapping& mapping = context->state.mapping;
    const QPoint zero = mapping.ToDevice(0, 0);
    const QPoint moved = mapping.ToDevice(dx, dy);
    // Subtracting the mapped origin leaves the pure shift. With two pixels per logical unit and a
    // viewport origin of 10, dx = 5 maps to 20 and 0 to 10, so the clip moves by 10.
    context->state.clip->translate(moved - zero);
    return context->state.clip->isEmpty()         ? NULLREGION
           : context->state.clip->rectCount() > 1 ? COMPLEXREGION
                                                  : SIMPLEREGION;
}
