// Mapping modes and the conversion between logical and device coordinates.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/qt/gdi_device_context.h"

namespace {

// a * b / c rounded to the nearest integer, halves away from zero, limited to 32 bits.
// The operands are 32-bit values, so the product fits.
std::int64_t MulDivRound(std::int64_t a, std::int64_t b, std::int64_t c)
{
    // A zero divisor gives 0, so in ToUnits a zero window extent would map to the viewport origin.
    if (c == 0)
        return 0;
    std::int64_t n = a * b;
    // The sign is taken off before rounding and put back afterwards, because integer division
    // truncates towards zero. For -5 * 1 / 2 the magnitude is (5 + 1) / 2 = 3, so the result is
    // -3.
    const bool negative = (n < 0) != (c < 0);
    n = n < 0 ? -n : n;
    const std::int64_t d = c < 0 ? -c : c;
    const std::int64_t q = (n + d / 2) / d;
    return std::clamp<std::int64_t>(negative ? -q : q, INT32_MIN, INT32_MAX);
}

// x goes in the low word and y in the high word, each cut to 16 bits: (-1, 2) packs to 0x0002FFFF,
// and an x of 70000 comes out as 4464. The Ex functions return the full values.
constexpr DWORD Pack(LONG x, LONG y)
{
    return static_cast<DWORD>(static_cast<WORD>(x)) | (static_cast<DWORD>(static_cast<WORD>(y)) << 16);
}

bool UsesExtents(int mode) { return mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC; }

// Fixed modes at 96 pixels per inch: logical units per inch on the window side, y upwards.
bool FixedModeExtents(int mode, POINT& windowExt, POINT& viewportExt)
{
    LONG unitsPerInch = 0;
    switch (mode) {
    case MM_LOMETRIC: unitsPerInch = 254; break;
    case MM_HIMETRIC: unitsPerInch = 2540; break;
    case MM_LOENGLISH: unitsPerInch = 100; break;
    case MM_HIENGLISH: unitsPerInch = 1000; break;
    case MM_TWIPS: unitsPerInch = 1440; break;
    default: return false;
    }
    // The negative viewport y extent turns the axis upwards: in MM_LOMETRIC a logical y of 254
    // lies 96 units above the origin. For modes not in the switch both extents stay untouched,
    // which SetMapMode relies on.
    windowExt = {unitsPerInch, unitsPerInch};
    viewportExt = {96, -96};
    return true;
}

// In the isotropic mode one logical unit has the same size on both axes: the viewport
// extent of the axis with the larger scale is reduced, its sign kept.
void MakeIsotropic(Mapping& m)
{
    if (m.mode != MM_ISOTROPIC)
        return;
    // Compares the scales |viewport / window| of both axes by cross-multiplying, which avoids
    // division. With a window of (100, 100) and a viewport of (200, -50), sx is 20000 and sy 5000,
    // so the x extent shrinks to 50 and the viewport becomes (50, -50).
    const std::int64_t sx = std::llabs(std::int64_t{m.viewportExt.x} * m.windowExt.y);
    const std::int64_t sy = std::llabs(std::int64_t{m.viewportExt.y} * m.windowExt.x);
    if (sx < sy) {
        const LONG y = static_cast<LONG>(
            MulDivRound(std::llabs(m.viewportExt.x), std::llabs(m.windowExt.y), std::llabs(m.windowExt.x)));
        m.viewportExt.y = m.viewportExt.y < 0 ? -y : y;
    } else if (sy < sx) {
        const LONG x = static_cast<LONG>(
            MulDivRound(std::llabs(m.viewportExt.y), std::llabs(m.windowExt.x), std::llabs(m.windowExt.y)));
        m.viewportExt.x = m.viewportExt.x < 0 ? -x : x;
    }
}

// The pointer leads into the context's own state, so writing through it changes the context
// directly.
Mapping* MappingOf(HDC dc)
{
    DeviceContext* context = FindDC(dc);
    return context != nullptr ? &context->state.mapping : nullptr;
}

// Serves both POINT and SIZE, as each can be filled from two values in braces. A null out is
// accepted and still counts as success.
template <class Point>
BOOL Report(const POINT& value, Point* out)
{
    if (out != nullptr)
        *out = {value.x, value.y};
    return TRUE;
}

// Sets one of the four mapping points; ok tells whether the change applies in this mode.
BOOL SetMappingPoint(HDC dc, POINT Mapping::*member, int x, int y, POINT* previous, bool extent)
{
    Mapping* m = MappingOf(dc);
    if (m == nullptr)
        return FALSE;
    // Filled in before the checks below, so the old value is there even when the mode ignores the
    // change.
    if (previous != nullptr)
        *previous = m->*member;
    if (extent) {
        // Zero extents are refused in every mode, since the conversions divide by them in one
        // direction or the other.
        if (x == 0 || y == 0)
            return FALSE;
        // MM_TEXT and the fixed modes own their extents: the call succeeds but changes nothing.
        if (!UsesExtents(m->mode))
            return TRUE;
    }
    m->*member = {x, y};
    // Setting the window extent can therefore also change the viewport extent. Just the reduced
    // value is stored, so a later call starts from that and not from the extent first asked for.
    if (extent)
        MakeIsotropic(*m);
    return TRUE;
}

// A result of 0 means either failure or a previous point of (0, 0); the Ex functions tell the two
// apart by their BOOL.
DWORD SetMappingPointPacked(HDC dc, POINT Mapping::*member, int x, int y, bool extent)
{
    POINT previous{};
    return SetMappingPoint(dc, member, x, y, &previous, extent) ? Pack(previous.x, previous.y) : 0;
}

DWORD GetMappingPointPacked(HDC dc, POINT Mapping::*member)
{
    Mapping* m = MappingOf(dc);
    return m != nullptr ? Pack((m->*member).x, (m->*member).y) : 0;
}

template <class Point>
BOOL GetMappingPoint(HDC dc, POINT Mapping::*member, Point* out)
{
    Mapping* m = MappingOf(dc);
    return m != nullptr ? Report(m->*member, out) : FALSE;
}

template <class Point>
BOOL SetMappingPointEx(HDC dc, POINT Mapping::*member, int x, int y, Point* previous, bool extent)
{
    POINT old{};
    const BOOL ok = SetMappingPoint(dc, member, x, y, &old, extent);
    // The caller's previous is left untouched on failure.
    if (ok)
        Report(old, previous);
    return ok;
}

} // namespace

