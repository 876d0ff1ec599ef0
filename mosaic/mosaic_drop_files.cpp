// Files dropped on a mosaic (from the file manager or from another mosaic of the program)
// are inserted at the cell they were dropped on; and the two registered messages through
// which another mosaic could hand over a thumbnail.
#include <memory>
#include <string>

#include "mosaic/mosaic_wnd.h"
#include "mosaic/slide_file.h"
#include "platform/shell/drop_files.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/user/window.h"

namespace {

// More files than this in one drop are refused.
constexpr UINT kMostDroppedFiles = 100;

} // namespace

void MosaicWnd::OnDropFiles(WPARAM wParam)
{
    HDROP drop = DropFromWParam(wParam);
    // 1. At most 100 files.
    const UINT n = DragQueryFile(drop, kDragQueryCount, nullptr, 0);
    if (n > kMostDroppedFiles) {
        MessageBox(gridWindow, "At most 100 Files can be dropped.\nYou've selected more than 100 Files.", "Vellumi",
                   MB_OK);
        DragFinish(drop);
        return;
    }
    // 2. The files land at the cell under the drop point, or after the last item. Blocks
    // carry screen coordinates, those of the file manager as well as the program's own.
    POINT at{};
    DragQueryPoint(drop, &at);
    ScreenToClient(gridWindow, &at);
    const MosaicHit hit = HitTest(at.x, at.y);
    const int first = hit.index >= 0 ? hit.index : geometry_.count;
    // 3. Each file at its full length; a directory adds nothing. The next file goes after
    // the ones already added.
    int position = first;
    for (UINT i = 0; i < n; ++i) {
        const std::string path = DragQueryFile(drop, i);
        const int before = geometry_.count;
        LoadFiles(path, position, i == 0, i + 1 == n);
        position += geometry_.count - before;
    }
    // 4. Show them.
    Refresh();
    SetCurrent(first);
    StartLoading(geometry_.firstVisible);
    // 5. The block is released in every case.
    DragFinish(drop);
}

LRESULT MosaicWnd::OnWindowFromPoint(LPARAM point)
{
    if (drag_.dragMode == kDragOff)
        return 0;
    const POINT p = PointFromLParam(point);
    drag_.umDropTarget = HitTest(p.x, p.y).index;
    return 1;
}

LRESULT MosaicWnd::OnDropThumbnail(LPARAM itemPointer)
{
    const auto* item = reinterpret_cast<const SlideFile*>(itemPointer);
    if (item == nullptr || drag_.dragMode == kDragOff)
        return 0;
    const auto clone = std::make_unique<SlideFile>(*item);
    const int before = geometry_.count;
    const int position = drag_.umDropTarget >= 0 ? drag_.umDropTarget : geometry_.count;
    LoadFiles(clone->fullPath().View(), position, 1, 1);
    if (geometry_.count == before)
        return 0;
    if (drag_.umDropTarget >= 0) {
        StartLoading(drag_.umDropTarget);
        return 0;
    }
    RepaintCell(geometry_.count - 1);
    return 1;
}
