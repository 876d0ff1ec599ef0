// A top-level window shown full screen: no frame and no menu bar (the menu stays the
// window's, so its commands, check marks and accelerators work on), covering the screen it
// is on. The rectangle it had before is kept and given back when it leaves full screen.
#pragma once
#include "platform/kernel/win_types.h"

// FALSE for a window that is not top-level or not live.
BOOL SetWindowFullScreen(HWND hwnd, BOOL fullScreen);
BOOL IsWindowFullScreen(HWND hwnd);
// The rectangle of the window when it is not full screen (screen coordinates): the one kept
// while it is full screen, else its rectangle now.
BOOL GetWindowNormalRect(HWND hwnd, RECT* rect);
