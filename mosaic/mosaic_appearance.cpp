// The look of a mosaic: its settings column, the pens and brushes of its colours, and its
// caption font.
#include "mosaic/mosaic_appearance.h"

#include "mosaic/mosaic_wnd.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/gdi_text.h"
#include "platform/user/window_paint.h"

// Takes over the look of one settings column and ends with pens and brushes that match its
// colours. The column's cache size and drag settings are not read here, and the picture box,
// caption format, caption font and text height keep their values. Nothing is laid out or
// repainted.
void MosaicAppearance::Apply(const MosaicSettingsColumn& column)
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
    lightColor = column.lightColor;
    darkColor = column.darkColor;
    cellColor = column.cellColor;
    windowColor = column.windowColor;
    focusColor = column.focusColor;
    markColor = column.markColor;
    textColor = column.textColor;
    // Must come after the colours are copied, since it reads the fields and not the column.
    CreatePensAndBrushes();
}

void MosaicAppearance::CreatePensAndBrushes()
{
    lightPen.reset(CreatePen(PS_SOLID, 1, lightColor));
    darkPen.reset(CreatePen(PS_SOLID, 1, darkColor));
    cellBrush.reset(CreateSolidBrush(cellColor));
    windowBrush.reset(CreateSolidBrush(windowColor));
    focusBrush.reset(CreateSolidBrush(focusColor));
    markBrush.reset(CreateSolidBrush(markColor));
}

// Without a device context, or when measuring fails, the earlier text height stays.
void MosaicWnd::MeasureTextHeight()
{
    WindowDc dc(gridWindow);
    if (static_cast<HDC>(dc) == nullptr)
        return;
    // Declared after dc and so destroyed before it; keep this order, because the selection needs a
    // live device context.
    SelectedObject font(dc, appearance_.captionFont != nullptr ? static_cast<HGDIOBJ>(appearance_.captionFont)
                                                               : GetStockObject(SYSTEM_FONT));
    SIZE size;
    if (GetTextExtentPoint(dc, "Q", 1, &size))
        appearance_.textHeight = size.cy;
}

// Only stores the values: unlike SetCaptionFont, this and the other size setters do not call
// Layout.
void MosaicWnd::SetGridOrigin(int left, int top)
{
    appearance_.gridLeft = left;
    appearance_.gridTop = top;
}

void MosaicWnd::SetOuterFrame(int width, int style)
{
    appearance_.outerFrameWidth = width;
    appearance_.outerFrameStyle = style;
}

void MosaicWnd::SetRingWidth(int width) { appearance_.ringWidth = width; }

void MosaicWnd::SetInnerFrame(int width, int style)
{
    appearance_.innerFrameWidth = width;
    appearance_.innerFrameStyle = style;
}

void MosaicWnd::SetMargins(int x, int y)
{
    appearance_.marginX = x;
    appearance_.marginY = y;
}

void MosaicWnd::SetCaptionGap(int gap) { appearance_.captionGap = gap; }

void MosaicWnd::SetGaps(int x, int y)
{
    appearance_.gapX = x;
    appearance_.gapY = y;
}

void MosaicWnd::SetMarkWidth(int width) { appearance_.markWidth = width; }
// No settings column holds this value, so a later Apply leaves it alone.
void MosaicWnd::SetCaptionFormat(UINT format) { appearance_.captionFormat = format; }
void MosaicWnd::SetSelectionEnabled(int flag) { appearance_.selectionEnabled = flag; }
void MosaicWnd::SetBorderStyle(int style) { appearance_.borderStyle = style; }
// Colour and pen change together; with the field alone, drawing with the pen would still show the
// old colour.
void MosaicWnd::SetLightColor(COLORREF color)
{
    appearance_.lightColor = color;
    appearance_.lightPen.reset(CreatePen(PS_SOLID, 1, color));
}

void MosaicWnd::SetDarkColor(COLORREF color)
{
    appearance_.darkColor = color;
    appearance_.darkPen.reset(CreatePen(PS_SOLID, 1, color));
}

void MosaicWnd::SetCellColor(COLORREF color)
{
    appearance_.cellColor = color;
    appearance_.cellBrush.reset(CreateSolidBrush(color));
}

void MosaicWnd::SetWindowColor(COLORREF color)
{
    appearance_.windowColor = color;
    appearance_.windowBrush.reset(CreateSolidBrush(color));
}

void MosaicWnd::SetFocusColor(COLORREF color)
{
    appearance_.focusColor = color;
    appearance_.focusBrush.reset(CreateSolidBrush(color));
}

void MosaicWnd::SetMarkColor(COLORREF color)
{
    appearance_.markColor = color;
    appearance_.markBrush.reset(CreateSolidBrush(color));
}

// Text has no pen or brush here, so the value alone is enough.
void MosaicWnd::SetCaptionColor(COLORREF color) { appearance_.textColor = color; }

// The font is borrowed: the caller keeps it alive while it is set here. Null selects the system
// font. The height is measured first so that Layout runs with the new one in place.
void MosaicWnd::SetCaptionFont(HFONT font)
{
    appearance_.captionFont = font;
    MeasureTextHeight();
    Layout();
}

OwnedFont CreateCaptionFont()
{
    OwnedDc info(CreateIC("DISPLAY", nullptr, nullptr, nullptr));
    // Negative asks for character height, not cell height. Multiplying first keeps the integer
    // division from giving 0: at 96 dpi, 8 * 96 / 72 is 10, so the height is -10.
    const int height = -(8 * GetDeviceCaps(info, LOGPIXELSY) / 72);
    // The 1 after the weight is the italic flag. The caller owns the font and must keep it longer
    // than any mosaic that borrows it.
    return OwnedFont(CreateFont(height, 0, 0, 0, FW_NORMAL, 1, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, "Arial"));
}
