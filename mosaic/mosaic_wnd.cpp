/*
 * Joins a mosaic object to its two windows, the grid and the drag pop-up, and holds its creation,
 * settings and sizing of thumbnails. Windows messages enter through two static procedures, which
 * find the object in the window's extra slot; the grid procedure passes them on to HandleMessage,
 * while the drag procedure handles painting itself. Create has to run before the main mosaic or
 * diashow settings are applied, because it resets the same fields to construction values. The
 * setters mostly just store a value in one of the owned parts, so a changed picture box shows
 * after the next Layout and repaint, which Refresh does together.
 */
#include "mosaic/mosaic_wnd.h"

#include <algorithm>
#include <cmath>

#include "mosaic/mosaic_messages.h"
#include "mosaic/slide_file.h"
#include "mosaic/thumbnail_picture.h"
#include "mosaic/thumbnail_workers.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/gdi_text.h"
#include "platform/kernel/windows_dir.h"
#include "platform/shell/drop_files.h"
#include "platform/user/message_loop.h"
#include "platform/user/scroll_bar.h"
#include "platform/user/window.h"
#include "platform/user/window_paint.h"

namespace {

// The object behind a grid or drag window: the creation parameter at WM_CREATE, then the
// first extra window slot.
MosaicWnd* ObjectOf(HWND hwnd, UINT message, LPARAM lParam)
{
    if (message == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        auto* object = static_cast<MosaicWnd*>(create->lpCreateParams);
        SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(object));
        return object;
    }
    // Null until WM_CREATE has stored the pointer, and again once WM_NCDESTROY or the destructor
    // has zeroed the slot. Both window procedures must therefore cope with having no object.
    return reinterpret_cast<MosaicWnd*>(GetWindowLongPtr(hwnd, 0));
}

} // namespace

// Messages without an object get default handling. The others go to HandleMessage, whose result
// counts only when it sets handled.
LRESULT MosaicWnd::GridWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MosaicWnd* object = ObjectOf(hwnd, message, lParam);
    if (object == nullptr)
        return DefWindowProc(hwnd, message, wParam, lParam);
    // Set here and not just from CreateWindow's result, so that handlers running during creation
    // already see the handle.
    if (message == WM_CREATE)
        object->gridWindow = hwnd;
    if (message == WM_NCDESTROY) {
        // Cuts the link first, so that a later message to this window cannot reach the object. The
        // handle is cleared only if it still names this window.
        SetWindowLongPtr(hwnd, 0, 0);
        if (object->gridWindow == hwnd)
            object->gridWindow = nullptr;
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    bool handled = false;
    const LRESULT result = object->HandleMessage(message, wParam, lParam, handled);
    return handled ? result : DefWindowProc(hwnd, message, wParam, lParam);
}

