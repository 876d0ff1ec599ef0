/*
 * Keeps an image of each window's client area, which device contexts draw into and widget repaints
 * copy to the screen. Invalidation gathers in updateRegion and erasePending and asks the widget
 * for an update; PaintNow then sends WM_ERASEBKGND and WM_PAINT. BeginPaint takes the region as
 * its clip and empties it, and EndPaint has the widget show what was painted. Regions and
 * rectangles are in units, and the surface holds pixelRatio pixels to a unit along each axis.
 */
#include "platform/user/window_paint.h"

#include <QPainter>
#include <QWidget>
#include <cmath>
#include <map>

#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/gdi_region.h"
#include "platform/user/message_loop.h"
#include "platform/user/qt/window_object.h"
#include "platform/user/qt/window_widgets.h"
#include "platform/gdi/qt/gdi_qt.h"

namespace {

std::multimap<HWND, HDC> windowDCs; // the open GetDC and BeginPaint contexts of each window
std::map<HWND, bool> painting;      // windows inside their paint cycle

// A RECT's right and bottom lie just outside it, while QRect's corner points are both inside: {0,
// 0, 10, 5} ends at (9, 4) and is 10 by 5.
QRect ToQRect(const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

QRect ClientArea(const WindowObject& w) { return QRect(QPoint(0, 0), SurfaceUnits(w)); }

double g_pixelRatioOverride = 0.0; // ScopedPixelRatio's; 0: the screen's

int ToPixels(int units, double ratio) { return ratio == 1.0 ? units : static_cast<int>(std::lround(units * ratio)); }

// A rectangle of units as the surface pixels it covers.
QRect PixelRect(const QRect& units, double ratio)
{
    if (ratio == 1.0)
        return units;
    // The edges are rounded, not the width, so neighbours meet without gap or overlap: at ratio
    // 1.5 the unit columns 0 and 1 become pixels 0 to 1 and pixel 2.
    const int left = ToPixels(units.left(), ratio);
    const int top = ToPixels(units.top(), ratio);
    return QRect(left, top, ToPixels(units.left() + units.width(), ratio) - left,
                 ToPixels(units.top() + units.height(), ratio) - top);
}

void Invalidate(HWND hwnd, const QRegion& region, bool erase)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return;
    // What lies outside the client area is dropped, and an empty rest leaves even erasePending
    // alone. A request to erase sticks until the erase is done or cancelled, whatever later calls
    // ask.
    const QRegion inside = region & ClientArea(*w);
    if (inside.isEmpty())
        return;
    w->updateRegion += inside;
    w->erasePending = w->erasePending || erase;
    if (w->client)
        w->client->update(inside);
}

void Validate(HWND hwnd, const QRegion& region)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return;
    // A partial validation keeps the pending erase for what is still invalid.
    w->updateRegion -= region;
    if (w->updateRegion.isEmpty())
        w->erasePending = false;
}

HDC OpenDC(HWND hwnd, const QRegion* visible)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return nullptr;
    HDC dc = CreateSurfaceDC(&w->surface, visible, w->pixelRatio);
    if (dc != nullptr)
        windowDCs.emplace(hwnd, dc);
    return dc;
}

void CloseDC(HWND hwnd, HDC dc)
{
    // Closes only a context recorded for this window; for another one nothing happens. The loop
    // must end after the erase, which invalidates the iterator.
    for (auto [it, end] = windowDCs.equal_range(hwnd); it != end; ++it) {
        if (it->second == dc) {
            windowDCs.erase(it);
            DeleteDC(dc);
            return;
        }
    }
}

// Sends WM_ERASEBKGND for the update region when it waits for erasing; true when the
// window answered that it erased.
bool EraseNow(HWND hwnd)
{
    WindowObject* w = FindWindowObject(hwnd);
    // With nothing to erase the answer is true, so that PaintNow does not make BeginPaint ask the
    // window to erase for itself.
    if (w == nullptr || !w->erasePending)
        return true;
    // Cleared before the message goes out: a BeginPaint inside the handler does not erase again,
    // and an invalidation made there can set it anew.
    w->erasePending = false;
    const QRegion region = w->updateRegion;
    HDC dc = OpenDC(hwnd, &region);
    const LRESULT erased = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    CloseDC(hwnd, dc);
    return erased != 0;
}

} // namespace

