// Painting. Every window keeps a surface, an image of its client area that stays between
// paints. Invalidating collects an update region and an erase flag; the paint cycle (Qt's,
// or UpdateWindow at once) sends WM_ERASEBKGND while the flag is set and then WM_PAINT,
// whose BeginPaint device context draws into the surface clipped to the update region.
// A GetDC device context draws into the surface at once; the window shows it on its next
// repaint, which is scheduled when the context is released.
#pragma once
#include "platform/gdi/gdi_types.h"

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE; // the background still needs erasing (WM_ERASEBKGND answered 0)
    RECT rcPaint;        // the bounding box of the update region
};

// A null rectangle (or region) stands for the whole client area.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL ValidateRgn(HWND hwnd, HRGN region);
// The bounding box of the update region; FALSE when it is empty. With erase TRUE a
// pending erase is done now.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);

// Paints the window now when its update region is not empty.
BOOL UpdateWindow(HWND hwnd);

inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_INTERNALPAINT = 0x0002;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_VALIDATE = 0x0008;
inline constexpr UINT RDW_NOERASE = 0x0020;
inline constexpr UINT RDW_ALLCHILDREN = 0x0080;
inline constexpr UINT RDW_UPDATENOW = 0x0100;
inline constexpr UINT RDW_ERASENOW = 0x0200;
inline constexpr UINT RDW_FRAME = 0x0400;
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);

// Moves the pixels of the client area (or of scrollRect) by (dx, dy), cut to clipRect,
// and invalidates the part that nothing moved into. Without a scroll rectangle the child
// windows move along.
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scrollRect, const RECT* clipRect);

// The device pixel ratio of the screen a window shows on (2 on a HiDPI screen at a scale of
// 2, or under QT_SCALE_FACTOR=2): its surface holds that many pixels per unit on each axis,
// while every coordinate of the window stays in units. 1 for no window.
double WindowPixelRatio(HWND hwnd);

// While it lives, windows take this pixel ratio whatever their screen's, from their next
// size change on (for tests on the offscreen platform).
class ScopedPixelRatio {
public:
    explicit ScopedPixelRatio(double ratio);
    ~ScopedPixelRatio();
    ScopedPixelRatio(const ScopedPixelRatio&) = delete;
    ScopedPixelRatio& operator=(const ScopedPixelRatio&) = delete;

private:
    double previous_;
};

// BeginPaint ... EndPaint for one scope.
class PaintDc {
public:
    explicit PaintDc(HWND hwnd);
    ~PaintDc();
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;
    operator HDC() const { return paint_.hdc; }
    const PAINTSTRUCT& paint() const { return paint_; }

private:
    HWND hwnd_;
    PAINTSTRUCT paint_;
};

// GetDC ... ReleaseDC for one scope.
class WindowDc {
public:
    explicit WindowDc(HWND hwnd);
    ~WindowDc();
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    operator HDC() const { return dc_; }

private:
    HWND hwnd_;
    HDC dc_;
};
