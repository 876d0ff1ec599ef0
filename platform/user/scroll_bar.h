// A window's own vertical scroll bar (WS_VSCROLL). The bar only reports: a click or a drag
// sends WM_VSCROLL with the SB_ code in the low word of wParam (the thumb position in the
// high word for SB_THUMBTRACK and SB_THUMBPOSITION); the window moves the thumb itself
// with SetScrollPos. A range whose minimum equals its maximum hides the bar.
#pragma once
#include "platform/kernel/win_types.h"

inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr int SB_CTL = 2;
inline constexpr int SB_BOTH = 3;

inline constexpr UINT ESB_ENABLE_BOTH = 0;
inline constexpr UINT ESB_DISABLE_LTUP = 1;
inline constexpr UINT ESB_DISABLE_RTDN = 2;
inline constexpr UINT ESB_DISABLE_BOTH = 3;

// Only the vertical bar exists; calls for other bars fail (0 or FALSE). SB_CTL addresses a
// scroll bar control (hwnd is the control), which keeps its own range and position.
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw); // returns the previous position
int GetScrollPos(HWND hwnd, int bar);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL EnableScrollBar(HWND hwnd, int bar, UINT arrows);