// The ratio the surface should have now. The window's own pixelRatio is the one its surface was
// made with; SurfaceNeedsResize compares the two.
double WindowPixelRatio(HWND hwnd)
{
    if (g_pixelRatioOverride > 0.0)
        return g_pixelRatioOverride;
    const WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return 1.0;
    const QWidget* shown = w->client ? static_cast<const QWidget*>(w->client.data()) : w->frame.data();
    const double ratio = shown != nullptr ? shown->devicePixelRatioF() : 1.0;
    return ratio > 0.0 ? ratio : 1.0;
}

ScopedPixelRatio::ScopedPixelRatio(double ratio) : previous_(g_pixelRatioOverride) { g_pixelRatioOverride = ratio; }

ScopedPixelRatio::~ScopedPixelRatio() { g_pixelRatioOverride = previous_; }

// Above ratio 1 the rounding of ToPixels is undone exactly, so an unchanged size does not look
// changed: 101 units at 1.5 are 152 pixels, and 152 / 1.5 = 101.33 gives 101 again.
QSize SurfaceUnits(const WindowObject& w)
{
    if (w.pixelRatio == 1.0)
        return w.surface.size();
    return QSize(static_cast<int>(std::lround(w.surface.width() / w.pixelRatio)),
                 static_cast<int>(std::lround(w.surface.height() / w.pixelRatio)));
}

bool SurfaceNeedsResize(HWND hwnd, QSize size)
{
    const WindowObject* w = FindWindowObject(hwnd);
    return w != nullptr && (size != SurfaceUnits(*w) || WindowPixelRatio(hwnd) != w->pixelRatio);
}

void ResizeSurface(HWND hwnd, QSize size)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return;
    const QSize old = SurfaceUnits(*w);
    const double ratio = WindowPixelRatio(hwnd);
    QImage surface(PixelRect(QRect(QPoint(0, 0), size), ratio).size(), QImage::Format_RGB32);
    surface.fill(Qt::white);
    if (!w->surface.isNull()) {
        QPainter painter(&surface);
        if (ratio == w->pixelRatio)
            painter.drawImage(QPoint(0, 0), w->surface);
        else // a new screen's ratio: the old pixels stand in until the window is painted anew
            painter.drawImage(QRectF(PixelRect(QRect(QPoint(0, 0), old), ratio)), w->surface);
    }
    // Compared here because the next lines overwrite the old ratio.
    const bool newRatio = ratio != w->pixelRatio;
    w->surface = std::move(surface);
    w->pixelRatio = ratio;
    w->updateRegion &= QRect(QPoint(0, 0), size);
    // A class with CS_HREDRAW or CS_VREDRAW paints anew when its width or height changes;
    // otherwise only the part that was not there before needs painting.
    const UINT style = w->windowClass->style;
    const bool redrawAll = ((style & CS_HREDRAW) != 0 && size.width() != old.width()) ||
                           ((style & CS_VREDRAW) != 0 && size.height() != old.height());
    // Growing from 100 by 50 to 120 by 50 without CS_HREDRAW leaves the new strip of 20 by 50 to
    // paint; shrinking leaves nothing.
    QRegion uncovered = QRegion(QRect(QPoint(0, 0), size));
    if (!redrawAll && !newRatio && old.isValid())
        uncovered -= QRect(QPoint(0, 0), old);
    // Has to follow the change of surface and ratio, since Invalidate clips to the client area
    // they give.
    Invalidate(hwnd, uncovered, true);
}

// Leaves updateRegion alone: the surface is shown again, and WM_PAINT is sent only if something
// was invalid anyway.
void SchedulePaint(HWND hwnd)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w != nullptr && w->client)
        w->client->update();
}

void PaintNow(HWND hwnd)
{
    WindowObject* w = FindWindowObject(hwnd);
    // The painting entry stops re-entry: UpdateWindow called from a WM_PAINT or WM_ERASEBKGND
    // handler comes back here and returns at once.
    if (w == nullptr || w->updateRegion.isEmpty() || painting[hwnd])
        return;
    painting[hwnd] = true;
    w->eraseAnswered = EraseNow(hwnd);
    if (IsWindow(hwnd))
        SendMessage(hwnd, WM_PAINT, 0, 0);
    painting.erase(hwnd);
}

