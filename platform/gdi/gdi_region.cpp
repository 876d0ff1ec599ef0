/*
 * Implements GDI regions on top of Qt's QRegion. A handle leads to a RegionData object, and the
 * functions look it up, then read its region or change it in place, so the handle stays the same
 * when the shape changes. Rectangles enter through ToQRect, which sorts their corners, and several
 * functions report the resulting shape through RegionType. A handle that is not a region makes the
 * call fail, except in RegionOf, which returns an empty region.
 */
#include "platform/gdi/gdi_region.h"

#include "platform/gdi/qt/gdi_object_data.h"
#include "platform/gdi/qt/gdi_qt.h"

namespace {

// The rectangle left..right-1 x top..bottom-1, whichever order the corners come in.
QRect ToQRect(int left, int top, int right, int bottom)
{
    const int x0 = std::min(left, right);
    const int y0 = std::min(top, bottom);
    // QRect takes a width and height, so the right and bottom edges stay outside: left 10 and
    // right 5 give x 5 and width 5, columns 5 to 9. Equal edges give an empty region.
    return {x0, y0, std::max(left, right) - x0, std::max(top, bottom) - y0};
}

} // namespace

int RegionType(const QRegion& region)
{
    // Emptiness is tested first, because an empty region has no rectangles and would otherwise
    // count as complex.
    if (region.isEmpty())
        return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

HRGN CreateRegion(const QRegion& region) { return GdiRegister(std::make_shared<RegionData>(region)); }

QRegion RegionOf(HRGN region)
{
    auto object = GdiFindAs<RegionData>(region);
    return object ? object->region : QRegion();
}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    return CreateRegion(QRegion(ToQRect(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    return rect != nullptr ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom)
{
    auto object = GdiFindAs<RegionData>(region);
    if (!object)
        return FALSE;
    object->region = QRegion(ToQRect(left, top, right, bottom));
    return TRUE;
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode)
{
    auto d = GdiFindAs<RegionData>(dest);
    auto a = GdiFindAs<RegionData>(src1);
    auto b = GdiFindAs<RegionData>(src2);
    // dest must already be a region, since its content is replaced. src2 may be missing only for
    // RGN_COPY, which never reads it.
    if (!d || !a || (mode != RGN_COPY && !b))
        return ERROR;
    switch (mode) {
    // Each result is complete before it is assigned, so dest may also be one of the sources.
    // RGN_DIFF depends on the order: it keeps what lies in src1 but not in src2.
    case RGN_AND: d->region = a->region & b->region; break;
    case RGN_OR: d->region = a->region | b->region; break;
    case RGN_XOR: d->region = a->region ^ b->region; break;
    case RGN_DIFF: d->region = a->region - b->region; break;
    case RGN_COPY: d->region = a->region; break;
    default: return ERROR;
    }
    return RegionType(d->region);
}

int GetRgnBox(HRGN region, RECT* box)
{
    auto object = GdiFindAs<RegionData>(region);
    if (!object || box == nullptr)
        return ERROR;
    // QRect's right() and bottom() name the last pixel inside, so 1 is added to get the exclusive
    // edges of a RECT: columns 5 to 9 give left 5 and right 10.
    const QRect r = object->region.boundingRect();
    *box = r.isEmpty() ? RECT{} : RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    return RegionType(object->region);
}

int OffsetRgn(HRGN region, int dx, int dy)
{
    auto object = GdiFindAs<RegionData>(region);
    if (!object)
        return ERROR;
    object->region.translate(dx, dy);
    return RegionType(object->region);
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    auto object = GdiFindAs<RegionData>(region);
    return object && object->region.contains(QPoint(x, y)) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect)
{
    auto object = GdiFindAs<RegionData>(region);
    if (!object || rect == nullptr)
        return FALSE;
    // Any overlap is enough; the rectangle need not lie wholly inside.
    return object->region.intersects(ToQRect(rect->left, rect->top, rect->right, rect->bottom)) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    auto ra = GdiFindAs<RegionData>(a);
    auto rb = GdiFindAs<RegionData>(b);
    // Compares the areas, not the handles, and two invalid handles are not equal.
    return ra && rb && ra->region == rb->region ? TRUE : FALSE;
}
