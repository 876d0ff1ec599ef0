// The full-size view of one picture (or the text view of a text file) in place of the
// mosaics, its painting, and the way back.
#include <string>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/text_window.h"
#include "app/window_drawing.h"
#include "codecs/photo_cd.h"
#include "mosaic/mosaic_wnd.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/gdi/gdi_owners.h"
#include "platform/gdi/gdi_rop.h"
#include "platform/user/cursor.h"
#include "platform/user/timer.h"
#include "platform/user/window_paint.h"

namespace {

constexpr int kStretchColorOnColor = 3;
constexpr int kFitInside = 5;

} // namespace

int ShowFullSize(HWND mainWindow, int index)
{
    AppState& app = App();
    MosaicWnd* mosaic = ActiveMosaic();
    if (mosaic == nullptr)
        return 0;
    // 1. Photo CD pictures at their largest resolution; the item becomes current.
    SetPhotoCdResolution(2);
    mosaic->SetCurrent(index);
    const char* found = mosaic->GetPath(index);
    if (found == nullptr)
        return 0;
    const std::string path = found;
    SetTitleForItem(mainWindow, mosaic->GetCurrent()); // the slide show moves through its items here
    // 2. The view replaces the mosaics.
    app.fullSizeView = 1;
    // 3. Text files go to the text view.
    if (PictureTypeOf(path) == PictureType::kOther) {
        HideMosaics();
        app.fullSizePicture.reset();
        InvalidateRect(mainWindow, nullptr, TRUE);
        return ShowTextFile(mainWindow, path);
    }
    // 4. Pictures at full size, painted by the main window.
    ShowWindow(app.textWindow, SW_HIDE);
    {
        WaitCursor wait;
        app.fullSizePicture.reset();
        auto picture = std::make_unique<ThumbnailPicture>(mainWindow, path.c_str(), nullptr, -1, -1, -1, -1, SRCCOPY,
                                                          0, 0);
        // A picture that cannot be read leaves the client area empty.
        if (picture->valid)
            app.fullSizePicture = std::move(picture);
        HideMosaics();
        InvalidateRect(mainWindow, nullptr, TRUE);
        UpdateWindow(mainWindow);
    }
    return 1;
}

void PaintFullSize(HWND mainWindow)
{
    AppState& app = App();
    PaintDc dc(mainWindow);
    ThumbnailPicture* picture = app.fullSizePicture.get();
    if (dc == nullptr || picture == nullptr)
        return;
    RECT client{};
    GetClientRect(mainWindow, &client);
    const int cx = client.right - client.left;
    const int cy = client.bottom - client.top;
    SavedDc saved(dc); // the pens of the frames go again
    if (App().settings.showStreched == 1) {
        picture->DrawStretched(dc, 0, 0, cx, cy, kStretchColorOnColor, kFitInside, 0, 0, 0, 0);
        return;
    }
    const int w = picture->width;
    const int h = picture->height;
    const int x = cx / 2 - w / 2;
    const int y = cy / 2 - h / 2;
    OwnedPen light(CreatePen(PS_SOLID, 1, RGB(192, 192, 192)));
    const HPEN black = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    for (int ring = 3; ring <= 5; ++ring)
        DrawFrame3D(dc, light, black, x - ring, y - ring, w + 2 * ring, h + 2 * ring);
    picture->Draw(dc, x, y);
}

void CloseFullSize()
{
    AppState& app = App();
    // 1. A running slide show stops.
    KillTimer(app.mainWindow, kSlideShowTimer);
    // 2. The picture and the text go.
    app.fullSizePicture.reset();
    ShowWindow(app.textWindow, SW_HIDE);
    // 3. The mosaics come back.
    ShowMosaics();
    InvalidateRect(app.mainWindow, nullptr, TRUE);
    UpdateWindow(app.mainWindow);
    // 4. The full-size view is over.
    app.fullSizeView = 0;
}
