/*
 * Turns keys, wheel turns and left-button drags into changes of the zoom held in AppState while a
 * picture is shown at full size. Key and mouse input first checks that there is such a picture,
 * then measures client area and picture anew in screen pixels, lets the zoom apply the step, and
 * repaints through one common routine. Between events the state carried on is that zoom and
 * panFrom, the last position of a running drag.
 */
#include "app/full_size_zoom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/app_state.h"
#include "app/main_window.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/user/input.h"
#include "platform/user/window.h"
#include "platform/user/window_paint.h"

namespace {

// One notch of the wheel scrolls an eighth of the client area.
constexpr int kWheelScrollParts = 8;

// The view flag is tested as well as the picture, so a picture still held after the view has
// closed does not count. The pointer is borrowed from AppState.
ThumbnailPicture* ShownPicture()
{
    AppState& app = App();
    return app.fullSizeView != 0 ? app.fullSizePicture.get() : nullptr;
}

// Client units as the screen pixels the zoom works in (more than one per unit on a HiDPI
// screen, so that 100 % is one picture pixel per screen pixel).
int ToScreenPixels(HWND mainWindow, int units)
{
    const double ratio = WindowPixelRatio(mainWindow);
    // Rounds halves away from zero, so drags of equal length in opposite directions pan equally:
    // at ratio 1.5, 101 units give 152 and -101 give -152.
    return ratio == 1.0 ? units : static_cast<int>(std::lround(units * ratio));
}

POINT ClientMiddle(const ZoomSizes& sizes) { return POINT{sizes.clientCx / 2, sizes.clientCy / 2}; }

// After a change of the scale or the place: repaint, and the title shows the scale.
void ShowZoomChange(HWND mainWindow, bool scaleChanged)
{
    if (scaleChanged)
        SharpenFullSize(mainWindow); // more pixels shown than were decoded
    InvalidateRect(mainWindow, nullptr, TRUE);
    UpdateWindow(mainWindow);
    if (scaleChanged)
        SetTitleForCurrent(mainWindow);
}

void ZoomByWheel(HWND mainWindow, WPARAM wParam, LPARAM lParam, bool horizontal)
{
    ViewZoom& zoom = App().zoom;
    const ZoomSizes sizes = FullSizeZoomSizes(mainWindow);
    const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    const WPARAM keys = GET_KEYSTATE_WPARAM(wParam);
    if ((keys & MK_CONTROL) != 0 && !horizontal) {
        POINT at = PointFromLParam(lParam);
        // Wheel messages carry screen coordinates, unlike the button and move messages, so the
        // origin is taken off before the units are scaled to pixels.
        ScreenToClient(mainWindow, &at);
        at = {ToScreenPixels(mainWindow, at.x), ToScreenPixels(mainWindow, at.y)};
        bool changed = false;
        // Zooms by whole notches only: a delta of 240 steps twice, one of 60 not at all. The step
        // stands left of the || so that it still runs once changed is true.
        for (int notches = std::abs(delta) / WHEEL_DELTA; notches > 0; --notches)
            changed = (delta > 0 ? zoom.StepIn(sizes, at.x, at.y) : zoom.StepOut(sizes, at.x, at.y)) || changed;
        if (changed)
            ShowZoomChange(mainWindow, true);
        return;
    }
    // Away from the user shows what lies above (or to the left).
    const bool across = horizontal || (keys & MK_SHIFT) != 0;
    const int client = across ? sizes.clientCx : sizes.clientCy;
    // Multiplying before dividing keeps part notches: with a client side of 800 a part is 100, so
    // a delta of 120 scrolls 100 pixels and one of 30 scrolls 25. The minimum of 1 keeps a tiny
    // window scrolling.
    const int step = delta * std::max(1, client / kWheelScrollParts) / WHEEL_DELTA;
    if (step == 0)
        return;
    if (zoom.PanBy(sizes, across ? step : 0, across ? 0 : step))
        ShowZoomChange(mainWindow, false);
}

} // namespace