LRESULT EraseWithClassBrush(HWND hwnd, HDC dc)
{
    WindowObject* w = FindWindowObject(hwnd);
    // A result of 0 reports the background as not erased, which BeginPaint passes on as fErase.
    if (w == nullptr || w->windowClass->background == nullptr)
        return 0;
    LOGBRUSH brush;
    if (GetObject(w->windowClass->background, sizeof brush, &brush) == 0 || brush.lbStyle == BS_NULL)
        return 0;
    const RECT client = ToRect(ClientArea(*w));
    if (dc != nullptr)
        return FillRect(dc, &client, w->windowClass->background) != 0 ? 1 : 0;
    // Without a context from the caller, one clipped to the update region is opened, so filling
    // the whole client area leaves valid pixels as they are.
    const QRegion region = w->updateRegion;
    HDC own = OpenDC(hwnd, &region);
    const int filled = FillRect(own, &client, w->windowClass->background);
    CloseDC(hwnd, own);
    return filled != 0 ? 1 : 0;
}

// Going through BeginPaint still carries out a pending erase, which ValidateRect would drop.
void ValidateAll(HWND hwnd)
{
    PAINTSTRUCT paint;
    BeginPaint(hwnd, &paint);
    EndPaint(hwnd, &paint);
}

void ShowSurface(HWND hwnd, QWidget& client, const QRegion& region)
{
    // Moved to a screen of another device pixel ratio: the surface is made anew at it and
    // painted whole.
    if (const WindowObject* shown = FindWindowObject(hwnd);
        shown != nullptr && !shown->native && SurfaceNeedsResize(hwnd, SurfaceUnits(*shown)))
        ResizeSurface(hwnd, SurfaceUnits(*shown));
    // Painting comes before the copy, so the widget shows the new pixels. Its messages may destroy
    // the window, hence the second lookup.
    PaintNow(hwnd);
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || w->native) // a control's own widget shows it
        return;
    QPainter painter(&client);
    for (const QRect& r : region) {
        if (w->pixelRatio == 1.0)
            painter.drawImage(r.topLeft(), w->surface, r);
        else // one surface pixel per pixel of the screen
            painter.drawImage(QRectF(r), w->surface, QRectF(PixelRect(r, w->pixelRatio)));
    }
}

void ReleaseWindowDCs(HWND hwnd)
{
    // Not through CloseDC, whose erase would invalidate this loop's iterator.
    for (auto [it, end] = windowDCs.equal_range(hwnd); it != end; ++it)
        DeleteDC(it->second);
    windowDCs.erase(hwnd);
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return FALSE;
    Invalidate(hwnd, rect != nullptr ? QRegion(ToQRect(*rect)) : QRegion(ClientArea(*w)), erase != FALSE);
    return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return FALSE;
    Invalidate(hwnd, region != nullptr ? RegionOf(region) : QRegion(ClientArea(*w)), erase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return FALSE;
    Validate(hwnd, rect != nullptr ? QRegion(ToQRect(*rect)) : QRegion(ClientArea(*w)));
    return TRUE;
}

BOOL ValidateRgn(HWND hwnd, HRGN region)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return FALSE;
    Validate(hwnd, region != nullptr ? RegionOf(region) : QRegion(ClientArea(*w)));
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return FALSE;
    // Filled in before EraseNow, whose handler may change the region.
    if (rect != nullptr)
        *rect = w->updateRegion.isEmpty() ? RECT{} : ToRect(w->updateRegion.boundingRect());
    if (w->updateRegion.isEmpty())
        return FALSE;
    if (erase)
        EraseNow(hwnd);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return FALSE;
    PaintNow(hwnd);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return FALSE;
    const QRegion area = region != nullptr ? RegionOf(region)
                         : rect != nullptr ? QRegion(ToQRect(*rect))
                                           : QRegion(ClientArea(*w));
    if ((flags & RDW_INVALIDATE) != 0)
        Invalidate(hwnd, area, (flags & RDW_ERASE) != 0);
    if ((flags & RDW_VALIDATE) != 0)
        Validate(hwnd, area);
    if ((flags & RDW_NOERASE) != 0 && (w = FindWindowObject(hwnd)) != nullptr)
        w->erasePending = false;
    // Children are invalidated whole, since the area is in this window's coordinates, and the
    // recursion reaches their children too. With RDW_ERASENOW or RDW_UPDATENOW they erase or paint
    // before this window does.
    if ((flags & RDW_ALLCHILDREN) != 0)
        for (HWND child : WindowChildren(hwnd))
            if (WindowObject* c = FindWindowObject(child); c != nullptr && c->parent == hwnd)
                RedrawWindow(child, nullptr, nullptr, flags);
    if ((flags & RDW_ERASENOW) != 0)
        EraseNow(hwnd);
    if ((flags & RDW_UPDATENOW) != 0)
        PaintNow(hwnd);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || paint == nullptr)
        return nullptr;
    // An erase still pending (BeginPaint outside the paint cycle, or invalidated again with
    // erasing) happens now.
    bool erased = w->eraseAnswered;
    if (w->erasePending)
        erased = EraseNow(hwnd);
    w->eraseAnswered = true;
    if ((w = FindWindowObject(hwnd)) == nullptr)
        return nullptr;
    const QRegion region = w->updateRegion;
    *paint = PAINTSTRUCT{};
    // TRUE tells the painter that WM_ERASEBKGND was answered with 0 and the background is still to
    // be filled.
    paint->fErase = erased ? FALSE : TRUE;
    paint->rcPaint = region.isEmpty() ? RECT{} : ToRect(region.boundingRect());
    // The paint draws only into what was invalid; the window is valid from here on, so
    // what the painting itself invalidates waits for the next cycle.
    paint->hdc = OpenDC(hwnd, &region);
    w->updateRegion = QRegion();
    w->erasePending = false;
    w->painted += region;
    return paint->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint)
{
    // Done before the window is looked up, so the context is closed even if the painting destroyed
    // the window.
    if (paint != nullptr && paint->hdc != nullptr)
        CloseDC(hwnd, paint->hdc);
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return FALSE;
    // The update region is empty by now unless something was invalidated meanwhile, so the repaint
    // asked for here normally just copies the surface.
    if (w->client && !w->painted.isEmpty())
        w->client->update(w->painted);
    w->painted = QRegion();
    return TRUE;
}

