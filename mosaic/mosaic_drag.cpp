// The drag hooks of the grid window. Dragging thumbnails is not built yet: a press prepares
// nothing, a release ends nothing, and dropped files are released unread.
#include "mosaic/mosaic_wnd.h"
#include "platform/shell/drop_files.h"

void MosaicWnd::BeginDrag(int, int, bool)
{
    blankIndex = dropTarget = dragSource = -1;
}

void MosaicWnd::TrackDrag(int, int, WPARAM) {}

void MosaicWnd::EndDrag(int, int, bool)
{
    dragItem = nullptr;
}

void MosaicWnd::OnDropFiles(WPARAM drop)
{
    DragFinish(DropFromWParam(drop));
}

LRESULT MosaicWnd::OnWindowFromPoint(LPARAM) { return 0; }

LRESULT MosaicWnd::OnDropThumbnail(LPARAM) { return 0; }
