/*
 * Makes a contact sheet by running a real mosaic window inside a temporary frame and copying what
 * it paints. MakeContactSheet loads the directory, drops files that are no pictures, drives the
 * thumbnail loader to its end and then captures the grid. The window is sized twice with
 * ContactSheetSizeFor, before loading for all pictures and afterwards for those that could be
 * read. The thumbnail maker must be set before loading starts, since it also does the counting.
 */
#include "mosaic/contact_sheet.h"

#include <algorithm>
#include <cstdint>

#include "mosaic/mosaic_wnd.h"
#include "mosaic/slide_file.h"
#include "mosaic/thumbnail_picture.h"
#include "picture/bitmap_file.h"
#include "platform/gdi/gdi_bitmap.h"
#include "platform/gdi/gdi_blit.h"
#include "platform/gdi/gdi_owners.h"
#include "platform/kernel/paths.h"
#include "platform/user/message_loop.h"
#include "platform/user/window.h"
#include "platform/user/window_metrics.h"
#include "platform/user/window_paint.h"

namespace {

constexpr const char* kFrameClass = "ContactSheetFrame";

LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The top-level window that holds the grid while the sheet is made.
class SheetFrame {
public:
    SheetFrame()
    {
        // The class stays registered after the frame is gone, so a later sheet in the same process
        // finds it and must not register it again.
        WNDCLASS known;
        if (!GetClassInfo(nullptr, kFrameClass, &known)) {
            WNDCLASS frame;
            frame.lpfnWndProc = FrameProc;
            frame.lpszClassName = kFrameClass;
            RegisterClass(frame);
        }
        hwnd_ = CreateWindow(kFrameClass, "contact sheet", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                             nullptr, nullptr);
    }
    ~SheetFrame()
    {
        if (hwnd_ != nullptr)
            DestroyWindow(hwnd_);
    }
    // A copy would destroy the same window twice.
    SheetFrame(const SheetFrame&) = delete;
    SheetFrame& operator=(const SheetFrame&) = delete;
    HWND get() const { return hwnd_; }

private:
    HWND hwnd_ = nullptr;
};

// The grid window's pixels as a 24-bit picture.
std::unique_ptr<BitmapFile> CaptureSurface(HWND grid, int width, int height)
{
    // Null when any step fails; the owner objects release the DCs and the bitmap on each way out.
    auto picture = std::make_unique<BitmapFile>();
    if (!picture->CreateBlank(width, height, 24, false))
        return nullptr;
    WindowDc dc(grid);
    OwnedDc memory(CreateCompatibleDC(dc));
    OwnedBitmap bitmap(CreateCompatibleBitmap(dc, width, height));
    if (!memory || !bitmap)
        return nullptr;
    {
        // The block ends the selection before GetDIBits, which needs a bitmap that is not selected
        // into a DC.
        const SelectedObject selected(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    }
    // The header made by CreateBlank tells GetDIBits the format to convert to. The result is the
    // number of lines copied, so fewer than height means an incomplete picture.
    const int lines = GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), picture->PixelBytes(),
                                std::span<BYTE>(picture->info, picture->infoBytes), DIB_RGB_COLORS);
    if (lines != height)
        return nullptr;
    return picture;
}

} // namespace

ContactSheetSize ContactSheetSizeFor(const MosaicWnd& mosaic, int pictures, int columns)
{
    ContactSheetSize size;
    // Rounded up: 13 pictures in 6 columns give (13 + 5) / 6 = 3 rows. No columns give no rows
    // instead of a division by zero.
    const int rows = columns > 0 ? (pictures + columns - 1) / columns : 0;
    // Room for the columns with the same margin on the right as on the left; the layout
    // counts the scroll bar's width in, so the width stays below what gives one more column.
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    // With gridLeft 10, pitchX 100, cellCx 90, a 17 pixel bar and 6 columns, symmetric is 610 and
    // widest 682, so the margins are equal. With gridLeft 90 they are 770 and 762: the right
    // margin gives way to keep a seventh column out.
    const int symmetric = 2 * mosaic.Appearance().gridLeft + (columns - 1) * mosaic.Geometry().pitchX +
                          mosaic.Geometry().cellCx;
    const int widest = mosaic.Appearance().gridLeft + columns * mosaic.Geometry().pitchX + mosaic.Geometry().cellCx -
                       bar - 1;
    size.width = std::min(symmetric, widest);
    size.height = 2 * mosaic.Appearance().gridTop + mosaic.Geometry().cellCy +
                  std::max(rows - 1, 0) * mosaic.Geometry().pitchY;
    return size;
}

