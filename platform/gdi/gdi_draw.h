// Lines, rectangles, pixels and pattern fills in logical coordinates. Shapes exclude their
// right and bottom edges and lines their last point, as the program's drawing code expects.
#pragma once
#include "platform/gdi/gdi_types.h"

// MoveTo returns the previous position (x in the low word, y in the high word).
DWORD MoveTo(HDC dc, int x, int y);
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL GetCurrentPositionEx(HDC dc, POINT* position);
// A line with the selected pen from the current position to (x, y), which is not drawn and
// becomes the current position.
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);

// Outline with the selected pen, inside filled with the selected brush. A one-pixel pen draws
// on the outermost pixels of left..right-1 x top..bottom-1; without a pen (PS_NULL) the
// filled part is one pixel smaller on the right and at the bottom. Wider pens draw inside.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL PolyPolygon(HDC dc, const POINT* points, const int* counts, int polygons);
inline constexpr int ALTERNATE = 1;
inline constexpr int WINDING = 2;
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);

// How pens and the brushes of shapes combine with what is there (not FillRect, PatBlt and
// text, which have their own rules).
inline constexpr int R2_BLACK = 1;
inline constexpr int R2_NOTMERGEPEN = 2;
inline constexpr int R2_MASKNOTPEN = 3;
inline constexpr int R2_NOTCOPYPEN = 4;
inline constexpr int R2_MASKPENNOT = 5;
inline constexpr int R2_NOT = 6;
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_NOTMASKPEN = 8;
inline constexpr int R2_MASKPEN = 9;
inline constexpr int R2_NOTXORPEN = 10;
inline constexpr int R2_NOP = 11;
inline constexpr int R2_MERGENOTPEN = 12;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int R2_MERGEPENNOT = 14;
inline constexpr int R2_MERGEPEN = 15;
inline constexpr int R2_WHITE = 16;
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);

// Fills left..right-1 x top..bottom-1 with brush (not the selected one).
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
// PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS and any other raster operation that
// uses no source, with the selected brush as the pattern.
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);

// Both return CLR_INVALID for a point outside what may be drawn.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);
