// Creating, inspecting and deleting GDI objects: pens, brushes, fonts, palettes, and the
// stock objects. Regions are in gdi_region.h, bitmaps in gdi_bitmap.h, icons in gdi_icon.h.
#pragma once
#include <span>

#include "platform/gdi/gdi_types.h"

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF color);
// BS_SOLID, BS_NULL and BS_HATCHED (lbHatch HS_HORIZONTAL to HS_DIAGCROSS) brushes; other
// styles, and hatches of an unknown style, give a solid brush of lbColor.
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
// Hatch lines in color on the background colour of the context the brush fills (left alone
// in TRANSPARENT background mode). 0 for an unknown style.
HBRUSH CreateHatchBrush(int style, COLORREF color);
// The top-left 8 x 8 pixels of bitmap as the pattern (a smaller bitmap repeats); the brush
// keeps its own copy. 0 for a handle that is not a bitmap.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
// The pattern from a packed DIB (header, colour table, pixels), as CreatePatternBrush does.
// usage is DIB_RGB_COLORS or DIB_PAL_COLORS (indices into the default palette). 0 for a
// damaged or compressed DIB.
HBRUSH CreateDIBPatternBrushPt(std::span<const BYTE> packedDib, UINT usage);

// height in logical units: positive asks for the cell height, negative for the character
// height (cell without internal leading), 0 for a default size. Width, escapement,
// orientation, the precisions and the character set are accepted and not used.
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                 BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
                 const char* face);
HFONT CreateFontIndirect(const LOGFONT* font);

// Fails (0) unless palVersion is 0x300 and 1 to 1024 entries are given.
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE CreatePalette(const LOGPALETTE& palette);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
// The index of the entry closest to color (squared RGB distance; the first of equals).
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);

// Deletes a pen, brush, font, bitmap, palette or region. An object still selected into a
// device context stays usable there until it is replaced; the handle is gone at once.
// Stock objects are not deleted. FALSE for a handle that is not a live object.
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);

// The colours of the desktop's scheme (Qt's palette) and solid brushes of them, which are stock
// objects: never deleted, not counted as live.
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNTEXT = 18;
COLORREF GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);

// The description of an object; the result is the number of bytes written (0 for a wrong
// handle or a buffer that is too small). For a palette it is the entry count (one WORD).
int GetObject(HPEN pen, int size, LOGPEN* out);
int GetObject(HBRUSH brush, int size, LOGBRUSH* out);
int GetObject(HFONT font, int size, LOGFONT* out);
int GetObject(HBITMAP bitmap, int size, BITMAP* out);
int GetObject(HPALETTE palette, int size, WORD* out);