ContactSheet MakeContactSheet(const ContactSheetRequest& request)
{
    ContactSheet sheet;
    // Declared before the mosaic, so the child window's object goes first and the frame last.
    const SheetFrame frame;
    MosaicWnd mosaic;
    if (frame.get() == nullptr || !mosaic.Create(frame.get(), WS_CHILD | WS_CLIPSIBLINGS | WS_GROUP, 0, 0, 0, 0)) {
        sheet.error = "the sheet window cannot be made";
        return sheet;
    }
    const OwnedFont font = CreateCaptionFont();
    mosaic.ApplyMainMosaicSettings(request.boxCx, request.boxCy, request.storedCx, request.storedCy, 1);
    mosaic.SetCaptionFont(font);
    mosaic.SetCacheRoot(request.cacheRoot.empty() ? nullptr : request.cacheRoot.c_str());
    mosaic.SetSortMode(kSortByName);

    // The pictures of the directory; files without a picture type stay off the sheet.
    mosaic.LoadFiles(WithTrailingSeparator(request.directory) + "*.*", 0, 1, 1);
    // After a removal the index stays, because the next entry has moved into its place.
    for (int i = 0; i < mosaic.GetCount();) {
        if (PictureTypeOf(mosaic.GetPath(i)) == PictureType::kOther)
            mosaic.RemoveEntry(i);
        else
            ++i;
    }
    const int total = mosaic.GetCount();
    // A directory without pictures is no error: both the picture and the error text stay empty.
    if (total == 0)
        return sheet;

    // The thumbnails, through the loader as the mosaic window runs it, counted on the way.
    int done = 0;
    mosaic.SetThumbnailMaker([&](const ThumbnailRequest& thumbnailRequest, std::int16_t* fromCache) {
        // The tests run in order, so each thumbnail falls into one count only; a failed one still
        // advances the progress.
        auto thumbnail = MakeThumbnail(thumbnailRequest, fromCache);
        if (!thumbnail->valid)
            ++sheet.failed;
        else if (*fromCache)
            ++sheet.fromCache;
        else if (!thumbnail->shrunk)
            ++sheet.notShrunk;
        else if (thumbnail->cacheWritten)
            ++sheet.made;
        else
            ++sheet.notCached;
        if (request.progress)
            request.progress(++done, total);
        return thumbnail;
    });
    mosaic.Layout();
    ContactSheetSize size = ContactSheetSizeFor(mosaic, total, request.columns);
    mosaic.Move(0, 0, size.width, size.height);
    mosaic.Show();
    mosaic.SetCacheSize(2 * total); // every thumbnail stays loaded
    mosaic.StartLoading(0);
    // No message loop runs here, so the timer ticks are sent directly, one after another, until
    // the loader stops its timer.
    while (mosaic.Loader().timerRunning)
        SendMessage(mosaic.GetGridWindow(), WM_TIMER, kLoaderTimer, 0);

    // Pictures that could not be read have left: the window shrinks to the rest.
    sheet.pictures = mosaic.GetCount();
    // When every picture failed there is no error text either; the failed count tells it.
    if (sheet.pictures == 0)
        return sheet;
    size = ContactSheetSizeFor(mosaic, sheet.pictures, request.columns);
    // With gridTop 10, cellCy 90 and pitchY 100, 328 rows need 20 + 90 + 327 × 100 = 32810 pixels,
    // which is too much.
    if (size.height > INT16_MAX || size.width > INT16_MAX) {
        sheet.error = "the sheet would be " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                      " pixels, more than 32767: give more columns";
        return sheet;
    }
    mosaic.Move(0, 0, size.width, size.height);
    mosaic.StopLoading();
    // Taken from the window after its last resize, so they are what the layout gave rather than
    // what was asked for.
    sheet.columns = mosaic.GetColumns();
    sheet.rows = mosaic.Geometry().rowsTotal;

    // Painted by the window's own painting, then taken from its surface.
    mosaic.Refresh();
    RECT client;
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    GetClientRect(mosaic.GetGridWindow(), &client);
    sheet.picture = CaptureSurface(mosaic.GetGridWindow(), client.right, client.bottom);
    if (!sheet.picture)
        sheet.error = "the sheet picture cannot be made";
    return sheet;
}
