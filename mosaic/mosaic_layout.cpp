// The geometry of the grid: cell sizes from the settings, columns and rows from the client
// area, and the scroll range.
#include "mosaic/mosaic_layout.h"

#include <algorithm>

#include "mosaic/mosaic_wnd.h"
#include "platform/user/scroll_bar.h"
#include "platform/user/window_metrics.h"

namespace {

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

} // namespace

void MosaicGeometry::Compute(const MosaicAppearance& look, int itemCount, int scrollBarCx)
{
    // Cell sizes: picture box, margins and caption, then the rings and bevels around them.
    captionCy = look.showCaptions ? look.textHeight + look.captionGap : 0;
    areaCx = look.boxCx + 2 * look.marginX;
    areaCy = look.boxCy + 2 * look.marginY + captionCy;
    const int frames = look.innerFrameWidth + look.ringWidth + look.outerFrameWidth;
    cellCx = areaCx + 2 * frames;
    cellCy = areaCy + 2 * frames;
    pitchX = std::max(cellCx + look.gapX, 1);
    pitchY = std::max(cellCy + look.gapY, 1);
    count = itemCount;

    // Columns: the client width counts with the scroll bar's width, so that showing the bar
    // does not change the column count (the last column may lie partly under it).
    const int t = clientCx + scrollBarCx - look.gridLeft - cellCx;
    columns = t < 0 ? 0 : t / pitchX + 1;
    columns = std::min(columns, count);
    rowsTotal = columns != 0 ? CeilDiv(count, columns) : 0;

    // Rows: partly visible rows count.
    const int a = clientCy - 2 * look.gridTop - cellCy;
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
}

void MosaicWnd::Layout()
{
    // The master list has no holes: its items are slots 0 to the highest. The items a scan
    // in progress has found count too.
    const int items = contents_.masterList
                          ? contents_.masterList->GetHighest() + 1 + static_cast<int>(contents_.scannedItems.size())
                          : 0;
    geometry_.Compute(appearance_, items, GetSystemMetrics(SM_CXVSCROLL));
    current = std::min(current, geometry_.count - 1);

    // The scroll bar is only set while there is something to scroll.
    // (A bar that shows these values already is not touched: a directory scan lays out once
    // per file.)
    if (geometry_.scrollMax > 0 && gridWindow != nullptr) {
        int minPos = 0;
        int maxPos = 0;
        if (!GetScrollRange(gridWindow, SB_VERT, &minPos, &maxPos) || minPos != 0 || maxPos != geometry_.scrollMax)
            SetScrollRange(gridWindow, SB_VERT, 0, geometry_.scrollMax, TRUE);
        if (GetScrollPos(gridWindow, SB_VERT) != geometry_.topRow)
            SetScrollPos(gridWindow, SB_VERT, geometry_.topRow, TRUE);
    }
}

RECT MosaicWnd::CellRect(int index) const
{
    if (geometry_.columns <= 0 || index < geometry_.firstVisible || index > geometry_.lastVisible)
        return RECT{0, 0, 0, 0};
    const int x = appearance_.gridLeft + ((index - geometry_.firstVisible) % geometry_.columns) * geometry_.pitchX;
    const int y = appearance_.gridTop + ((index - geometry_.firstVisible) / geometry_.columns) * geometry_.pitchY;
    return RECT{x, y, x + geometry_.cellCx, y + geometry_.cellCy};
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
        y += geometry_.captionCy; // a caption above the box pushes it down
    return RECT{x, y, x + appearance_.boxCx, y + appearance_.boxCy};
}