HDC GetDC(HWND hwnd)
{
    // This context is not recorded in windowDCs, which is why ReleaseDC deletes it directly for a
    // null window.
    if (hwnd == nullptr)
        return CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    return OpenDC(hwnd, nullptr);
}

int ReleaseDC(HWND hwnd, HDC dc)
{
    if (hwnd == nullptr)
        return DeleteDC(dc);
    const auto [first, last] = windowDCs.equal_range(hwnd);
    // CloseDC does not say whether it found the context, so that is checked first; an unknown one
    // gives 0 and no repaint.
    const bool open = std::any_of(first, last, [dc](const auto& entry) { return entry.second == dc; });
    if (!open)
        return 0;
    CloseDC(hwnd, dc);
    // What the context drew shows on the next repaint.
    SchedulePaint(hwnd);
    return 1;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scrollRect, const RECT* clipRect)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return FALSE;
    const QRect client = ClientArea(*w);
    const QRect area = (scrollRect != nullptr ? ToQRect(*scrollRect) : client) & client;
    const QRect clip = (clipRect != nullptr ? ToQRect(*clipRect) : client) & client;
    // Where moved pixels land: in a client area 100 high, dy = -10 gives rows 0 to 89, copied from
    // rows 10 to 99, and rows 90 to 99 are invalidated below. A scroll farther than the area
    // leaves the target empty and invalidates all of area and clip.
    const QRect target = area.translated(dx, dy) & area & clip;
    if (!target.isEmpty()) {
        // Copied out first because source and target can overlap in the same image.
        const QImage moved = w->surface.copy(PixelRect(target.translated(-dx, -dy), w->pixelRatio));
        QPainter painter(&w->surface);
        painter.drawImage(PixelRect(target, w->pixelRatio).topLeft(), moved);
    }
    // What was invalid inside the area moves with the pixels.
    const QRegion invalidInside = w->updateRegion & area;
    w->updateRegion -= invalidInside & clip;
    w->updateRegion += invalidInside.translated(dx, dy) & area & clip;
    // The part of the area that nothing moved into needs painting.
    Invalidate(hwnd, QRegion(area & clip) - QRegion(target), true);
    if (w->client)
        w->client->update(area & clip);
    // Child windows move along only when the whole client area scrolls.
    if (scrollRect == nullptr)
        for (HWND child : WindowChildren(hwnd))
            if (const WindowObject* c = FindWindowObject(child); c != nullptr && c->parent == hwnd && c->frame)
                c->frame->move(c->frame->pos() + QPoint(dx, dy));
    return TRUE;
}

PaintDc::PaintDc(HWND hwnd) : hwnd_(hwnd) { BeginPaint(hwnd_, &paint_); }
PaintDc::~PaintDc() { EndPaint(hwnd_, &paint_); }

WindowDc::WindowDc(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
// Releasing also schedules a repaint, so what was drawn through the object reaches the screen
// after its scope ends.
WindowDc::~WindowDc() { ReleaseDC(hwnd_, dc_); }
