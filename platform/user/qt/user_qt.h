// The Qt glue of the window layer that the rest of the platform and the tests use: Qt's input
// turned into window messages, a dialog's surfaces, and a dialog as it is shown. Only the
// platform layer (and the tests through tests/support) include this header.
#pragma once
#include <QImage>

#include "platform/kernel/win_types.h"

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

// The virtual key of a Qt key event; 0 for a key without one.
UINT VirtualKeyFromQt(const QKeyEvent& event);

// Turns Qt input on a window's widgets into its messages: WM_KEYDOWN/WM_KEYUP (with WM_CHAR
// for keys that type a character) to the focus window, the mouse messages with their
// key-state flags and client coordinates (to the capturing window while one has the
// capture), and the wheel as WM_VSCROLL lines of a window that shows its vertical scroll bar.
void DeliverKeyEvent(HWND hwnd, const QKeyEvent& event, bool down);
void DeliverMouseEvent(HWND hwnd, const QMouseEvent& event);
void DeliverWheelEvent(HWND hwnd, const QWheelEvent& event);

// The surfaces that a dialog procedure paints on: the dialog's own (during WM_PAINT, under
// its controls) and those of static rectangles and frames, which keep what is drawn.
QImage* DialogSurface(HWND window);

// The dialog as it is shown, painted now.
QImage GrabDialog(HWND window);
