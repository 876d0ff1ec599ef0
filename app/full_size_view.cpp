// The full-size view of one picture (or the text view of a text file) in place of the
// mosaics, its painting, and the way back.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/app_state.h"
#include "app/full_size_ahead.h"
#include "app/full_size_animation.h"
#include "app/full_size_zoom.h"
#include "app/main_window.h"
#include "app/text_window.h"
#include "app/window_drawing.h"
#include "codecs/photo_cd.h"
#include "mosaic/mosaic_wnd.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_owners.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/gdi/gdi_rop.h"
#include "platform/user/cursor.h"
#include "platform/user/timer.h"
#include "platform/user/window_full_screen.h"
#include "platform/user/window_paint.h"

namespace {

constexpr int kFitInside = 5;
// While the next picture is decoded ahead, the window looks for it this often.
constexpr unsigned kLookForAheadMs = 20;
constexpr int kFitNone = 0;

// Smaller than the picture: the source pixels are averaged; larger: each one shows as a
// sharp block.
int StretchModeFor(double scale) { return scale < 1.0 ? HALFTONE : COLORONCOLOR; }

// The part of a picture shown at placed that falls into the client area, stretched there:
// the source rectangle is cut to whole picture pixels and drawn where those pixels lie. On a
// HiDPI screen the placement and the client size are in screen pixels.
void DrawVisiblePart(HDC dc, ThumbnailPicture& picture, const ZoomPlacement& placed, int clientCx, int clientCy)
{
    const bool screenPixels = GetPixelRatio(dc) != 1.0;
    // The scale of the held pixels, which are fewer than the file's when it was decoded
    // reduced.
    const double s = placed.scale * picture.FullWidth() / picture.width;
    auto sourceRange = [s](int from, int shown, int client, int size, int& first, int& last) {
        first = std::clamp(static_cast<int>(std::floor(std::max(0, -from) / s)), 0, size);
        last = std::clamp(static_cast<int>(std::ceil(std::min(shown, client - from) / s)), 0, size);
    };
    int sx0 = 0, sx1 = 0, sy0 = 0, sy1 = 0;
    sourceRange(placed.x, placed.cx, clientCx, picture.width, sx0, sx1);
    sourceRange(placed.y, placed.cy, clientCy, picture.height, sy0, sy1);
    if (sx1 <= sx0 || sy1 <= sy0)
        return;
    const auto at = [s](int origin, int source) { return origin + static_cast<int>(std::lround(source * s)); };
    const int x0 = at(placed.x, sx0);
    const int y0 = at(placed.y, sy0);
    const int x1 = std::max(at(placed.x, sx1), x0 + 1);
    const int y1 = std::max(at(placed.y, sy1), y0 + 1);
    if (screenPixels)
        picture.DrawPixels(dc, x0, y0, x1 - x0, y1 - y0, StretchModeFor(s), sx0, sy0, sx1 - sx0, sy1 - sy0);
    else
        picture.DrawStretched(dc, x0, y0, x1 - x0, y1 - y0, StretchModeFor(s), kFitNone, sx0, sy0, sx1 - sx0,
                              sy1 - sy0);
}

} // namespace

int ShowFullSize(HWND mainWindow, int index)
{
    AppState& app = App();
    MosaicWnd* mosaic = ActiveMosaic();
    if (mosaic == nullptr)
        return 0;
    // 1. Photo CD pictures at their largest resolution; the item becomes current.
    const bool wasAnimated = app.animation != nullptr;
    StopFullSizeAnimation(); // the animation of the picture shown before
    app.photoCdResolution = kPhotoCdLargest;
    const int from = mosaic->GetCurrent();
    mosaic->SetCurrent(index);
    const char* found = mosaic->GetPath(index);
    if (found == nullptr)
        return 0;
    const std::string path = found;
    SetTitleForItem(mainWindow, mosaic->GetCurrent()); // the slide show moves through its items here
    // 2. The view replaces the mosaics. A view opened afresh starts as the setting says; the
    // next picture keeps fit or the fixed scale.
    const bool stepped = app.fullSizeView != 0;
    if (app.fullSizeView == 0)
        app.zoom.Reset(app.settings.showStreched == 1);
    else
        app.zoom.NewPicture();
    app.fullSizeView = 1;
    // 3. Text files go to the text view.
    if (PictureTypeOf(path) == PictureType::kOther) {
        HideMosaics();
        app.fullSizePicture.reset();
        InvalidateRect(mainWindow, nullptr, TRUE);
        return ShowTextFile(mainWindow, path);
    }
    // 4. Pictures for the size they are shown at, painted by the main window: the one
    // decoded ahead when it is held, else decoded now. The picture left behind is kept (not
    // a played animation), and the next one in the direction of travel is decoded ahead.
    ShowWindow(app.textWindow, SW_HIDE);
    {
        WaitCursor wait;
        const int step = stepped && index < from ? -1 : 1;
        HeldPicture left{std::move(app.fullSizePath), app.fullSizeStatus, std::move(app.fullSizePicture)};
        if (wasAnimated)
            left.picture.reset();
        const std::string behind = stepped && from == index - step ? left.path : std::string();
        const char* next = mosaic->GetPath(index + step);
        std::string ahead = next != nullptr ? next : "";
        if (!ahead.empty() && !MakesWithoutWindow(PictureTypeOf(ahead)))
            ahead.clear();
        if (!app.picturesAhead)
            app.picturesAhead = std::make_unique<PicturesAhead>(SharedDecoderPool(), DecodeForView);
        const ViewRequest request = RequestFor(app.zoom, FullSizeZoomSizes(mainWindow));
        HeldPicture shown = app.picturesAhead->Step(mainWindow, path, request, std::move(left), behind, ahead);
        SetTimer(mainWindow, kAheadTimer, kLookForAheadMs);
        app.fullSizePath.clear();
        // A picture that cannot be read leaves the client area empty.
        if (shown.picture && shown.picture->valid) {
            app.fullSizePicture = std::move(shown.picture);
            app.fullSizePath = path;
            app.fullSizeStatus = shown.status;
            StartFullSizeAnimation(mainWindow, path);
        }
        HideMosaics();
        InvalidateRect(mainWindow, nullptr, TRUE);
        UpdateWindow(mainWindow);
    }
    SetTitleForCurrent(mainWindow); // with the scale the picture is shown at
    return 1;
}

