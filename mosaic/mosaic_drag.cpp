// Dragging thumbnails: inside the grid the thumbnail is drawn at the pointer, outside it in
// the "MosaicDrag" pop-up; a drop on a cell moves or swaps the item, a drop elsewhere hands
// its file (or the files of all marked items) to the window there as WM_DROPFILES, and a
// drag that leaves every window of the program goes on as a drag of files to the desktop.
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/marray.h"
#include "mosaic/drag_regions.h"
#include "mosaic/mosaic_messages.h"
#include "mosaic/mosaic_wnd.h"
#include "mosaic/slide_file.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_owners.h"
#include "platform/gdi/gdi_region.h"
#include "platform/shell/drag_out.h"
#include "platform/shell/drop_files.h"
#include "platform/user/input.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/user/message_loop.h"
#include "platform/user/scroll_bar.h"
#include "platform/user/window.h"
#include "platform/user/window_paint.h"

namespace {

// Edge scrolling starts this close to the top or bottom of the grid.
constexpr int kScrollMargin = 5;

// The rectangle of a thumbnail of the item's display size with its corner at (x, y).
RECT ImageRect(const SlideFile& item, int x, int y) { return RECT{x, y, x + item.displayCx, y + item.displayCy}; }

} // namespace

// Start: on the left button going down.
void MosaicWnd::BeginDrag(int x, int y, bool moveDrag)
{
    // 1. No drag yet.
    drag_.blankIndex = drag_.dropTarget = drag_.dragSource = -1;
    if (drag_.dragMode == kDragOff)
        return;
    // 2. The item under the pointer is the source.
    const MosaicHit hit = HitTest(x, y);
    drag_.dragSource = hit.index;
    if (drag_.dragSource < 0)
        return;
    // 3. Tell the notify window.
    Send(UM_DRAGSTART, static_cast<WPARAM>(drag_.dragSource), MakePointLParam(x, y));
    SetCursor(drag_.dragStartCursor);
    // 4. A move-drag leaves its cell empty while it runs; the thumbnail keeps its place
    // under the pointer.
    drag_.blankIndex = moveDrag ? drag_.dragSource : -1;
    SetCapture(gridWindow);
    drag_.sourceX = hit.corner.x;
    drag_.sourceY = hit.corner.y;
    drag_.lastX = x;
    drag_.lastY = y;
    drag_.grabX = x - drag_.sourceX;
    drag_.grabY = y - drag_.sourceY;
    drag_.dragItem = GetItem(drag_.dragSource);
    drag_.popupShown = 0;
    drag_.imageInWindow = 0;
}

// Repaints the part of the old image rectangle that the new one does not cover, so that the
// normal painting restores what lay under the thumbnail.
void MosaicWnd::RepaintUncovered(const RECT& oldRect, const RECT& newRect)
{
    const OwnedRegion oldRegion(CreateRectRgnIndirect(&oldRect));
    const OwnedRegion newRegion(CreateRectRgnIndirect(&newRect));
    const OwnedRegion both(CreateRectRgn(0, 0, 0, 0));
    const OwnedRegion uncovered(CreateRectRgn(0, 0, 0, 0));
    if (CombineDragRegions(both, oldRegion, newRegion, RGN_AND) == ERROR ||
        CombineDragRegions(uncovered, oldRegion, both, RGN_XOR) == ERROR) {
        MessageBox(nullptr, "CombineRgn(...) Error !!", "", MB_OK | MB_ICONERROR);
        return;
    }
    InvalidateRgn(gridWindow, uncovered, TRUE);
    UpdateWindow(gridWindow);
}

// "Hides" the pop-up: it stays shown, empty, at (0, 0) with no size.
void MosaicWnd::HideDragPopup()
{
    if (drag_.dragWindow == nullptr)
        return;
    MoveWindow(drag_.dragWindow, 0, 0, 0, 0, TRUE);
    UpdateWindow(drag_.dragWindow);
    UpdateWindow(parentWindow);
}

