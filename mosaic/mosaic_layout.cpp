// The geometry of the grid: cell sizes from the settings, columns and rows from the client
// area, and the scroll range.
#include <algorithm>

#include "mosaic/mosaic_wnd.h"
#include "platform/user/scroll_bar.h"
#include "platform/user/window_metrics.h"

namespace {

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

} // namespace

void MosaicWnd::Layout()
{
    // Cell sizes: picture box, margins and caption, then the rings and bevels around them.
    captionCy = appearance_.showCaptions ? appearance_.textHeight + appearance_.captionGap : 0;
    areaCx = appearance_.boxCx + 2 * appearance_.marginX;
    areaCy = appearance_.boxCy + 2 * appearance_.marginY + captionCy;
    const int frames = appearance_.innerFrameWidth + appearance_.ringWidth + appearance_.outerFrameWidth;
    cellCx = areaCx + 2 * frames;
    cellCy = areaCy + 2 * frames;
    pitchX = std::max(cellCx + appearance_.gapX, 1);
    pitchY = std::max(cellCy + appearance_.gapY, 1);

    // The master list has no holes: its items are slots 0 to the highest. The items a scan
    // in progress has found count too.
    count = contents_.masterList ? contents_.masterList->GetHighest() + 1 + static_cast<int>(contents_.scannedItems.size()) : 0;
    current = std::min(current, count - 1);

    // Columns: the client width counts with the scroll bar's width, so that showing the bar
    // does not change the column count (the last column may lie partly under it).
    const int t = clientCx + GetSystemMetrics(SM_CXVSCROLL) - appearance_.gridLeft - cellCx;
    columns = t < 0 ? 0 : t / pitchX + 1;
    columns = std::min(columns, count);
    rowsTotal = columns != 0 ? CeilDiv(count, columns) : 0;

    // Rows: partly visible rows count.
    const int a = clientCy - 2 * appearance_.gridTop - cellCy;
    visibleRows = a < 0 ? 0 : CeilDiv(a, pitchY) + 1;
    if (rowsTotal < visibleRows) {
        visibleRows = rowsTotal;
        scrollMax = 0;
    } else if (columns == 0) {
        scrollMax = 0;
    } else {
        // One row more when the window does not end at a row boundary, so that the last row
        // scrolls fully into view.
        scrollMax = std::max(0, rowsTotal + (a % pitchY != 0 ? 1 : 0) - visibleRows);
    }

    topRow = std::max(0, std::min(topRow, scrollMax));
    firstVisible = topRow * columns;
    lastVisible = (topRow + visibleRows) * columns - 1;

    // The scroll bar is only set while there is something to scroll.
    // (A bar that shows these values already is not touched: a directory scan lays out once
    // per file.)
    if (scrollMax > 0 && gridWindow != nullptr) {
        int minPos = 0;
        int maxPos = 0;
        if (!GetScrollRange(gridWindow, SB_VERT, &minPos, &maxPos) || minPos != 0 || maxPos != scrollMax)
            SetScrollRange(gridWindow, SB_VERT, 0, scrollMax, TRUE);
        if (GetScrollPos(gridWindow, SB_VERT) != topRow)
            SetScrollPos(gridWindow, SB_VERT, topRow, TRUE);
    }
}

RECT MosaicWnd::CellRect(int index) const
{
    if (columns <= 0 || index < firstVisible || index > lastVisible)
        return RECT{0, 0, 0, 0};
    const int x = appearance_.gridLeft + ((index - firstVisible) % columns) * pitchX;
    const int y = appearance_.gridTop + ((index - firstVisible) / columns) * pitchY;
    return RECT{x, y, x + cellCx, y + cellCy};
}

RECT MosaicWnd::PictureBoxRect(int index) const
{
    const RECT cell = CellRect(index);
    if (cell.right <= cell.left)
        return cell;
    const int inset = appearance_.outerFrameWidth + appearance_.ringWidth + appearance_.innerFrameWidth;
    const int x = cell.left + inset + appearance_.marginX;
    int y = cell.top + inset + appearance_.marginY;
    if (!(appearance_.captionFormat & DT_BOTTOM))
        y += captionCy; // a caption above the box pushes it down
    return RECT{x, y, x + appearance_.boxCx, y + appearance_.boxCy};
}
