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
    return reinterpret_cast<MosaicWnd*>(GetWindowLongPtr(hwnd, 0));
}

LRESULT GridWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MosaicWnd* object = ObjectOf(hwnd, message, lParam);
    if (object == nullptr)
        return DefWindowProc(hwnd, message, wParam, lParam);
    if (message == WM_CREATE)
        object->gridWindow = hwnd;
    if (message == WM_NCDESTROY) {
        SetWindowLongPtr(hwnd, 0, 0);
        if (object->gridWindow == hwnd)
            object->gridWindow = nullptr;
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    bool handled = false;
    const LRESULT result = object->HandleMessage(message, wParam, lParam, handled);
    return handled ? result : DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT DragWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MosaicWnd* object = ObjectOf(hwnd, message, lParam);
    if (object != nullptr && message == WM_PAINT) {
        object->PaintDragWindow(hwnd);
        return 0;
    }
    if (object != nullptr && message == WM_NCDESTROY) {
        SetWindowLongPtr(hwnd, 0, 0);
        if (object->dragWindow == hwnd)
            object->dragWindow = nullptr;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Registers the two window classes unless they are known already (once per process).
void RegisterMosaicClasses(HINSTANCE instance)
{
    WNDCLASS known;
    if (GetClassInfo(instance, kMosaicGridClass, &known) && GetClassInfo(instance, kMosaicDragClass, &known))
        return;
    WNDCLASS grid;
    grid.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    grid.lpfnWndProc = GridWindowProc;
    grid.cbWndExtra = 4;
    grid.hInstance = instance;
    grid.hCursor = LoadCursor(nullptr, IDC_ARROW);
    grid.lpszClassName = kMosaicGridClass;
    WNDCLASS drag = grid;
    drag.style = CS_GLOBALCLASS;
    drag.lpfnWndProc = DragWindowProc;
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

MosaicWnd::~MosaicWnd()
{
    // Stop the loader and its workers, delete the collections (the master list deletes the
    // items and their thumbnails), then the windows.
    StopLoading();
    workers_.reset();
    indexList.reset();
    displayList.reset();
    scanList.reset();
    masterList.reset();
    if (gridWindow != nullptr && IsWindow(gridWindow)) {
        SetWindowLongPtr(gridWindow, 0, 0);
        DestroyWindow(gridWindow);
    }
    if (dragWindow != nullptr && IsWindow(dragWindow)) {
        SetWindowLongPtr(dragWindow, 0, 0);
        DestroyWindow(dragWindow);
    }
}

std::int32_t MosaicWnd::SetClassInfo() { return AssignClassInfo("MosaicWnd"); }

std::unique_ptr<MObject> MosaicWnd::Clone() const { return std::make_unique<MosaicWnd>(); }

void MosaicWnd::InitMembers()
{
    instance = nullptr;
    wndX = wndY = wndCx = wndCy = 0;
    gridWindow = parentWindow = dragWindow = nullptr;
    created = 0;
    captionFont = nullptr;
    windowStyle = 0;
    count = columns = rowsTotal = visibleRows = topRow = scrollMax = 0;
    firstVisible = lastVisible = current = -1;
    markedCount = 0;
    dragItem = nullptr;
    dragSource = dropTarget = blankIndex = umDropTarget = -1;
    lastX = lastY = sourceX = sourceY = grabX = grabY = 0;
    popupShown = imageInWindow = multiDragMoved = 0;
    umWindowFromPoint = umDropThumbnail = 0;
    loadNext = loadLast = 0;
    timerInterval = 0;
    loaderActive = timerRunning = 0;
    deleteFiles = stop = 0;
}

int MosaicWnd::Create(HWND parent, DWORD style, int x, int y, int cx, int cy)
{
    parentWindow = parent;
    instance = parent != nullptr ? reinterpret_cast<HINSTANCE>(GetWindowLongPtr(parent, GWL_HINSTANCE)) : nullptr;
    RegisterMosaicClasses(instance);
    windowStyle = style | WS_VSCROLL; // the grid has its own scroll bar
    wndX = x;
    wndY = y;
    wndCx = cx;
    wndCy = cy;
    masterList = std::make_unique<MSortedArray>(0, MCollection::kTakeAndDelete);
    displayList = std::make_unique<MArray>(0, MCollection::kBorrow);
    indexList = std::make_unique<MArray>(0, MCollection::kTakeAndDelete);
    scanList = std::make_unique<MArray>(0, MCollection::kBorrow);
    heldPaths_.clear();

    // The construction values of the settings.
    ApplySettingsColumn(kConstructionColumn);
    boxCx = storedCx = 120;
    boxCy = storedCy = 90;
    showCaptions = 1;
    captionFormat = DT_BOTTOM;
    captionFont = nullptr;
    sortMode = 0;
    multiDragCursor = dragStartCursor = LoadCursor(nullptr, IDC_ARROW);
    notifyWindow = parent;
    writeCache = 1;
    exactSize = 0;

    gridWindow = CreateWindow(kMosaicGridClass, "", windowStyle, x, y, cx, cy, parent, nullptr, instance, this);
    if (gridWindow == nullptr)
        return 0;
    pixelRatio = WindowPixelRatio(gridWindow);
    SetScrollRange(gridWindow, SB_VERT, 0, 0, FALSE); // no bar until there is something to scroll
    MeasureTextHeight();
    dragWindow = CreateWindow(kMosaicDragClass, "", WS_POPUP, 0, 0, boxCx, boxCy, parent, nullptr, instance, this);
    created = 1;
    return 1;
}

void MosaicWnd::ApplySettingsColumn(const MosaicSettingsColumn& column)
{
    gridLeft = column.gridLeft;
    gridTop = column.gridTop;
    outerFrameWidth = column.outerFrameWidth;
    outerFrameStyle = column.outerFrameStyle;
    ringWidth = column.ringWidth;
    innerFrameWidth = column.innerFrameWidth;
    innerFrameStyle = column.innerFrameStyle;
    marginX = column.marginX;
    marginY = column.marginY;
    captionGap = column.captionGap;
    gapX = column.gapX;
    gapY = column.gapY;
    markWidth = column.markWidth;
    selectionEnabled = column.selectionEnabled;
    borderStyle = column.borderStyle;
    cacheSize = column.cacheSize;
    dragMode = column.dragMode;
    dragOutside = column.dragOutside;
    removeOnMoveOut = column.removeOnMoveOut;
    lightColor = column.lightColor;
    darkColor = column.darkColor;
    cellColor = column.cellColor;
    windowColor = column.windowColor;
    focusColor = column.focusColor;
    markColor = column.markColor;
    textColor = column.textColor;
    CreatePensAndBrushes();
}

void MosaicWnd::ApplyMainMosaicSettings(int tmbCx, int tmbCy, int tmbDiscCx, int tmbDiscCy, int enableFileName)
{
    ApplySettingsColumn(kMainMosaicColumn);
    showCaptions = enableFileName;
    SetStoredSize(tmbDiscCx, tmbDiscCy);
    SetPictureBox(tmbCx, tmbCy);
}

void MosaicWnd::ApplyDiashowSettings(int tmbDiscCx, int tmbDiscCy, int enableFileName)
{
    ApplySettingsColumn(kDiashowColumn);
    showCaptions = enableFileName;
    SetStoredSize(tmbDiscCx, tmbDiscCy);
    SetPictureBox(80, 60);
}

void MosaicWnd::CreatePensAndBrushes()
{
    lightPen.reset(CreatePen(PS_SOLID, 1, lightColor));
    darkPen.reset(CreatePen(PS_SOLID, 1, darkColor));
    cellBrush.reset(CreateSolidBrush(cellColor));
    windowBrush.reset(CreateSolidBrush(windowColor));
    focusBrush.reset(CreateSolidBrush(focusColor));
    markBrush.reset(CreateSolidBrush(markColor));
}

void MosaicWnd::MeasureTextHeight()
{
    WindowDc dc(gridWindow);
    if (static_cast<HDC>(dc) == nullptr)
        return;
    SelectedObject font(dc, captionFont != nullptr ? static_cast<HGDIOBJ>(captionFont) : GetStockObject(SYSTEM_FONT));
    SIZE size;
    if (GetTextExtentPoint(dc, "Q", 1, &size))
        textHeight = size.cy;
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

void MosaicWnd::Move(int x, int y, int cx, int cy)
{
    wndX = x;
    wndY = y;
    wndCx = cx;
    wndCy = cy;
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
    boxCx = cx;
    boxCy = cy;
    if (displayList)
        for (int i = 0; i < count; ++i)
            if (SlideFile* item = GetItem(i))
                SetDisplaySize(*item);
}

void MosaicWnd::SetStoredSize(int cx, int cy)
{
    storedCx = cx;
    storedCy = cy;
}

void MosaicWnd::SetCacheSize(int n) { cacheSize = std::max(n, 50); }
void MosaicWnd::SetShowCaptions(int flag) { showCaptions = flag; }
void MosaicWnd::SetSortMode(int mode) { sortMode = mode; }

void MosaicWnd::SetCacheRoot(const char* path)
{
    if (path != nullptr)
        cacheRoot = std::make_unique<MString>(path);
    else
        cacheRoot.reset();
}

void MosaicWnd::SetDeleteFiles(int flag) { deleteFiles = flag; }
void MosaicWnd::SetStop(int flag)
{
    stop = flag;
    if (workers_)
        workers_->SetPaused(flag != 0);
}
void MosaicWnd::SetNotifyWindow(HWND window) { notifyWindow = window; }

void MosaicWnd::SetGridOrigin(int left, int top)
{
    gridLeft = left;
    gridTop = top;
}

void MosaicWnd::SetOuterFrame(int width, int style)
{
    outerFrameWidth = width;
    outerFrameStyle = style;
}

void MosaicWnd::SetRingWidth(int width) { ringWidth = width; }

void MosaicWnd::SetInnerFrame(int width, int style)
{
    innerFrameWidth = width;
    innerFrameStyle = style;
}

void MosaicWnd::SetMargins(int x, int y)
{
    marginX = x;
    marginY = y;
}

void MosaicWnd::SetCaptionGap(int gap) { captionGap = gap; }

void MosaicWnd::SetGaps(int x, int y)
{
    gapX = x;
    gapY = y;
}

void MosaicWnd::SetMarkWidth(int width) { markWidth = width; }
void MosaicWnd::SetCaptionFormat(UINT format) { captionFormat = format; }
void MosaicWnd::SetSelectionEnabled(int flag) { selectionEnabled = flag; }
void MosaicWnd::SetBorderStyle(int style) { borderStyle = style; }
void MosaicWnd::SetDragMode(int mode) { dragMode = mode; }
void MosaicWnd::SetDragOutside(int flag) { dragOutside = flag; }
void MosaicWnd::SetRemoveOnMoveOut(int flag) { removeOnMoveOut = flag; }
void MosaicWnd::SetMultiDragCursor(HCURSOR cursor) { multiDragCursor = cursor; }
void MosaicWnd::SetDragStartCursor(HCURSOR cursor) { dragStartCursor = cursor; }

void MosaicWnd::SetLightColor(COLORREF color)
{
    lightColor = color;
    lightPen.reset(CreatePen(PS_SOLID, 1, color));
}

void MosaicWnd::SetDarkColor(COLORREF color)
{
    darkColor = color;
    darkPen.reset(CreatePen(PS_SOLID, 1, color));
}

void MosaicWnd::SetCellColor(COLORREF color)
{
    cellColor = color;
    cellBrush.reset(CreateSolidBrush(color));
}

void MosaicWnd::SetWindowColor(COLORREF color)
{
    windowColor = color;
    windowBrush.reset(CreateSolidBrush(color));
}

void MosaicWnd::SetFocusColor(COLORREF color)
{
    focusColor = color;
    focusBrush.reset(CreateSolidBrush(color));
}

void MosaicWnd::SetMarkColor(COLORREF color)
{
    markColor = color;
    markBrush.reset(CreateSolidBrush(color));
}

void MosaicWnd::SetCaptionColor(COLORREF color) { textColor = color; }

void MosaicWnd::SetCaptionFont(HFONT font)
{
    captionFont = font;
    MeasureTextHeight();
    Layout();
}

void MosaicWnd::SetProgressReporter(std::function<void(int)> reporter) { progressReporter_ = std::move(reporter); }

void MosaicWnd::SetThumbnailMaker(ThumbnailMaker maker) { thumbnailMaker_ = std::move(maker); }

void MosaicWnd::SetDesktopDragger(DesktopDragger dragger) { desktopDragger_ = std::move(dragger); }

const char* MosaicWnd::GetPath(int index) const
{
    const SlideFile* item = GetItem(index);
    return item != nullptr ? item->fullPath().GetText() : nullptr;
}

SlideFile* MosaicWnd::GetItem(int index) const
{
    if (!displayList || index < 0 || index >= count)
        return nullptr;
    return dynamic_cast<SlideFile*>(displayList->At(index));
}

void MosaicWnd::SetDisplaySize(SlideFile& item) const
{
    const ThumbnailPicture* thumbnail = item.thumbnail();
    if (thumbnail == nullptr || thumbnail->width <= 0 || thumbnail->height <= 0) {
        item.displayCx = item.displayCy = 0;
        return;
    }
    if (pixelRatio == 1.0) {
        const SIZE size = ThumbnailDisplaySize(thumbnail->width, thumbnail->height, boxCx, boxCy);
        item.displayCx = static_cast<std::int16_t>(size.cx);
        item.displayCy = static_cast<std::int16_t>(size.cy);
        item.SetShownPixels(0, 0, 1.0);
        return;
    }
    // On a HiDPI screen the thumbnail is fitted into the box's pixels, so that one made at the
    // stored size times the ratio is shown one pixel per screen pixel; it covers the units its
    // pixels touch.
    const auto pixels = [this](int units) { return static_cast<int>(std::floor(units * pixelRatio + 1e-6)); };
    const SIZE shown = ThumbnailDisplaySize(thumbnail->width, thumbnail->height, pixels(boxCx), pixels(boxCy));
    const auto units = [this](LONG p) { return static_cast<int>(std::ceil(p / pixelRatio - 1e-6)); };
    item.displayCx = static_cast<std::int16_t>(std::min(boxCx, units(shown.cx)));
    item.displayCy = static_cast<std::int16_t>(std::min(boxCy, units(shown.cy)));
    item.SetShownPixels(shown.cx, shown.cy, pixelRatio);
}

SIZE ThumbnailDisplaySize(int w, int h, int boxCx, int boxCy)
{
    if (w <= 0 || h <= 0)
        return SIZE{0, 0};
    const double sx = static_cast<double>(boxCx) / w;
    const double sy = static_cast<double>(boxCy) / h;
    if (sy < sx)
        return SIZE{static_cast<LONG>(w * sy), static_cast<LONG>(boxCy)};
    return SIZE{static_cast<LONG>(boxCx), static_cast<LONG>(h * sx)};
}

OwnedFont CreateCaptionFont()
{
    OwnedDc info(CreateIC("DISPLAY", nullptr, nullptr, nullptr));
    const int height = -(8 * GetDeviceCaps(info, LOGPIXELSY) / 72);
    return OwnedFont(CreateFont(height, 0, 0, 0, FW_NORMAL, 1, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, "Arial"));
}