// The pop-up needs the object just for painting and for forgetting its handle; everything else,
// WM_CREATE included, goes on to DefWindowProc.
LRESULT MosaicWnd::DragWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MosaicWnd* object = ObjectOf(hwnd, message, lParam);
    if (object != nullptr && message == WM_PAINT) {
        object->PaintDragWindow(hwnd);
        return 0;
    }
    if (object != nullptr && message == WM_NCDESTROY) {
        SetWindowLongPtr(hwnd, 0, 0);
        if (object->drag_.dragWindow == hwnd)
            object->drag_.dragWindow = nullptr;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

namespace {

// Registers the two window classes unless they are known already (once per process).
void RegisterMosaicClasses(HINSTANCE instance, WNDPROC gridProc, WNDPROC dragProc)
{
    WNDCLASS known;
    if (GetClassInfo(instance, kMosaicGridClass, &known) && GetClassInfo(instance, kMosaicDragClass, &known))
        return;
    WNDCLASS grid;
    grid.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    grid.lpfnWndProc = gridProc;
    grid.cbWndExtra = 4;
    grid.hInstance = instance;
    grid.hCursor = LoadCursor(nullptr, IDC_ARROW);
    grid.lpszClassName = kMosaicGridClass;
    // The copy carries over the extra window bytes, which ObjectOf needs in the drag window as
    // well, along with the instance and the cursor.
    WNDCLASS drag = grid;
    drag.style = CS_GLOBALCLASS;
    drag.lpfnWndProc = dragProc;
    drag.lpszClassName = kMosaicDragClass;
    RegisterClass(grid);
    RegisterClass(drag);
}

// The default cache root: TEMP in the Windows directory. It is not made here: the Windows
// directory holds the shipped samples, which a directory of ours would litter (the program
// gives its mosaics the cache of the start directory), and writing a cache file makes the
// directories it needs.
std::string DefaultCacheRoot()
{
    std::string root = GetWindowsDirectory();
    // Adds the separator only where it is missing: "/win" and "/win/" both give "/win/TEMP".
    if (root.empty() || root.back() != '/')
        root += '/';
    root += "TEMP";
    return root;
}

} // namespace

MosaicWnd::MosaicWnd()
{
    MosaicWnd::InitMembers();
    MosaicWnd::SetClassInfo();
    SetCacheRoot(DefaultCacheRoot().c_str());
}

// The lists that share the master list's items go before it, so that none of them is left pointing
// at deleted items.
MosaicWnd::~MosaicWnd()
{
    // Stop the loader and its workers, delete the collections (the master list deletes the
    // items and their thumbnails), then the windows.
    StopLoading();
    loader_.workers.reset();
    contents_.indexList.reset();
    contents_.displayList.reset();
    contents_.scanList.reset();
    contents_.masterList.reset();
    if (gridWindow != nullptr && IsWindow(gridWindow)) {
        // DestroyWindow sends messages while it runs. With the slot zeroed they take the default
        // path instead of entering an object whose lists are already gone. The handle members are
        // then not cleared by the procedures, which no longer matters here.
        SetWindowLongPtr(gridWindow, 0, 0);
        DestroyWindow(gridWindow);
    }
    if (drag_.dragWindow != nullptr && IsWindow(drag_.dragWindow)) {
        SetWindowLongPtr(drag_.dragWindow, 0, 0);
        DestroyWindow(drag_.dragWindow);
    }
}

std::int32_t MosaicWnd::SetClassInfo() { return AssignClassInfo("MosaicWnd"); }

std::unique_ptr<MObject> MosaicWnd::Clone() const { return std::make_unique<MosaicWnd>(); }

// Puts the state back to "no windows, no items". It releases nothing: handles are overwritten, not
// destroyed. The notify window and the cache root are left as they are.
void MosaicWnd::InitMembers()
{
    instance = nullptr;
    geometry_.wndX = geometry_.wndY = geometry_.wndCx = geometry_.wndCy = 0;
    gridWindow = parentWindow = drag_.dragWindow = nullptr;
    created = 0;
    appearance_.captionFont = nullptr;
    windowStyle = 0;
    geometry_.count = geometry_.columns = geometry_.rowsTotal = geometry_.visibleRows = geometry_.topRow =
        geometry_.scrollMax = 0;
    // Display positions count from 0, so -1 stands for "none" here and in the drag indexes below.
    geometry_.firstVisible = geometry_.lastVisible = current = -1;
    markedCount = 0;
    drag_.dragItem = nullptr;
    drag_.dragSource = drag_.dropTarget = drag_.blankIndex = drag_.umDropTarget = -1;
    drag_.lastX = drag_.lastY = drag_.sourceX = drag_.sourceY = drag_.grabX = drag_.grabY = 0;
    drag_.popupShown = drag_.imageInWindow = drag_.multiDragMoved = 0;
    drag_.umWindowFromPoint = drag_.umDropThumbnail = 0;
    loader_.loadNext = loader_.loadLast = 0;
    loader_.timerInterval = 0;
    loader_.loaderActive = loader_.timerRunning = 0;
    contents_.deleteFiles = loader_.stop = 0;
}

// Stores the placement, empties the contents and sets the defaults before making the grid window,
// since that window can call back into the object while it is being created. What needs a live
// window, such as the pixel ratio, follows afterwards.
int MosaicWnd::Create(HWND parent, DWORD style, int x, int y, int cx, int cy)
{
    parentWindow = parent;
    instance = parent != nullptr ? reinterpret_cast<HINSTANCE>(GetWindowLongPtr(parent, GWL_HINSTANCE)) : nullptr;
    RegisterMosaicClasses(instance, GridWindowProc, DragWindowProc);
    windowStyle = style | WS_VSCROLL; // the grid has its own scroll bar
    geometry_.wndX = x;
    geometry_.wndY = y;
    geometry_.wndCx = cx;
    geometry_.wndCy = cy;
    contents_.MakeEmpty();

    // The construction values of the settings.
    ApplySettingsColumn(kConstructionColumn);
    // These come after the column, so they win wherever the column sets the same field.
    appearance_.boxCx = loader_.storedCx = 120;
    appearance_.boxCy = loader_.storedCy = 90;
    appearance_.showCaptions = 1;
    appearance_.captionFormat = DT_BOTTOM;
    appearance_.captionFont = nullptr;
    contents_.sortMode = 0;
    drag_.multiDragCursor = drag_.dragStartCursor = LoadCursor(nullptr, IDC_ARROW);
    notifyWindow = parent;
    loader_.writeCache = 1;
    loader_.exactSize = 0;

    // Passing this as the creation parameter is what lets ObjectOf link the window to the object
    // at WM_CREATE.
    gridWindow = CreateWindow(kMosaicGridClass, "", windowStyle, x, y, cx, cy, parent, nullptr, instance, this);
    // On failure created stays 0 and no drag window is made, but the settings above remain in
    // place.
    if (gridWindow == nullptr)
        return 0;
    loader_.pixelRatio = WindowPixelRatio(gridWindow);
    SetScrollRange(gridWindow, SB_VERT, 0, 0, FALSE); // no bar until there is something to scroll
    MeasureTextHeight();
    // Made without WS_VISIBLE, so it stays hidden until a drag needs it. Its size is the default
    // box, 120 by 90. Create's result does not depend on this window.
    drag_.dragWindow = CreateWindow(kMosaicDragClass, "", WS_POPUP, 0, 0, appearance_.boxCx, appearance_.boxCy, parent,
                                    nullptr, instance, this);
    created = 1;
    return 1;
}

// Spreads one column over three parts: appearance, loader and drag state. It writes the cache size
// directly, without the lower limit SetCacheSize applies.
void MosaicWnd::ApplySettingsColumn(const MosaicSettingsColumn& column)
{
    appearance_.Apply(column);
    loader_.cacheSize = column.cacheSize;
    drag_.dragMode = column.dragMode;
    drag_.dragOutside = column.dragOutside;
    drag_.removeOnMoveOut = column.removeOnMoveOut;
}

// The column goes first so that the caller's caption flag is not overwritten by it. SetPictureBox
// refits thumbnails that are already there, but nothing is repainted.
void MosaicWnd::ApplyMainMosaicSettings(int tmbCx, int tmbCy, int tmbDiscCx, int tmbDiscCy, int enableFileName)
{
    ApplySettingsColumn(kMainMosaicColumn);
    appearance_.showCaptions = enableFileName;
    SetStoredSize(tmbDiscCx, tmbDiscCy);
    SetPictureBox(tmbCx, tmbCy);
}

// Works like the main mosaic's settings, except that the strip's picture box is fixed at 80 by 60
// and only the stored size comes from the caller.
void MosaicWnd::ApplyDiashowSettings(int tmbDiscCx, int tmbDiscCy, int enableFileName)
{
    ApplySettingsColumn(kDiashowColumn);
    appearance_.showCaptions = enableFileName;
    SetStoredSize(tmbDiscCx, tmbDiscCy);
    SetPictureBox(80, 60);
}

void MosaicWnd::Show()
{
    if (gridWindow == nullptr || IsWindowVisible(gridWindow))
        return;
    Layout();
    ShowWindow(gridWindow, SW_SHOW);
    InvalidateRect(gridWindow, nullptr, TRUE);
    UpdateWindow(gridWindow);
}

// The new rectangle is kept and laid out even without a grid window. Layout runs before
// MoveWindow, so messages caused by the move find the geometry up to date.
void MosaicWnd::Move(int x, int y, int cx, int cy)
{
    geometry_.wndX = x;
    geometry_.wndY = y;
    geometry_.wndCx = cx;
    geometry_.wndCy = cy;
    Layout();
    if (gridWindow != nullptr)
        MoveWindow(gridWindow, x, y, cx, cy, TRUE);
}

void MosaicWnd::Hide()
{
    if (gridWindow != nullptr)
        ShowWindow(gridWindow, SW_HIDE);
}

void MosaicWnd::Refresh()
{
    Layout();
    if (gridWindow == nullptr)
        return;
    InvalidateRect(gridWindow, nullptr, TRUE);
    UpdateWindow(gridWindow);
}

// SendMessage returns only after the receiver has handled the message, and the receiver may call
// back into the mosaic. Bring the state into order before reporting. Without a notify window the
// report is dropped.
void MosaicWnd::Send(UINT message, WPARAM wParam, LPARAM lParam) const
{
    if (notifyWindow != nullptr)
        SendMessage(notifyWindow, message, wParam, lParam);
}

void MosaicWnd::NotifyFocus(int a, int b) { Send(UM_FOCUSCHANGED, 0, PackIndexPair(a, b)); }
void MosaicWnd::NotifyMessage1228(int a, int b) { Send(UM_MESSAGE1228, 0, PackIndexPair(a, b)); }
void MosaicWnd::NotifyMessage1225(int a, int b) { Send(UM_MESSAGE1225, 0, PackIndexPair(a, b)); }

// --- Settings ---

void MosaicWnd::SetPictureBox(int cx, int cy)
{
    appearance_.boxCx = cx;
    appearance_.boxCy = cy;
    // Display sizes are stored per item and were worked out for the old box, so each item present
    // is fitted again.
    if (contents_.displayList)
        for (int i = 0; i < geometry_.count; ++i)
            if (SlideFile* item = GetItem(i))
                SetDisplaySize(*item);
}

void MosaicWnd::SetStoredSize(int cx, int cy)
{
    loader_.storedCx = cx;
    loader_.storedCy = cy;
}

// Values below 50 are raised: 10 becomes 50, while 200 stays 200.
void MosaicWnd::SetCacheSize(int n) { loader_.cacheSize = std::max(n, 50); }
void MosaicWnd::SetShowCaptions(int flag) { appearance_.showCaptions = flag; }
void MosaicWnd::SetSortMode(int mode) { contents_.sortMode = mode; }

void MosaicWnd::SetCacheRoot(const char* path)
{
    if (path != nullptr)
        loader_.cacheRoot = std::make_unique<MString>(path);
    else
        loader_.cacheRoot.reset();
}

void MosaicWnd::SetSharedThumbnailRoot(std::string root) { loader_.sharedThumbnailRoot = std::move(root); }

void MosaicWnd::SetDeleteFiles(int flag) { contents_.deleteFiles = flag; }
// The flag is kept for the loader even when there are no workers; existing workers are paused or
// resumed at once.
void MosaicWnd::SetStop(int flag)
{
    loader_.stop = flag;
    if (loader_.workers)
        loader_.workers->SetPaused(flag != 0);
}
void MosaicWnd::SetNotifyWindow(HWND window) { notifyWindow = window; }

void MosaicWnd::SetDragMode(int mode) { drag_.dragMode = mode; }
void MosaicWnd::SetDragOutside(int flag) { drag_.dragOutside = flag; }
void MosaicWnd::SetRemoveOnMoveOut(int flag) { drag_.removeOnMoveOut = flag; }
void MosaicWnd::SetMultiDragCursor(HCURSOR cursor) { drag_.multiDragCursor = cursor; }
void MosaicWnd::SetDragStartCursor(HCURSOR cursor) { drag_.dragStartCursor = cursor; }

void MosaicWnd::SetProgressReporter(std::function<void(int)> reporter)
{
    loader_.progressReporter = std::move(reporter);
}

void MosaicWnd::SetThumbnailMaker(ThumbnailMaker maker) { loader_.thumbnailMaker = std::move(maker); }

void MosaicWnd::SetDesktopDragger(DesktopDragger dragger) { drag_.desktopDragger = std::move(dragger); }

const char* MosaicWnd::GetPath(int index) const
{
    const SlideFile* item = GetItem(index);
    return item != nullptr ? item->fullPath().GetText() : nullptr;
}

// The bound is the layout's count, not the list's own length, so the two must be kept in step
// whenever the display list changes. An entry that is not a SlideFile also gives null.
SlideFile* MosaicWnd::GetItem(int index) const
{
    if (!contents_.displayList || index < 0 || index >= geometry_.count)
        return nullptr;
    return dynamic_cast<SlideFile*>(contents_.displayList->At(index));
}

// Stores the size at which the item's thumbnail is drawn, in window units, and on a scaled screen
// also in screen pixels. It has to run again when the thumbnail or the box changes.
void MosaicWnd::SetDisplaySize(SlideFile& item) const
{
    const ThumbnailPicture* thumbnail = item.thumbnail();
    // Without a usable thumbnail the size is 0 by 0, which also keeps stale values from an earlier
    // thumbnail from being used.
    if (thumbnail == nullptr || thumbnail->width <= 0 || thumbnail->height <= 0) {
        item.displayCx = item.displayCy = 0;
        return;
    }
    const int boxCx = appearance_.boxCx;
    const int boxCy = appearance_.boxCy;
    const double ratio = loader_.pixelRatio;
    // At ratio 1 units and pixels are the same, so no separate pixel size is recorded.
    if (ratio == 1.0) {
        const SIZE size = ThumbnailDisplaySize(thumbnail->width, thumbnail->height, boxCx, boxCy);
        item.displayCx = static_cast<std::int16_t>(size.cx);
        item.displayCy = static_cast<std::int16_t>(size.cy);
        item.SetShownPixels(0, 0, 1.0);
        return;
    }
    // On a HiDPI screen the thumbnail is fitted into the box's pixels, so that one made at the
    // stored size times the ratio is shown one pixel per screen pixel; it covers the units its
    // pixels touch.
    const auto pixels = [ratio](int units) { return static_cast<int>(std::floor(units * ratio + 1e-6)); };
    // With ratio 1.5, a 120 by 90 box is 180 by 135 pixels. A 720 by 400 thumbnail is then shown
    // at 180 by 100 pixels, and rounding up gives 120 by 67 units. The small tolerance in both
    // conversions keeps floating-point error from moving a whole number to its neighbour.
    const SIZE shown = ThumbnailDisplaySize(thumbnail->width, thumbnail->height, pixels(boxCx), pixels(boxCy));
    const auto units = [ratio](LONG p) { return static_cast<int>(std::ceil(p / ratio - 1e-6)); };
    // The cap holds the rounded-up size within the box.
    item.displayCx = static_cast<std::int16_t>(std::min(boxCx, units(shown.cx)));
    item.displayCy = static_cast<std::int16_t>(std::min(boxCy, units(shown.cy)));
    item.SetShownPixels(shown.cx, shown.cy, ratio);
}

// Scales by the smaller of the two factors, so the picture touches the box on one side and fits on
// the other. In a 120 by 90 box, 480 by 240 gives 120 by 60 and 240 by 360 gives 60 by 90. Small
// pictures are enlarged: 60 by 45 fills the box.
SIZE ThumbnailDisplaySize(int w, int h, int boxCx, int boxCy)
{
    if (w <= 0 || h <= 0)
        return SIZE{0, 0};
    const double sx = static_cast<double>(boxCx) / w;
    const double sy = static_cast<double>(boxCy) / h;
    // The limiting side takes the box's value itself, so truncation can shorten only the other
    // side. For a very flat picture that side can reach 0: 1000 by 2 gives 120 by 0. Equal factors
    // use the width.
    if (sy < sx)
        return SIZE{static_cast<LONG>(w * sy), static_cast<LONG>(boxCy)};
    return SIZE{static_cast<LONG>(boxCx), static_cast<LONG>(h * sx)};
}
