// Text output and measurement with the font selected into a device context.
//
// Faces: "Arial", "Helv", "MS Sans Serif", "System" and other sans faces map to Liberation
// Sans; "Courier", "Fixedsys", "Terminal" and fixed-pitch requests to Liberation Mono;
// "Times New Roman" and roman requests to Liberation Serif. Glyphs are anti-aliased (grey
// levels, no colour fringes) unless the font asks for NONANTIALIASED_QUALITY; positions and
// extents are whole pixels and depend only on the font files.
//
// Strings are bytes: UTF-8 when they are valid UTF-8 (file names on this system), otherwise
// the Windows ANSI code page (text files and data from old pictures).
#pragma once
#include <string_view>

#include "platform/gdi/gdi_types.h"

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
// The size of a string: width in the low word, height in the high word.
DWORD GetTextExtent(HDC dc, const char* text, int count);
BOOL GetTextExtentPoint(HDC dc, const char* text, int count, SIZE* size);

// Text at (x, y) by the text alignment (top left by default), in the text colour, on a box
// of the background colour in OPAQUE mode.
BOOL TextOut(HDC dc, int x, int y, const char* text, int count);
BOOL TextOut(HDC dc, int x, int y, std::string_view text);

inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;
// TextOut with an optional rectangle (filled with the background colour for ETO_OPAQUE,
// clipping for ETO_CLIPPED) and optional distances between character origins (one per byte
// of text).
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count, const int* dx);

// Text with tab stops at the given positions (relative to origin); one position means a stop
// every that many units, none a stop every eight average character widths. Returns the
// extent as GetTextExtent does.
LONG TabbedTextOut(HDC dc, int x, int y, const char* text, int count, int tabCount, const int* tabStops, int origin);
DWORD GetTabbedTextExtent(HDC dc, const char* text, int count, int tabCount, const int* tabStops);

// Formatted text in a rectangle (the DT_ flags of gdi_types.h); count -1 takes the string up
// to its terminating zero. Returns the height of the text, or with DT_VCENTER or DT_BOTTOM
// the distance from the top of the rectangle to the bottom of the text.
int DrawText(HDC dc, const char* text, int count, RECT* rect, UINT format);
