// A window's own vertical scroll bar (WS_VSCROLL). The bar only reports: a click or a drag
// sends WM_VSCROLL with the SB_ code in the low word of wParam (the thumb position in the
// high word for SB_THUMBTRACK and SB_THUMBPOSITION, so only its low 16 bits; GetScrollInfo
// with SIF_TRACKPOS gives it whole); the window moves the thumb itself with SetScrollPos.
// A range whose minimum equals its maximum hides the bar.
#pragma once
#include "platform/kernel/win_types.h"

inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr int SB_CTL = 2;
inline constexpr int SB_BOTH = 3;

// The messages of a scroll bar control, which the calls for SB_CTL send to it.
inline constexpr UINT SBM_SETPOS = 0x00E0;
inline constexpr UINT SBM_GETPOS = 0x00E1;
inline constexpr UINT SBM_SETRANGE = 0x00E2;
inline constexpr UINT SBM_GETRANGE = 0x00E3;

inline constexpr UINT ESB_ENABLE_BOTH = 0;
inline constexpr UINT ESB_DISABLE_LTUP = 1;
inline constexpr UINT ESB_DISABLE_RTDN = 2;
inline constexpr UINT ESB_DISABLE_BOTH = 3;

// What GetScrollInfo fills: the members that fMask names.
inline constexpr UINT SIF_RANGE = 0x0001;
inline constexpr UINT SIF_PAGE = 0x0002;
inline constexpr UINT SIF_POS = 0x0004;
inline constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
inline constexpr UINT SIF_TRACKPOS = 0x0010;
inline constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0; // where the thumb is while it is dragged; the position otherwise
};

// Only the vertical bar exists; calls for other bars fail (0 or FALSE). SB_CTL addresses a
// scroll bar control (hwnd is the control), which keeps its own range and position.
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw); // returns the previous position
int GetScrollPos(HWND hwnd, int bar);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL EnableScrollBar(HWND hwnd, int bar, UINT arrows);
// The bar's range, position and track position in 32 bits, as far as info->fMask asks
// (the bars have no page: nPage is 0). FALSE when cbSize is not that of SCROLLINFO, the
// mask asks for nothing, or there is no such bar. A scroll bar control (SB_CTL) gives its
// position as its track position.
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);

// The whole thumb position of a WM_VSCROLL of a window's own bar, whose high word carries
// only its low 16 bits: the bar's track position when its low bits are those, else the
// reported value as it stands (a message that no drag of the bar sent).
int ThumbTrackPosition(HWND hwnd, WORD reported);