// Puts the thumbnail back into its source cell. The grid may have scrolled since the drag
// began, so the cell is looked up where it is now; a source scrolled out of view gets
// nothing drawn, and the place of the thumbnail is just repainted.
void MosaicWnd::PutBack()
{
    drag_.blankIndex = -1;
    if (drag_.popupShown) {
        HideDragPopup();
        drag_.popupShown = 0;
    }
    if (drag_.dragItem == nullptr)
        return;
    const RECT last = ImageRect(*drag_.dragItem, drag_.lastX - drag_.grabX, drag_.lastY - drag_.grabY);
    const bool sourceVisible = drag_.dragSource >= geometry_.firstVisible && drag_.dragSource <= geometry_.lastVisible;
    if (!sourceVisible) {
        RepaintUncovered(last, RECT{});
        return;
    }
    const RECT box = PictureBoxRect(drag_.dragSource);
    const RECT source = ImageRect(*drag_.dragItem, box.left, box.top);
    RepaintUncovered(last, source);
    WindowDc dc(gridWindow);
    drag_.dragItem->Draw(dc, box.left, box.top);
}

// The full paths a drop hands over: every marked item in display order when several are
// marked, else the dragged item.
std::vector<std::string> MosaicWnd::DraggedPaths() const
{
    std::vector<std::string> paths;
    if (markedCount > 1) {
        for (int i = 0; i < geometry_.count; ++i)
            if (const SlideFile* item = GetItem(i); item != nullptr && item->marked)
                paths.emplace_back(item->fullPath().View());
    } else if (drag_.dragItem != nullptr) {
        paths.emplace_back(drag_.dragItem->fullPath().View());
    }
    return paths;
}

// True while the screen point lies over a window of the program other than the drag pop-up.
bool MosaicWnd::OverProgramWindow(POINT screen) const
{
    const bool popupVisible = drag_.dragWindow != nullptr && IsWindowVisible(drag_.dragWindow);
    if (popupVisible)
        ShowWindow(drag_.dragWindow, SW_HIDE);
    const HWND under = WindowFromPoint(screen);
    if (popupVisible)
        ShowWindow(drag_.dragWindow, SW_SHOWNA);
    return under != nullptr;
}

// The pointer left every window of the program with the button held: the drag goes on as a
// drag of the files to the desktop. False when the platform cannot drag (the drag then goes
// on as before); true when the desktop drag ran and the mosaic's drag is over.
bool MosaicWnd::HandToDesktop(int x, int y)
{
    POINT screen{x, y};
    ClientToScreen(gridWindow, &screen);
    if (OverProgramWindow(screen) || drag_.dragItem == nullptr)
        return false;
    const std::vector<std::string> paths = DraggedPaths();
    // The desktop's drag carries the files from here on; the pop-up would stay frozen where
    // the pointer left the program, so it goes (the next move inside shows it again).
    if (drag_.popupShown) {
        HideDragPopup();
        drag_.popupShown = 0;
    }
    const DesktopDrag result = drag_.desktopDragger ? drag_.desktopDragger(gridWindow, paths)
                                                    : DragFilesToDesktop(gridWindow, paths);
    if (result == DesktopDrag::Unavailable)
        return false;
    // The button is up now: end the drag as a drop outside that has already been handed over.
    POINT at{};
    GetCursorPos(&at);
    ScreenToClient(gridWindow, &at);
    const bool shift = GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) >= 0;
    FinishOutside(at.x, at.y, shift, false);
    return true;
}

