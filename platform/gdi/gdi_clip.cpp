// The clip region of a device context.
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/qt/gdi_device_context.h"
#include "platform/gdi/gdi_region.h"
#include "platform/gdi/qt/gdi_qt.h"

namespace {

// Without a clip region of its own a context may draw on its whole target.
QRegion CurrentClip(DeviceContext& dc)
{
    if (dc.state.clip)
        return *dc.state.clip;
    QImage* target = dc.Target();
    return target != nullptr ? QRegion(target->rect()) : QRegion();
}

// Applies change to the current clip and the rectangle, both in target pixels. The result becomes
// the context's own clip even if none was set before, so excluding a rectangle from an unclipped
// context leaves the whole target minus that rectangle. The returned type describes this clip
// alone, without the visible region.
template <class Change>
int ChangeClip(HDC handle, int left, int top, int right, int bottom, Change change)
{
    DeviceContext* dc = FindDC(handle);
    if (dc == nullptr)
        return ERROR;
    const QRect r = dc->state.mapping.ToDeviceRect(left, top, right, bottom);
    dc->state.clip = change(CurrentClip(*dc), QRegion(r));
    return RegionType(*dc->state.clip);
}

} // namespace

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    return ChangeClip(dc, left, top, right, bottom, [](const QRegion& a, const QRegion& b) { return a & b; });
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom)
{
    return ChangeClip(dc, left, top, right, bottom, [](const QRegion& a, const QRegion& b) { return a - b; });
}

int SelectClipRgn(HDC handle, HRGN region)
{
    DeviceContext* dc = FindDC(handle);
    if (dc == nullptr)
        return ERROR;
    if (region == nullptr) {
        // With no clip of its own the context falls back to its target cut to the visible region,
        // and the returned type describes that area.
        dc->state.clip.reset();
        return RegionType(dc->DrawableRegion());
    }
    if (!GdiFindAs<RegionData>(region))
        return ERROR;
    // The clip is a converted copy, so changing the region afterwards does not move it.
    dc->state.clip = dc->state.mapping.UnitsToPixels(RegionOf(region));
    return RegionType(*dc->state.clip);
}

int GetClipBox(HDC handle, RECT* rect)
{
    DeviceContext* dc = FindDC(handle);
    if (dc == nullptr || rect == nullptr)
        return ERROR;
    const QRegion drawable = dc->DrawableRegion();
    const QRect box = drawable.boundingRect();
    if (box.isEmpty()) {
        *rect = {};
        return NULLREGION;
    }
    // The mapping may run an axis backwards, so the mapped corners are put in order again below.
    const POINT a = dc->state.mapping.ToLogical(box.left(), box.top());
    // QRect's right and bottom are inclusive while RECT's are exclusive: a box 10 wide at 0 has
    // right() 9 and passes 10.
    const POINT b = dc->state.mapping.ToLogical(box.right() + 1, box.bottom() + 1);
    *rect = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    return RegionType(drawable);
}