void PaintFullSize(HWND mainWindow)
{
    AppState& app = App();
    PaintDc dc(mainWindow);
    if (dc == nullptr)
        return;
    RECT client{};
    GetClientRect(mainWindow, &client);
    const int cx = client.right - client.left;
    const int cy = client.bottom - client.top;
    if (IsWindowFullScreen(mainWindow))
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ThumbnailPicture* picture = app.fullSizePicture.get();
    if (picture == nullptr)
        return;
    SavedDc saved(dc); // the pens of the frames go again
    const ZoomPlacement placed = app.zoom.Place(FullSizeZoomSizes(mainWindow));
    if (placed.fit) {
        picture->DrawStretched(dc, 0, 0, cx, cy, StretchModeFor(placed.scale), kFitInside, 0, 0, 0, 0);
        return;
    }
    // At a fixed scale the picture lies in three frames, centred while it is not larger than
    // the client area. On a HiDPI screen the placement is in screen pixels (100 % is one
    // picture pixel per screen pixel) and the frames around it in units.
    const double ratio = GetPixelRatio(dc);
    const auto units = [ratio](int pixels, bool up) {
        return ratio == 1.0 ? pixels : static_cast<int>(up ? std::ceil(pixels / ratio) : std::floor(pixels / ratio));
    };
    const int x = units(placed.x, false);
    const int y = units(placed.y, false);
    const int shownCx = units(placed.x + placed.cx, true) - x;
    const int shownCy = units(placed.y + placed.cy, true) - y;
    OwnedPen light(CreatePen(PS_SOLID, 1, RGB(192, 192, 192)));
    const HPEN black = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    for (int ring = 3; ring <= 5; ++ring)
        DrawFrame3D(dc, light, black, x - ring, y - ring, shownCx + 2 * ring, shownCy + 2 * ring);
    if (ratio == 1.0 && placed.cx == picture->width && placed.cy == picture->height)
        picture->Draw(dc, x, y);
    else
        DrawVisiblePart(dc, *picture, placed, static_cast<int>(std::lround(cx * ratio)),
                        static_cast<int>(std::lround(cy * ratio)));
}

void CloseFullSize()
{
    AppState& app = App();
    // 1. A running slide show stops.
    KillTimer(app.mainWindow, kSlideShowTimer);
    // 2. The picture (and its animation), its neighbours and the text go.
    StopFullSizeAnimation();
    app.fullSizePicture.reset();
    app.fullSizePath.clear();
    if (app.picturesAhead)
        app.picturesAhead->Clear();
    ShowWindow(app.textWindow, SW_HIDE);
    // 3. The mosaics come back.
    ShowMosaics();
    InvalidateRect(app.mainWindow, nullptr, TRUE);
    UpdateWindow(app.mainWindow);
    // 4. The full-size view is over.
    app.fullSizeView = 0;
    app.panFrom.reset();
    if (GetWindowText(app.mainWindow).ends_with(" %")) // the scale goes from the title
        SetTitleForCurrent(app.mainWindow);
}

void SharpenFullSize(HWND mainWindow)
{
    AppState& app = App();
    ThumbnailPicture* picture = app.fullSizePicture.get();
    if (app.fullSizeView == 0 || picture == nullptr || app.fullSizePath.empty() || app.picturesAhead == nullptr)
        return;
    const ViewRequest request = RequestFor(app.zoom, FullSizeZoomSizes(mainWindow));
    if (HoldsEnoughFor(*picture, request))
        return;
    WaitCursor wait;
    ViewRequest full = request;
    full.fit = false;
    full.scale = 1.0;
    FileStatus status;
    GetFileStatus(app.fullSizePath, status);
    auto sharp = app.picturesAhead->Decoder()(mainWindow, app.fullSizePath, full);
    if (!sharp || !sharp->valid)
        return; // the reduced picture stays
    app.fullSizePicture = std::move(sharp);
    app.fullSizeStatus = status;
    InvalidateRect(mainWindow, nullptr, FALSE);
}

void FullSizeAheadTick(HWND mainWindow)
{
    AppState& app = App();
    if (app.fullSizeView == 0 || app.picturesAhead == nullptr || !app.picturesAhead->PrepareHeld(mainWindow))
        KillTimer(mainWindow, kAheadTimer);
}