// Tracking: on every mouse move while a drag is prepared.
void MosaicWnd::TrackDrag(int x, int y, WPARAM keyState)
{
    const bool buttonHeld = keyState == MK_LBUTTON || keyState == (MK_LBUTTON | MK_SHIFT);
    if (drag_.trackingDesktopDrag)
        return;
    // Several marked items: the thumbnail stays, the cursor says what is dragged.
    if (markedCount >= 2) {
        drag_.multiDragMoved = 1;
        if (buttonHeld)
            SetCursor(drag_.multiDragCursor);
        if (drag_.InProgress() && buttonHeld) {
            drag_.trackingDesktopDrag = true;
            HandToDesktop(x, y);
            drag_.trackingDesktopDrag = false;
        }
        return;
    }
    if (!drag_.InProgress())
        return;
    if (buttonHeld) {
        drag_.trackingDesktopDrag = true;
        const bool handed = HandToDesktop(x, y);
        drag_.trackingDesktopDrag = false;
        if (handed)
            return;
    }

    const RECT image = ImageRect(*drag_.dragItem, x - drag_.grabX, y - drag_.grabY);
    const RECT previous = ImageRect(*drag_.dragItem, drag_.lastX - drag_.grabX, drag_.lastY - drag_.grabY);
    const bool outside = drag_.dragOutside && (image.right >= geometry_.clientCx ||
                                               image.bottom >= geometry_.clientCy || image.left < 0 || image.top < 0);
    if (outside) {
        // The thumbnail goes into the pop-up, which floats above every window.
        if (drag_.imageInWindow) {
            RepaintUncovered(previous, RECT{});
            drag_.imageInWindow = 0;
        }
        drag_.popupShown = 1;
        POINT corner{image.left, image.top};
        ClientToScreen(gridWindow, &corner);
        MoveWindow(drag_.dragWindow, corner.x, corner.y, drag_.dragItem->displayCx, drag_.dragItem->displayCy, TRUE);
        ShowWindow(drag_.dragWindow, SW_SHOWNA);
        InvalidateRect(drag_.dragWindow, nullptr, FALSE);
        UpdateWindow(drag_.dragWindow);
        UpdateWindow(parentWindow);
        drag_.lastX = x;
        drag_.lastY = y;
        return;
    }

    // Inside: the pop-up empties, or the part of the thumbnail it left is repainted.
    if (drag_.popupShown) {
        HideDragPopup();
        drag_.popupShown = 0;
    } else {
        RepaintUncovered(previous, image);
    }
    if (y < kScrollMargin || y > geometry_.clientCy - kScrollMargin) {
        // Near the top or bottom edge the grid scrolls one row per mouse message.
        InvalidateRect(gridWindow, &image, TRUE);
        UpdateWindow(gridWindow);
        SendMessage(gridWindow, WM_VSCROLL, y < kScrollMargin ? SB_LINEUP : SB_LINEDOWN, 0);
    }
    {
        WindowDc dc(gridWindow);
        drag_.dragItem->Draw(dc, image.left, image.top);
    }
    drag_.imageInWindow = 1;
    drag_.lastX = x;
    drag_.lastY = y;
}

// Moves the item at display position source to target (the items between close up towards
// source), or exchanges the two; the master list stays as it is.
void MosaicWnd::ReorderDisplay(int source, int target, bool swap)
{
    std::vector<MObject*> order;
    for (int i = 0; i <= contents_.displayList->GetHighest(); ++i)
        if (MObject* object = contents_.displayList->At(i))
            order.push_back(object);
    if (source < 0 || target < 0 || source >= static_cast<int>(order.size()) ||
        target >= static_cast<int>(order.size()))
        return;
    if (swap)
        std::swap(order[source], order[target]);
    else if (source < target)
        std::rotate(order.begin() + source, order.begin() + source + 1, order.begin() + target + 1);
    else
        std::rotate(order.begin() + target, order.begin() + source, order.begin() + source + 1);
    MArray rebuilt(0, MCollection::kBorrow);
    for (MObject* object : order)
        rebuilt.Add(object);
    // The display and index lists follow the new order in step.
    RebuildDisplay(rebuilt);
}

void MosaicWnd::DropOnCell(int x, int y)
{
    const int source = drag_.dragSource;
    const int target = drag_.dropTarget;
    if (contents_.sortMode != 0 || target == source) {
        // 1. Nothing moves in a sorted mosaic or on the item's own cell.
        PutBack();
    } else {
        drag_.blankIndex = -1;
        if (drag_.popupShown) {
            HideDragPopup();
            drag_.popupShown = 0;
        }
        const int oldCurrent = current;
        ReorderDisplay(source, target, drag_.dragMode == kDragSwap);
        if (drag_.dragMode == kDragMove) {
            // 2. The current index follows the items.
            if (current == source)
                current = target;
            else if (source < target && current > source && current < target)
                --current;
            else if (target < source && current > target && current < source)
                ++current;
        } else {
            // 3. A swap exchanges just the two items; the current one keeps its item.
            if (current == source)
                current = target;
            else if (current == target)
                current = source;
        }
        RepaintFocus(oldCurrent);
        {
            WindowDc dc(gridWindow);
            const RECT box = PictureBoxRect(target);
            drag_.dragItem->Draw(dc, box.left, box.top);
        }
        if (drag_.dragMode == kDragMove) {
            for (int i = std::min(source, target); i <= std::max(source, target); ++i) {
                const RECT cell = CellRect(i);
                InvalidateRect(gridWindow, &cell, FALSE);
            }
        } else {
            const RECT cell = CellRect(source);
            InvalidateRect(gridWindow, &cell, FALSE);
        }
        UpdateWindow(gridWindow);
    }
    // 4. Tell the notify window (also when nothing moved).
    Send(UM_DRAGDROPPED, 0, PackIndexPair(source, target));
    Send(UM_DROPPOSITION, static_cast<WPARAM>(target), MakePointLParam(x, y));
}

