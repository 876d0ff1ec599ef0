// A top-level window shown full screen: no frame and no menu bar (the menu stays the
// window's, so its commands, check marks and accelerators work on), covering the screen it
// is on. Leaving full screen gives the window the rectangle and the state (maximised or not)
// it had before; while it is full screen, GetWindowPlacement gives those.
#pragma once
#include "platform/kernel/win_types.h"

// FALSE for a window that is not top-level or not live.
BOOL SetWindowFullScreen(HWND hwnd, BOOL fullScreen);
BOOL IsWindowFullScreen(HWND hwnd);
