// The messages of the grid window: painting, scrolling, resizing, focus, palettes, the
// mouse and the keys, the loader's timer and the drag messages.
#include <algorithm>

#include "mosaic/mosaic_messages.h"
#include "mosaic/mosaic_wnd.h"
#include "mosaic/slide_file.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/shell/drop_files.h"
#include "platform/user/message_loop.h"
#include "platform/user/scroll_bar.h"
#include "platform/user/window.h"
#include "platform/user/window_paint.h"

// Turns the grid window's messages into calls on the mosaic and into notifications for its owner.
// The handled flag tells the caller whether default handling must still follow. Scrolling and
// resizing update the geometry first and then restart loading at the first visible item. A left
// press hit-tests the point, changes the current item or the marks, notifies, and begins a drag
// that mouse moves track and the release ends.
LRESULT MosaicWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    handled = true;
    switch (message) {
    case WM_CREATE:
        drag_.umWindowFromPoint = RegisterWindowMessage("UM_WINDOWFROMPOINT");
        drag_.umDropThumbnail = RegisterWindowMessage("UM_DROPTHUMBNAIL");
        DragAcceptFiles(gridWindow, TRUE);
        return 0;
    // Returning 1 tells Windows that the background is already erased.
    case WM_ERASEBKGND: EraseBackground(reinterpret_cast<HDC>(wParam)); return 1;
    case WM_PAINT: {
        PaintDc dc(gridWindow);
        PaintCells(dc);
        return 0;
    }
    case WM_VSCROLL:
        // The thumb's position whole: a mosaic may have more than 65535 rows.
        OnVScroll(LOWORD(wParam), ThumbTrackPosition(gridWindow, HIWORD(wParam)));
        return 0;
    case WM_SIZE:
        OnSize(LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
        handled = false; // the default handling follows
        return 0;
    case WM_TIMER:
        if (wParam == kLoaderTimer)
            LoaderTick();
        return 0;
    case WM_QUERYNEWPALETTE: {
        SlideFile* item = GetItem(current);
        ThumbnailPicture* thumbnail = item != nullptr ? item->thumbnail() : nullptr;
        if (thumbnail != nullptr && thumbnail->hasPalette && thumbnail->QueryNewPalette(gridWindow))
            InvalidateRect(gridWindow, nullptr, TRUE);
        return 0;
    }
    case WM_PALETTECHANGED: {
        const auto changer = reinterpret_cast<HWND>(wParam);
        // Realizing a palette sends this message to the window that did it as well; answering its
        // own change could loop without end.
        if (changer != gridWindow)
            if (SlideFile* item = GetItem(current))
                item->PaletteChanged(gridWindow, changer);
        return 0;
    }
    case WM_SETFOCUS: {
        // The object pointer travels whole: its lower and upper 32 bits.
        const auto self = reinterpret_cast<std::uintptr_t>(this);
        NotifyActivate(static_cast<int>(self & 0xFFFFFFFFu), static_cast<int>(self >> 32));
        return 0;
    }
    case WM_CLOSE:
    // WM_CLOSE counts as handled, so the default handling, which would destroy the window, does
    // not follow.
    case WM_DESTROY: Hide(); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(wParam, lParam); return 0;
    case WM_LBUTTONUP: OnLButtonUp(wParam, lParam); return 0;
    case WM_LBUTTONDBLCLK: NotifyAtHit(UM_THUMBDBLCLK, lParam); return 0;
    case WM_RBUTTONDOWN: NotifyAtHit(UM_THUMBRBUTTON, lParam); return 0;
    case WM_RBUTTONDBLCLK: NotifyAtHit(UM_THUMBRDBLCLK, lParam); return 0;
    case WM_MOUSEMOVE: {
        const POINT p = PointFromLParam(lParam);
        TrackDrag(p.x, p.y, wParam);
        Send(WM_MOUSEMOVE, wParam, lParam);
        return 0;
    }
    case WM_KEYDOWN: Send(UM_KEY, wParam, static_cast<LPARAM>(current)); return 0;
    case WM_DROPFILES: OnDropFiles(wParam); return 0;
    default: break;
    }
    // Registered numbers are known only at run time and cannot be case labels. Zero means no
    // registration and must not match, because WM_NULL is also 0.
    if (drag_.umWindowFromPoint != 0 && message == drag_.umWindowFromPoint)
        return OnWindowFromPoint(lParam);
    if (drag_.umDropThumbnail != 0 && message == drag_.umDropThumbnail)
        return OnDropThumbnail(lParam);
    handled = false;
    return 0;
}

void MosaicWnd::NotifyActivate(int a, int b)
{
    // The casts to unsigned stop sign extension: a negative a would otherwise fill the upper half
    // with ones and spoil b.
    const std::uint64_t value = static_cast<std::uint32_t>(a) |
                                (static_cast<std::uint64_t>(static_cast<std::uint32_t>(b)) << 32);
    Send(UM_ACTIVATEMOSAIC, 0, static_cast<LPARAM>(value));
}

