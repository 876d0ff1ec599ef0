// The Qt widgets of a window, for code that places Qt widgets in it and for tests.
#pragma once
#include "platform/kernel/win_types.h"

class QWidget;

// The whole window (its frame), and the widget of its client area; null for no window.
QWidget* WindowWidget(HWND hwnd);
QWidget* ClientWidget(HWND hwnd);
// The widget that takes the window's keys and mouse: a control's own widget, else the
// client area.
QWidget* FocusWidget(HWND hwnd);
