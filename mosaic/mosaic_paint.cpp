// Painting of the grid: the background with its border, and every visible cell from the
// outside in (outer bevel, focus or mark ring, inner bevel, margin, picture, caption).
#include "mosaic/mosaic_wnd.h"
#include "mosaic/slide_file.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/gdi/gdi_text.h"
#include "platform/user/window.h"
#include "platform/user/window_paint.h"

namespace {

// The dots on the current item's ring.
constexpr COLORREF kFocusDotColor = RGB(0, 0, 0);

} // namespace

// The frames nest inward, one pixel each, so the bevel stays within cx by cy. A style other than
// sunken or raised draws nothing.
void DrawBevel(HDC dc, int x, int y, int cx, int cy, int width, int style, HPEN light, HPEN dark)
{
    if (style != kBevelSunken && style != kBevelRaised)
        return;
    const HPEN first = style == kBevelRaised ? light : dark;
    const HPEN second = style == kBevelRaised ? dark : light;
    const SelectedObject keep(dc, first);
    // A box too small for the width ends the loop early: at 5 by 5 with width 4, k runs from 0 to
    // 2, since 2 * 3 is not below 5.
    for (int k = 0; k < width && 2 * k < cx && 2 * k < cy; ++k) {
        const int left = x + k;
        const int top = y + k;
        const int right = x + cx - 1 - k;
        const int bottom = y + cy - 1 - k;
        // From the lower left corner up the left edge and along the top edge.
        SelectObject(dc, first);
        MoveTo(dc, left, bottom);
        LineTo(dc, left, top);
        LineTo(dc, right, top);
        // From the upper right corner down the right edge and back along the bottom edge.
        SelectObject(dc, second);
        // LineTo leaves out its end pixel, so this start point paints the upper right corner that
        // the first pen stopped short of.
        MoveTo(dc, right, top);
        LineTo(dc, right, bottom);
        LineTo(dc, left, bottom);
    }
}

// The top and bottom strips take the corners and the side strips only the height between them. At
// 10 by 8 with wx 2 and wy 1, each side strip is 2 by 6.
void FillRing(HDC dc, int x, int y, int cx, int cy, int wx, int wy, HBRUSH brush)
{
    if (wx <= 0 && wy <= 0)
        return;
    const RECT top{x, y, x + cx, y + wy};
    const RECT bottom{x, y + cy - wy, x + cx, y + cy};
    const RECT left{x, y + wy, x + wx, y + cy - wy};
    const RECT right{x + cx - wx, y + wy, x + cx, y + cy - wy};
    for (const RECT& r : {top, bottom, left, right})
        if (r.right > r.left && r.bottom > r.top)
            FillRect(dc, &r, brush);
}

void MosaicWnd::EraseBackground(HDC dc)
{
    RECT client;
    GetClientRect(gridWindow, &client);
    FillRect(dc, &client, appearance_.windowBrush);
    if (appearance_.borderStyle == kBevelSunken || appearance_.borderStyle == kBevelRaised)
        DrawBevel(dc, 0, 0, client.right, client.bottom, 1, appearance_.borderStyle, appearance_.lightPen,
                  appearance_.darkPen);
}

void MosaicWnd::PaintCells(HDC dc)
{
    if (geometry_.columns <= 0 || !contents_.displayList)
        return;
    const SelectedObject font(dc, appearance_.captionFont != nullptr ? static_cast<HGDIOBJ>(appearance_.captionFont)
                                                                     : GetStockObject(SYSTEM_FONT));
    const COLORREF oldColor = SetTextColor(dc, appearance_.textColor);
    const int oldMode = SetBkMode(dc, TRANSPARENT);

    const int s = std::max(geometry_.topRow * geometry_.columns, geometry_.firstVisible);
    const int e =
        std::min(geometry_.lastVisible,
                 std::min(geometry_.rowsTotal, geometry_.topRow + geometry_.visibleRows) * geometry_.columns - 1);
    for (int i = s; i <= e; ++i) {
        if (GetItem(i) == nullptr)
            break;
        PaintCell(dc, i);
    }

    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColor);
}

void MosaicWnd::DrawRing(HDC dc, int index, int width, HBRUSH brush)
{
    const RECT cell = CellRect(index);
    const int o = appearance_.outerFrameWidth;
    FillRing(dc, cell.left + o, cell.top + o, geometry_.cellCx - 2 * o, geometry_.cellCy - 2 * o, width, width, brush);
}