// A drop outside every cell: the thumbnail goes back, its files go to the window under the
// point (unless handOver is false: the desktop drag took them), and a Shift-drag removes the
// items from this mosaic (never their files).
void MosaicWnd::FinishOutside(int x, int y, bool removeAllowed, bool handOver)
{
    // 1. Put the thumbnail back.
    PutBack();
    // 2. Hand over the files.
    if (handOver) {
        POINT screen{x, y};
        ClientToScreen(gridWindow, &screen);
        const HWND target = WindowFromPoint(screen);
        if (target != nullptr && target != gridWindow) {
            const std::vector<std::string> paths = DraggedPaths();
            HDROP drop = HandOverDropFiles(MakeDropFilesBlock(screen, paths));
            if (drop != nullptr && !PostMessage(target, WM_DROPFILES, DropWParam(drop), 0))
                DragFinish(drop);
        }
    }
    // The drag is over before anything leaves the mosaic.
    const int source = drag_.dragSource;
    EndDragState();
    // 3. Shift held at the release: the items leave this mosaic. The source is gone already
    // when the loader removed it while the files were on their way.
    if (removeAllowed && drag_.removeOnMoveOut) {
        SetDeleteFiles(0);
        if (markedCount <= 1) {
            if (source < 0)
                return;
            HideDragPopup();
            const int old = current;
            if (source < current || current == geometry_.count - 1)
                current = std::max(current - 1, 0);
            RepaintFocus(old);
            RemoveEntry(source);
            Refresh(); // repaints the cell that held the last item and sets the scroll bar
        } else if (RemoveMarked()) {
            Refresh();
        }
    }
}

void MosaicWnd::EndDragState()
{
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    ReleaseCapture();
    drag_.dragItem = nullptr;
    drag_.dragSource = -1;
    drag_.blankIndex = -1;
    drag_.popupShown = 0;
    drag_.imageInWindow = 0;
}

void MosaicWnd::ForgetDragPosition(int position, const SlideFile* item)
{
    if (drag_.dragItem != nullptr && (drag_.dragItem == item || drag_.dragSource == position)) {
        AbandonDrag();
        return;
    }
    // An index behind the removed position moves up with its item; one on it is gone.
    const auto follow = [position](int& index) {
        if (index > position)
            --index;
        else if (index == position)
            index = -1;
    };
    follow(drag_.dragSource);
    follow(drag_.blankIndex);
    follow(drag_.dropTarget);
    follow(drag_.umDropTarget);
}

// The dragged item leaves the mosaic while the button is held (the loader found it
// unreadable): the pop-up empties, the thumbnail's place in the grid is repainted, and the
// capture goes, so that the release finds no drag.
void MosaicWnd::AbandonDrag()
{
    if (drag_.popupShown)
        HideDragPopup();
    if (drag_.imageInWindow && drag_.dragItem != nullptr && gridWindow != nullptr) {
        const RECT last = ImageRect(*drag_.dragItem, drag_.lastX - drag_.grabX, drag_.lastY - drag_.grabY);
        InvalidateRect(gridWindow, &last, TRUE);
    }
    drag_.dropTarget = -1;
    EndDragState();
}

// Drop: on the left button going up.
void MosaicWnd::EndDrag(int x, int y, bool removeAllowed)
{
    if (!drag_.InProgress())
        return;
    drag_.dropTarget = HitTest(x, y).index;
    if (drag_.dropTarget >= 0) {
        DropOnCell(x, y);
        EndDragState();
    } else {
        FinishOutside(x, y, removeAllowed, true);
    }
}
