// Device contexts: creating them, selecting objects, colours and modes, the mapping between
// logical and device coordinates, saving and restoring, clipping and device capabilities.
// Every context draws into a true-colour image: a window's backing surface or the bitmap
// selected into a memory context.
#pragma once
#include "platform/gdi/gdi_types.h"

HDC CreateCompatibleDC(HDC dc);
// Only the driver "DISPLAY" is known. A display context draws nowhere (the layer has no
// screen to draw on); it serves, like an information context, for creating bitmaps and for
// the device capabilities.
HDC CreateDC(const char* driver, const char* device, const char* output, const void* initData);
HDC CreateIC(const char* driver, const char* device, const char* output, const void* initData);
BOOL DeleteDC(HDC dc);

// Pens, brushes, fonts and bitmaps (memory contexts only); returns the previous object of
// that kind, or 0 when the handle is not live or does not fit the context. A region is
// selected as the clip region (SelectClipRgn) and the region type is returned instead.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
inline constexpr UINT OBJ_PEN = 1;
inline constexpr UINT OBJ_BRUSH = 2;
inline constexpr UINT OBJ_PAL = 5;
inline constexpr UINT OBJ_FONT = 6;
inline constexpr UINT OBJ_BITMAP = 7;

// The display is true colour: selecting a palette only sets the colours that PALETTEINDEX
// values and 8-bit GetDIBits use; realising maps no entry and returns 0.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC dc);
int UpdateColors(HDC dc);

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
// HALFTONE averages the source pixels when a blit shrinks (gdi_blit.h); the other modes,
// and HALFTONE enlarging, draw by nearest neighbour.
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);

// Mapping modes MM_TEXT, MM_ISOTROPIC, MM_ANISOTROPIC and the fixed metric and English modes
// (at 96 pixels per inch). Extents apply only in the isotropic and anisotropic modes; a
// negative extent turns its axis. The setters return the previous value as a DWORD
// (x in the low word, y in the high word) and, in the Ex form, through previous.
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
DWORD SetWindowOrg(HDC dc, int x, int y);
DWORD SetWindowExt(HDC dc, int x, int y);
DWORD SetViewportOrg(HDC dc, int x, int y);
DWORD SetViewportExt(HDC dc, int x, int y);
DWORD GetWindowOrg(HDC dc);
DWORD GetWindowExt(HDC dc);
DWORD GetViewportOrg(HDC dc);
DWORD GetViewportExt(HDC dc);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous);
BOOL GetWindowOrgEx(HDC dc, POINT* out);
BOOL GetWindowExtEx(HDC dc, SIZE* out);
BOOL GetViewportOrgEx(HDC dc, POINT* out);
BOOL GetViewportExtEx(HDC dc, SIZE* out);
BOOL DPtoLP(HDC dc, POINT* points, int count);
BOOL LPtoDP(HDC dc, POINT* points, int count);

// The target's pixels per device unit on each axis: the device pixel ratio of the screen for
// a window's context (2 on a HiDPI screen at a scale of 2), 1 for memory and information
// contexts; 0 for a bad handle. Coordinates are in units whatever it is; StretchBltPixels
// (gdi_blit.h) draws a picture one pixel per target pixel.
double GetPixelRatio(HDC dc);

// SaveDC returns the new level (1, 2, ...) or 0; RestoreDC takes a level or -1 for the last.
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int level);

// Clipping, in logical coordinates for the rectangles and device coordinates for regions.
// Each returns the type of the resulting clip region (ERROR for a bad handle).
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int SelectClipRgn(HDC dc, HRGN region); // a copy of region; 0 removes the clip region
int GetClipBox(HDC dc, RECT* rect);     // logical bounding box of what may be drawn

// LOGPIXELSX/Y 96, BITSPIXEL 24, PLANES 1, NUMCOLORS -1, the screen size, and so on.
int GetDeviceCaps(HDC dc, int index);

// Test seam: while it lives, the display reports bitsPerPixel (an 8-bit display has a
// 256-entry palette) instead of 24.
class ScopedDisplayBitsPerPixel {
public:
    explicit ScopedDisplayBitsPerPixel(int bitsPerPixel);
    ScopedDisplayBitsPerPixel(const ScopedDisplayBitsPerPixel&) = delete;
    ScopedDisplayBitsPerPixel& operator=(const ScopedDisplayBitsPerPixel&) = delete;
    ~ScopedDisplayBitsPerPixel();

private:
    int previous_;
};