// Turns the scroll code into a row difference d. Codes not listed, such as the end of scrolling,
// leave d at 0 and change nothing.
void MosaicWnd::OnVScroll(WORD code, int thumbPosition)
{
    int d = 0;
    switch (code) {
    case SB_LINEUP: d = -1; break;
    case SB_LINEDOWN: d = 1; break;
    case SB_PAGEUP: d = -geometry_.visibleRows; break;
    case SB_PAGEDOWN: d = geometry_.visibleRows; break;
    case SB_THUMBTRACK: d = thumbPosition - geometry_.topRow; break;
    default: break;
    }
    // Keeps topRow between 0 and scrollMax: from row 5, a page up of six rows becomes -5. The
    // inner max keeps the upper bound from falling below the lower one, which std::clamp does not
    // allow.
    d = std::clamp(d, -geometry_.topRow, std::max(geometry_.scrollMax - geometry_.topRow, -geometry_.topRow));
    if (d == 0)
        return;
    geometry_.topRow += d;
    // The range must be right before the pixels move, as the uncovered rows are painted from it.
    // Row 3 with four columns and five visible rows gives items 12 to 31, which may run past the
    // last item.
    geometry_.firstVisible = geometry_.topRow * geometry_.columns;
    geometry_.lastVisible = geometry_.columns * (geometry_.topRow + geometry_.visibleRows) - 1;
    StartLoading(geometry_.firstVisible);

    // Move the grid's pixels; the rows that come into view are painted.
    const RECT area{appearance_.gridLeft, appearance_.gridTop, geometry_.clientCx,
                    geometry_.clientCy - appearance_.gridTop + 1};
    // Scrolling down by d rows moves the pixels up, hence the minus sign: d 2 with pitchY 100
    // moves them by -200.
    ScrollWindow(gridWindow, 0, -d * geometry_.pitchY, &area, nullptr);
    // Below the moved area lies part of the last row: paint it anew too.
    const RECT belowArea{0, area.bottom, geometry_.clientCx, geometry_.clientCy};
    if (belowArea.bottom > belowArea.top)
        InvalidateRect(gridWindow, &belowArea, TRUE);
    {
        // The one-pixel frame around the client area, and the border on it.
        WindowDc dc(gridWindow);
        // The moved area reaches the right edge of the client area, so the scroll shifts border
        // pixels too.
        const RECT client{0, 0, geometry_.clientCx, geometry_.clientCy};
        FrameRect(dc, &client, appearance_.windowBrush);
        if (appearance_.borderStyle == kBevelSunken || appearance_.borderStyle == kBevelRaised)
            DrawBevel(dc, 0, 0, geometry_.clientCx, geometry_.clientCy, 1, appearance_.borderStyle,
                      appearance_.lightPen, appearance_.darkPen);
    }
    // Windows does not move the scroll box by itself after a scroll message.
    SetScrollPos(gridWindow, SB_VERT, geometry_.topRow, TRUE);
}

void MosaicWnd::OnSize(int cx, int cy)
{
    geometry_.clientCx = cx;
    geometry_.clientCy = cy;
    Layout();
    // The cache holds eight screens of items: five columns and three visible rows give 120.
    SetCacheSize(8 * geometry_.columns * geometry_.visibleRows);
    StartLoading(geometry_.firstVisible);
}

// A point that hits no item sends nothing. The position is passed on as received.
void MosaicWnd::NotifyAtHit(UINT message, LPARAM position)
{
    const POINT p = PointFromLParam(position);
    const MosaicHit hit = HitTest(p.x, p.y);
    if (hit.index >= 0)
        Send(message, static_cast<WPARAM>(hit.index), position);
}

void MosaicWnd::OnLButtonDown(WPARAM keyState, LPARAM position)
{
    const POINT p = PointFromLParam(position);
    drag_.multiDragMoved = 0; // forget an earlier multi-item drag
    // Taking the focus sends WM_SETFOCUS at once, so the activation notice goes out before any
    // click notice.
    SetFocus(gridWindow);
    const MosaicHit hit = HitTest(p.x, p.y);
    if (hit.index >= 0) {
        const int i = hit.index;
        if (appearance_.selectionEnabled) {
            const int old = current;
            // The key state must match exactly: with Shift and Control together, or another button
            // down, the press counts as a plain click.
            if (keyState == (MK_LBUTTON | MK_SHIFT)) {
                MarkRange(old, i);
            } else if (keyState == (MK_LBUTTON | MK_CONTROL)) {
                SlideFile* item = GetItem(i);
                if (item != nullptr && item->marked) {
                    UnmarkItem(i);
                } else {
                    // The current item joins the marks too, so the first Control click yields a
                    // set of both items.
                    if (SlideFile* cur = GetItem(current); cur != nullptr && !cur->marked)
                        MarkItem(current);
                    MarkItem(i);
                }
            } else {
                SetCurrent(i);
            }
            // Only a plain click moves current, so repeated Shift clicks keep extending from the
            // same item.
            if (current != old) {
                RepaintFocus(old);
                NotifyFocus(old, current);
            }
        }
        Send(UM_THUMBCLICKED, static_cast<WPARAM>(i), position);
    } else {
        ClearMarks();
    }
    BeginDrag(p.x, p.y, keyState == (MK_LBUTTON | MK_SHIFT));
}

void MosaicWnd::OnLButtonUp(WPARAM keyState, LPARAM position)
{
    const POINT p = PointFromLParam(position);
    EndDrag(p.x, p.y, keyState == MK_SHIFT);
    // On release the key state no longer contains MK_LBUTTON, so it is compared with the bare
    // keys. A plain release clears the marks unless multiDragMoved is set, which is read after
    // EndDrag.
    if (keyState != MK_CONTROL && keyState != MK_SHIFT && !drag_.multiDragMoved)
        ClearMarks();
}