// Logical to device units: subtract the window origin, scale by viewport over window extent, add
// the viewport origin. The subtraction is done in 64 bits so that distant points do not overflow.
// In MM_LOMETRIC with zero origins, y = 100 gives 100 * -96 / 254, rounded to -38.
POINT Mapping::ToUnits(LONG x, LONG y) const
{
    return {ClampCoordinate(MulDivRound(std::int64_t{x} - windowOrg.x, viewportExt.x, windowExt.x) + viewportOrg.x),
            ClampCoordinate(MulDivRound(std::int64_t{y} - windowOrg.y, viewportExt.y, windowExt.y) + viewportOrg.y)};
}

// The inverse of ToUnits with the extents swapped. Rounding can make a round trip inexact: in
// MM_LOMETRIC y = 100 goes to -38, which comes back as 101.
POINT Mapping::FromUnits(LONG x, LONG y) const
{
    return {static_cast<LONG>(MulDivRound(std::int64_t{x} - viewportOrg.x, windowExt.x, viewportExt.x) + windowOrg.x),
            static_cast<LONG>(MulDivRound(std::int64_t{y} - viewportOrg.y, windowExt.y, viewportExt.y) + windowOrg.y)};
}

int Mapping::UnitsToPixels(std::int64_t units) const
{
    if (pixelScale == 1.0)
        return ClampCoordinate(units);
    // Clamped before scaling, and again after it because a scale above 1 can leave the range once
    // more. At scale 1.5, 3 units become 4.5 and round to 5.
    return ClampCoordinate(std::llround(static_cast<double>(ClampCoordinate(units)) * pixelScale));
}

