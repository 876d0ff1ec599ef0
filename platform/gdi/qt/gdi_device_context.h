// The device context behind an HDC: where it draws, what is selected, its colours, modes,
// mapping and clipping. Only the platform layer includes this header.
#pragma once
#include <QImage>
#include <QRect>
#include <QRegion>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi/qt/gdi_object_data.h"

// Device coordinates stay within ±2^28, so that sums and differences of two of them never
// overflow, whatever coordinates a caller (or a damaged metafile) passes.
inline constexpr std::int64_t kCoordinateLimit = std::int64_t{1} << 28;
constexpr int ClampCoordinate(std::int64_t v)
{
    return static_cast<int>(v < -kCoordinateLimit ? -kCoordinateLimit : v > kCoordinateLimit ? kCoordinateLimit : v);
}
// a + b for a corner computed from a position and an extent, without overflow.
constexpr LONG Offset(LONG a, LONG b) { return ClampCoordinate(std::int64_t{a} + b); }

// Window and viewport of a device context. Logical to device units: (l - windowOrg) *
// viewportExt / windowExt + viewportOrg per axis, rounded to the nearest integer. Device units
// are the program's pixels (its window, region and mouse coordinates); the target holds
// pixelScale pixels per unit on each axis (a window's surface on a screen of device pixel
// ratio 2 holds 2, everything else 1). The conversions below without "Units" in their name
// go to and from target pixels.
struct Mapping {
    int mode = MM_TEXT;
    POINT windowOrg{0, 0};
    POINT windowExt{1, 1};
    POINT viewportOrg{0, 0};
    POINT viewportExt{1, 1};
    double pixelScale = 1.0;

    POINT ToUnits(LONG x, LONG y) const;
    POINT FromUnits(LONG x, LONG y) const;
    // Device units as target pixels, and target pixels as device units (to the nearest).
    int UnitsToPixels(std::int64_t units) const;
    int PixelsToUnits(int pixels) const;
    QRegion UnitsToPixels(const QRegion& units) const;
    QRegion PixelsToUnits(const QRegion& pixels) const;

    QPoint ToDevice(LONG x, LONG y) const;
    POINT ToLogical(int x, int y) const;
    // A rectangle of logical coordinates as device pixels, normalised so that the device
    // rectangle covers left..right-1 and top..bottom-1 whichever way the axes run.
    QRect ToDeviceRect(LONG left, LONG top, LONG right, LONG bottom) const;
    // Logical lengths as device lengths (magnitudes).
    int ToDeviceWidth(LONG w) const;
    int ToDeviceHeight(LONG h) const;
    int ToLogicalHeight(int h) const;
    int ToLogicalWidth(int w) const;
};

struct DcState {
    std::shared_ptr<PenData> pen;
    std::shared_ptr<BrushData> brush;
    std::shared_ptr<FontData> font;
    std::shared_ptr<PaletteData> palette;
    std::shared_ptr<BitmapData> bitmap; // memory contexts only
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int polyFillMode = 1; // ALTERNATE
    int rop2 = 13;        // R2_COPYPEN
    Mapping mapping;
    POINT position{0, 0};
    std::optional<QRegion> clip; // the application's clip region, device coordinates
};

struct DeviceContext {
    enum class Kind { Memory, Surface, Information, Display };

    DeviceContext(Kind k, QImage* image) : kind(k), surface(image) {}
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // The image drawn into, or null for a context that has none (information contexts).
    QImage* Target();
    bool Monochrome() const { return kind == Kind::Memory && state.bitmap && state.bitmap->bitsPixel == 1; }
    // Everything drawing may touch: the target's bounds, the paint region and the clip region.
    QRegion DrawableRegion();
    // After drawing into a monochrome bitmap, maps the touched pixels to black or white.
    void FinishDrawing(const QRect& touched);

    std::uint32_t Pixel(COLORREF color) const { return ColorRefToPixel(color, state.palette.get()); }

    const Kind kind;
    QImage* surface;                // a surface context's image, owned by its window
    std::optional<QRegion> visible; // the update region of a paint on a surface
    DcState state;
    std::vector<DcState> saved; // SaveDC levels
};

// The live device context behind a handle, or null.
DeviceContext* FindDC(HDC dc);

// Calls fn(rect) for every rectangle of the part of device rectangle r that may be drawn.
template <class Fn>
void ForEachDrawableRect(DeviceContext& dc, const QRect& r, Fn&& fn)
{
    if (r.isEmpty())
        return;
    const QRegion region = dc.DrawableRegion() & r;
    for (const QRect& part : region)
        fn(part);
}