void MosaicWnd::DrawFocusRing(HDC dc, int index)
{
    DrawRing(dc, index, appearance_.markWidth, appearance_.focusBrush);
    // The focus and mark colours may be the same: the middle line of the current item's ring
    // is dotted in black, every other pixel, so the current item stands out among the marked.
    const RECT cell = CellRect(index);
    const int inset = appearance_.outerFrameWidth + appearance_.markWidth / 2;
    const int left = cell.left + inset;
    const int top = cell.top + inset;
    const int right = cell.left + geometry_.cellCx - inset - 1;
    const int bottom = cell.top + geometry_.cellCy - inset - 1;
    if (right < left || bottom < top)
        return;
    const auto dot = [&](int x, int y) {
        if ((x - cell.left + y - cell.top) % 2 == 0)
            SetPixel(dc, x, y, kFocusDotColor);
    };
    for (int x = left; x <= right; ++x) {
        dot(x, top);
        dot(x, bottom);
    }
    for (int y = top + 1; y < bottom; ++y) {
        dot(left, y);
        dot(right, y);
    }
}

void MosaicWnd::PaintCell(HDC dc, int index)
{
    SlideFile* item = GetItem(index);
    const RECT cell = CellRect(index);
    if (item == nullptr || cell.right <= cell.left)
        return;
    const int x = cell.left;
    const int y = cell.top;

    // Outer bevel.
    DrawBevel(dc, x, y, geometry_.cellCx, geometry_.cellCy, appearance_.outerFrameWidth, appearance_.outerFrameStyle,
              appearance_.lightPen, appearance_.darkPen);

    // The ring: focus, mark, or erased in the cell colour.
    if (index == current) {
        if (appearance_.selectionEnabled)
            DrawFocusRing(dc, index);
    } else if (item->marked) {
        DrawRing(dc, index, appearance_.markWidth, appearance_.markBrush);
    } else {
        DrawRing(dc, index, appearance_.ringWidth, appearance_.cellBrush);
    }

    // Inner bevel and the margin around the picture box and caption.
    const int innerInset = appearance_.outerFrameWidth + appearance_.ringWidth;
    DrawBevel(dc, x + innerInset, y + innerInset, geometry_.cellCx - 2 * innerInset, geometry_.cellCy - 2 * innerInset,
              appearance_.innerFrameWidth, appearance_.innerFrameStyle, appearance_.lightPen, appearance_.darkPen);
    const int areaInset = innerInset + appearance_.innerFrameWidth;
    FillRing(dc, x + areaInset, y + areaInset, geometry_.areaCx, geometry_.areaCy, appearance_.marginX,
             appearance_.marginY, appearance_.cellBrush);

    // The picture box: the thumbnail at its top-left corner, the rest in the cell colour.
    const RECT box = PictureBoxRect(index);
    if (index == drag_.blankIndex) {
        FillRect(dc, &box, appearance_.cellBrush);
    } else {
        // A thumbnail shown in screen pixels may end inside a unit: its last units are
        // filled first.
        if (loader_.pixelRatio != 1.0)
            FillRect(dc, &box, appearance_.cellBrush);
        item->Draw(dc, box.left, box.top);
        const int dw = std::clamp<int>(item->thumbnail() ? item->displayCx : 0, 0, appearance_.boxCx);
        const int dh = std::clamp<int>(item->thumbnail() ? item->displayCy : 0, 0, appearance_.boxCy);
        const RECT right{box.left + dw, box.top, box.right, box.bottom};
        const RECT below{box.left, box.top + dh, box.left + dw, box.bottom};
        if (right.right > right.left)
            FillRect(dc, &right, appearance_.cellBrush);
        if (below.bottom > below.top && below.right > below.left)
            FillRect(dc, &below, appearance_.cellBrush);
    }

    // The caption in its strip.
    const MString* caption = item->caption();
    if (appearance_.showCaptions && caption != nullptr && geometry_.captionCy > 0) {
        const bool below = (appearance_.captionFormat & DT_BOTTOM) != 0;
        const int stripTop = below ? box.bottom : box.top - geometry_.captionCy;
        const RECT strip{box.left, stripTop, box.right, stripTop + geometry_.captionCy};
        FillRect(dc, &strip, appearance_.cellBrush);
        const int textTop = below ? box.bottom + appearance_.captionGap : stripTop;
        RECT text{box.left, textTop, box.right, textTop + appearance_.textHeight};
        DrawText(dc, caption->GetText(), -1, &text,
                 appearance_.captionFormat | DT_EXPANDTABS | DT_SINGLELINE | DT_NOPREFIX);
    }
}

void MosaicWnd::PaintDragWindow(HWND window)
{
    PaintDc dc(window);
    if (drag_.dragItem != nullptr)
        drag_.dragItem->Draw(dc, 0, 0);
}