int Mapping::PixelsToUnits(int pixels) const
{
    return pixelScale == 1.0 ? pixels : static_cast<int>(std::lround(pixels / pixelScale));
}

QRegion Mapping::UnitsToPixels(const QRegion& units) const
{
    if (pixelScale == 1.0)
        return units;
    QRegion pixels;
    for (const QRect& r : units) {
        const int left = UnitsToPixels(r.left());
        const int top = UnitsToPixels(r.top());
        // Converts both edges rather than the width, so neighbouring rectangles still meet without
        // gap or overlap. At scale 1.5 the units 0 and 1 become pixels 0 to 1 and pixel 2. The far
        // edge is left + width, as QRect::right() is one less.
        pixels += QRect(left, top, UnitsToPixels(std::int64_t{r.left()} + r.width()) - left,
                        UnitsToPixels(std::int64_t{r.top()} + r.height()) - top);
    }
    return pixels;
}

QRegion Mapping::PixelsToUnits(const QRegion& pixels) const
{
    if (pixelScale == 1.0)
        return pixels;
    QRegion units;
    for (const QRect& r : pixels) {
        // Rounds outwards so that every unit touched by a pixel is included: at scale 1.5, pixel 1
        // alone covers parts of units 0 and 1 and yields both.
        const int left = static_cast<int>(std::floor(r.left() / pixelScale));
        const int top = static_cast<int>(std::floor(r.top() / pixelScale));
        units += QRect(left, top, static_cast<int>(std::ceil((r.left() + r.width()) / pixelScale)) - left,
                       static_cast<int>(std::ceil((r.top() + r.height()) / pixelScale)) - top);
    }
    return units;
}

QPoint Mapping::ToDevice(LONG x, LONG y) const
{
    const POINT units = ToUnits(x, y);
    return {UnitsToPixels(units.x), UnitsToPixels(units.y)};
}

POINT Mapping::ToLogical(int x, int y) const { return FromUnits(PixelsToUnits(x), PixelsToUnits(y)); }

// A negative scale swaps the corners, so they are sorted before the size is taken. The right and
// bottom edges are exclusive: equal left and right give a width of 0.
QRect Mapping::ToDeviceRect(LONG left, LONG top, LONG right, LONG bottom) const
{
    const QPoint a = ToDevice(left, top);
    const QPoint b = ToDevice(right, bottom);
    const int x0 = std::min(a.x(), b.x());
    const int y0 = std::min(a.y(), b.y());
    return {x0, y0, std::max(a.x(), b.x()) - x0, std::max(a.y(), b.y()) - y0};
}

// Lengths ignore the origins and lose their sign, so a flipped axis still gives a positive size.
int Mapping::ToDeviceWidth(LONG w) const
{
    return UnitsToPixels(ClampCoordinate(std::llabs(MulDivRound(w, viewportExt.x, windowExt.x))));
}
int Mapping::ToDeviceHeight(LONG h) const
{
    return UnitsToPixels(ClampCoordinate(std::llabs(MulDivRound(h, viewportExt.y, windowExt.y))));
}
int Mapping::ToLogicalWidth(int w) const
{
    // The magnitude of INT32_MIN is one more than an int holds, hence the limit.
    return static_cast<int>(
        std::min<std::int64_t>(std::llabs(MulDivRound(PixelsToUnits(w), windowExt.x, viewportExt.x)), INT32_MAX));
}
int Mapping::ToLogicalHeight(int h) const
{
    return static_cast<int>(
        std::min<std::int64_t>(std::llabs(MulDivRound(PixelsToUnits(h), windowExt.y, viewportExt.y)), INT32_MAX));
}

