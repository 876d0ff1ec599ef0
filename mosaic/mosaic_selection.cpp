// The current item, the marks and the hit test of the grid.
#include <algorithm>

#include "mosaic/mosaic_wnd.h"
#include "mosaic/slide_file.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/user/window.h"
#include "platform/user/window_paint.h"

// Keeps the current item, the marks and their count, and finds the item under a point. Setting the
// current item draws no focus ring itself: it returns the previous index, which the caller hands
// to RepaintFocus to move the ring. Single marks invalidate just their ring, while range and clear
// operations rewrite the marks and refresh the whole grid. Visibility is judged by firstVisible
// and lastVisible, so these must match topRow before a repaint.
int MosaicWnd::SetCurrent(int index)
{
    const int previous = current;
    if (index < 0 || index >= geometry_.count)
        return previous;
    current = index;
    if (index < geometry_.firstVisible || index > geometry_.lastVisible) {
        // Its row becomes the top row.
        geometry_.topRow = geometry_.columns > 0 ? index / geometry_.columns : 0;
        Refresh();
        StartLoading(geometry_.firstVisible);
    }
    return previous;
}

// Draws straight into the window instead of waiting for WM_PAINT. Call it after SetCurrent, since
// the new ring is taken from current.
void MosaicWnd::RepaintFocus(int oldIndex)
{
    if (gridWindow == nullptr)
        return;
    WindowDc dc(gridWindow);
    if (appearance_.selectionEnabled && current >= geometry_.firstVisible && current <= geometry_.lastVisible &&
        GetItem(current) != nullptr)
        DrawFocusRing(dc, current);
    // Without the test against current, an unchanged index would have its fresh focus ring erased
    // again.
    if (oldIndex != current && oldIndex >= geometry_.firstVisible && oldIndex <= geometry_.lastVisible) {
        if (SlideFile* item = GetItem(oldIndex)) {
            if (item->marked) {
                DrawRing(dc, oldIndex, appearance_.markWidth, appearance_.markBrush);
            } else {
                // A focus ring wider than the cell ring leaves pixels of the inner bevel:
                // the whole cell is painted again then.
                DrawRing(dc, oldIndex, appearance_.ringWidth, appearance_.cellBrush);
                // With markWidth 4 and ringWidth 2, the erase above covers two of the four ring
                // pixels on each side.
                if (appearance_.markWidth > appearance_.ringWidth) {
                    const RECT cell = CellRect(oldIndex);
                    InvalidateRect(gridWindow, &cell, FALSE);
                }
            }
        }
    }
}

// An item below the view is scrolled to, one above it is ignored, and a visible one is painted at
// once through UpdateWindow.
void MosaicWnd::RepaintCell(int index)
{
    if (gridWindow == nullptr || index < 0 || index >= geometry_.count)
        return;
    if (index > geometry_.lastVisible) {
        // Below the visible part: its row becomes the top row.
        geometry_.topRow = geometry_.columns > 0 ? index / geometry_.columns : 0;
        Refresh();
        return;
    }
    if (index < geometry_.firstVisible)
        return;
    const RECT cell = CellRect(index);
    InvalidateRect(gridWindow, &cell, TRUE);
    UpdateWindow(gridWindow);
}

MosaicHit MosaicWnd::HitTest(int x, int y) const
{
    MosaicHit hit;
    if (geometry_.columns <= 0 || geometry_.count <= 0)
        return hit;
    const int inset = appearance_.outerFrameWidth + appearance_.ringWidth + appearance_.innerFrameWidth;
    const int px0 = appearance_.gridLeft + inset + appearance_.marginX;
    const int py0 = appearance_.gridTop + inset + appearance_.marginY +
                    (appearance_.captionFormat & DT_BOTTOM ? 0 : geometry_.captionCy);
    // With py0 20, pitchY 100 and three visible rows, the tops are 20, 120 and 220; 320 is not
    // below 300, so the loop ends.
    for (int r = 0; py0 + r * geometry_.pitchY < geometry_.visibleRows * geometry_.pitchY; ++r) {
        const int top = py0 + r * geometry_.pitchY;
        const int bottom = std::min(top + geometry_.cellCy, geometry_.clientCy);
        if (y < top || y >= bottom)
            continue;
        for (int c = 0; px0 + c * geometry_.pitchX < geometry_.columns * geometry_.pitchX; ++c) {
            const int left = px0 + c * geometry_.pitchX;
            const int right = std::min(left + geometry_.cellCx, geometry_.clientCx);
            if (x < left || x >= right)
                continue;
            // With firstVisible 8 and four columns, row 1 and column 2 give index 14. If count is
            // 13, that slot is empty and item 12 is hit.
            const int index = geometry_.firstVisible + r * geometry_.columns + c;
            if (index >= geometry_.count) {
                // An empty slot after the last item hits the last item.
                hit.index = geometry_.count - 1;
                const RECT box = PictureBoxRect(geometry_.count - 1);
                hit.corner = POINT{box.left, box.top};
            } else {
                hit.index = index;
                hit.corner = POINT{left, top};
            }
            return hit;
        }
    }
    return hit;
}

void MosaicWnd::InvalidateRing(int index)
{
    if (gridWindow == nullptr || index < geometry_.firstVisible || index > geometry_.lastVisible)
        return;
    const RECT cell = CellRect(index);
    const int o = appearance_.outerFrameWidth;
    // The strips take the mark's width, not the cell ring's, so unmarking also repaints what a
    // wider mark covered. The picture inside them stays valid.
    const int w = appearance_.markWidth;
    const RECT ring{cell.left + o, cell.top + o, cell.right - o, cell.bottom - o};
    const RECT strips[] = {{ring.left, ring.top, ring.right, ring.top + w},
                           {ring.left, ring.bottom - w, ring.right, ring.bottom},
                           {ring.left, ring.top, ring.left + w, ring.bottom},
                           {ring.right - w, ring.top, ring.right, ring.bottom}};
    for (const RECT& strip : strips)
        InvalidateRect(gridWindow, &strip, TRUE);
}

void MosaicWnd::MarkItem(int index)
{
    SlideFile* item = GetItem(index);
    // An item already marked must not be counted twice, or markedCount would drift from the flags.
    if (item == nullptr || item->marked)
        return;
    item->marked = 1;
    ++markedCount;
    InvalidateRing(index);
}

void MosaicWnd::UnmarkItem(int index)
{
    SlideFile* item = GetItem(index);
    if (item == nullptr || !item->marked)
        return;
    item->marked = 0;
    --markedCount;
    InvalidateRing(index);
}

// Marks both ends and all between, in either order, and drops the marks outside. For 7 and 3,
// items 3 to 7 are marked and markedCount becomes 5.
void MosaicWnd::MarkRange(int a, int b)
{
    const int low = std::min(a, b);
    const int high = std::max(a, b);
    markedCount = 0;
    for (int i = 0; i < geometry_.count; ++i) {
        SlideFile* item = GetItem(i);
        if (item == nullptr)
            continue;
        item->marked = i >= low && i <= high ? 1 : 0;
        markedCount += item->marked;
    }
    Refresh();
}

void MosaicWnd::ClearMarks()
{
    bool changed = false;
    markedCount = 0;
    for (int i = 0; i < geometry_.count; ++i) {
        SlideFile* item = GetItem(i);
        if (item == nullptr || !item->marked)
            continue;
        // The current item keeps a mark it already has, so the count ends at 0 or 1.
        if (i == current) {
            markedCount = 1;
            continue;
        }
        item->marked = 0;
        changed = true;
    }
    if (changed)
        Refresh();
}