ZoomSizes FullSizeZoomSizes(HWND mainWindow)
{
    ZoomSizes sizes;
    RECT client{};
    GetClientRect(mainWindow, &client);
    sizes.clientCx = ToScreenPixels(mainWindow, client.right - client.left);
    sizes.clientCy = ToScreenPixels(mainWindow, client.bottom - client.top);
    if (const ThumbnailPicture* picture = App().fullSizePicture.get()) {
        sizes.pictureCx = picture->FullWidth();
        sizes.pictureCy = picture->FullHeight();
    }
    return sizes;
}

bool ZoomByKey(HWND mainWindow, UINT virtualKey)
{
    // False lets HandleKey go on to use the key for moving through the items.
    if (ShownPicture() == nullptr)
        return false;
    ViewZoom& zoom = App().zoom;
    const ZoomSizes sizes = FullSizeZoomSizes(mainWindow);
    const POINT middle = ClientMiddle(sizes);
    switch (virtualKey) {
    case VK_OEM_PLUS:
    case VK_ADD: zoom.StepIn(sizes, middle.x, middle.y); break;
    case VK_OEM_MINUS:
    case VK_SUBTRACT: zoom.StepOut(sizes, middle.x, middle.y); break;
    case '0':
    case VK_NUMPAD0: zoom.Fit(); break;
    case '1':
    case VK_NUMPAD0 + 1:
        zoom.Reset(false); // 100 %, centred, as the view starts without stretching
        break;
    default: return false;
    }
    // Runs even if the step changed nothing, and the key still counts as handled.
    ShowZoomChange(mainWindow, true);
    return true;
}

bool HandleFullSizeMouse(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam)
{
    AppState& app = App();
    if (ShownPicture() == nullptr) {
        // A drag cut short by the view closing is forgotten here, so the next picture does not
        // jump from the old position.
        app.panFrom.reset();
        return false;
    }
    switch (message) {
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: ZoomByWheel(mainWindow, wParam, lParam, message == WM_MOUSEHWHEEL); return true;
    case WM_LBUTTONDOWN:
        app.panFrom = PointFromLParam(lParam);
        // Capture keeps the moves and the release coming while the pointer is outside the window.
        SetCapture(mainWindow);
        return true;
    case WM_MOUSEMOVE: {
        if (!app.panFrom)
            return false;
        if ((wParam & MK_LBUTTON) == 0) { // the button went up elsewhere
            app.panFrom.reset();
            ReleaseCapture();
            return true;
        }
        const POINT to = PointFromLParam(lParam);
        const POINT from = *app.panFrom;
        // The start moves along with each event, so each pan covers only the distance since the
        // last one; a fixed start would count earlier movement again.
        app.panFrom = to;
        if (to == from)
            return true;
        if (app.zoom.PanBy(FullSizeZoomSizes(mainWindow), ToScreenPixels(mainWindow, to.x - from.x),
                           ToScreenPixels(mainWindow, to.y - from.y)))
            ShowZoomChange(mainWindow, false);
        return true;
    }
    case WM_LBUTTONUP:
        if (!app.panFrom)
            return false;
        app.panFrom.reset();
        ReleaseCapture();
        return true;
    default: return false;
    }
}

std::string FullSizeZoomSuffix()
{
    const AppState& app = App();
    if (ShownPicture() == nullptr || app.mainWindow == nullptr)
        return {};
    return ZoomTitleSuffix(app.zoom.Scale(FullSizeZoomSizes(app.mainWindow)));
}

void FullSizeResized(HWND mainWindow)
{
    if (ShownPicture() == nullptr)
        return;
    SharpenFullSize(mainWindow); // a larger window can show more than was decoded
    if (App().zoom.IsFit())
        SetTitleForCurrent(mainWindow);
}