int SetMapMode(HDC dc, int mode)
{
    Mapping* m = MappingOf(dc);
    if (m == nullptr || mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    const int previous = m->mode;
    // Must be set before MakeIsotropic runs, which does nothing unless the mode is already
    // MM_ISOTROPIC. The origins stay as they were in every mode.
    m->mode = mode;
    if (mode == MM_TEXT) {
        m->windowExt = {1, 1};
        m->viewportExt = {1, 1};
    } else if (!FixedModeExtents(mode, m->windowExt, m->viewportExt)) {
        MakeIsotropic(*m); // the isotropic and anisotropic modes keep the extents in force
    }
    return previous;
}

int GetMapMode(HDC dc)
{
    Mapping* m = MappingOf(dc);
    return m != nullptr ? m->mode : 0;
}

// The last argument marks extents. Origins pass false, so they may be zero and can be set in any
// mode.
DWORD SetWindowOrg(HDC dc, int x, int y) { return SetMappingPointPacked(dc, &Mapping::windowOrg, x, y, false); }
DWORD SetWindowExt(HDC dc, int x, int y) { return SetMappingPointPacked(dc, &Mapping::windowExt, x, y, true); }
DWORD SetViewportOrg(HDC dc, int x, int y) { return SetMappingPointPacked(dc, &Mapping::viewportOrg, x, y, false); }
DWORD SetViewportExt(HDC dc, int x, int y) { return SetMappingPointPacked(dc, &Mapping::viewportExt, x, y, true); }
DWORD GetWindowOrg(HDC dc) { return GetMappingPointPacked(dc, &Mapping::windowOrg); }
DWORD GetWindowExt(HDC dc) { return GetMappingPointPacked(dc, &Mapping::windowExt); }
DWORD GetViewportOrg(HDC dc) { return GetMappingPointPacked(dc, &Mapping::viewportOrg); }
DWORD GetViewportExt(HDC dc) { return GetMappingPointPacked(dc, &Mapping::viewportExt); }

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous)
{
    return SetMappingPointEx(dc, &Mapping::windowOrg, x, y, previous, false);
}
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous)
{
    return SetMappingPointEx(dc, &Mapping::windowExt, x, y, previous, true);
}
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous)
{
    return SetMappingPointEx(dc, &Mapping::viewportOrg, x, y, previous, false);
}
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous)
{
    return SetMappingPointEx(dc, &Mapping::viewportExt, x, y, previous, true);
}
BOOL GetWindowOrgEx(HDC dc, POINT* out) { return GetMappingPoint(dc, &Mapping::windowOrg, out); }
BOOL GetWindowExtEx(HDC dc, SIZE* out) { return GetMappingPoint(dc, &Mapping::windowExt, out); }
BOOL GetViewportOrgEx(HDC dc, POINT* out) { return GetMappingPoint(dc, &Mapping::viewportOrg, out); }
BOOL GetViewportExtEx(HDC dc, SIZE* out) { return GetMappingPoint(dc, &Mapping::viewportExt, out); }

// Converts in place between device units and logical coordinates, without the pixel scale that
// ToLogical and ToDevice also apply. A null array is accepted when count is 0.
BOOL DPtoLP(HDC dc, POINT* points, int count)
{
    Mapping* m = MappingOf(dc);
    if (m == nullptr || (points == nullptr && count > 0))
        return FALSE;
    for (int i = 0; i < count; ++i)
        points[i] = m->FromUnits(points[i].x, points[i].y);
    return TRUE;
}

BOOL LPtoDP(HDC dc, POINT* points, int count)
{
    Mapping* m = MappingOf(dc);
    if (m == nullptr || (points == nullptr && count > 0))
        return FALSE;
    for (int i = 0; i < count; ++i)
        points[i] = m->ToUnits(points[i].x, points[i].y);
    return TRUE;
}
