// The Qt glue of the window layer that the rest of the platform and the tests use: Qt's input
// turned into window messages, a dialog's surfaces, and a dialog as it is shown. Only the
// platform layer (and the tests through tests/support) include this header.
#pragma once
#include <QImage>
#include <QObject>
#include <optional>

#include "platform/kernel/win_types.h"
#include "platform/user/message_loop.h"

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

// The virtual key of a Qt key event; 0 for a key without one.
UINT VirtualKeyFromQt(const QKeyEvent& event);

// A key press as the message it becomes for the window: WM_KEYDOWN, or WM_SYSKEYDOWN with
// Alt held; message 0 for a key without a virtual key. For the loops that look at a key
// before its window gets it.
MSG KeyMessageFromQt(HWND hwnd, const QKeyEvent& event);

// While one lives, GetKeyState answers for Shift, Ctrl and Alt as they were held for the key
// event (a key sent by a test leaves Qt's own state of the keyboard as it was).
class KeyStateOfEvent {
public:
    explicit KeyStateOfEvent(const QKeyEvent& event);
    ~KeyStateOfEvent();
    KeyStateOfEvent(const KeyStateOfEvent&) = delete;
    KeyStateOfEvent& operator=(const KeyStateOfEvent&) = delete;

private:
    std::optional<Qt::KeyboardModifiers> previous_;
};

// A widget inside a pop-up window (a drop-down list, a menu), also one that has just closed.
bool IsInPopup(const QWidget& widget);

// While one lives, every key press in the program's windows goes to the filter as the message
// it becomes (with GetKeyState answering for the key's Shift, Ctrl and Alt) before its window
// gets it; a key the filter handles goes no further. Not while a pop-up is open, nor while a
// modal dialog or box runs, unless the filter is that modal loop's own.
class KeyMessageFilter : public QObject {
public:
    enum class Loop { Program, Modal };
    KeyMessageFilter(MessageFilter filter, Loop loop);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MessageFilter filter_;
    Loop loop_;
};

// Turns Qt input on a window's widgets into its messages: WM_KEYDOWN/WM_KEYUP (with WM_CHAR
// for keys that type a character) to the focus window, the mouse messages with their
// key-state flags and client coordinates (to the capturing window while one has the
// capture), and the wheel as WM_VSCROLL lines of a window that shows its vertical scroll bar.
void DeliverKeyEvent(HWND hwnd, const QKeyEvent& event, bool down);
void DeliverMouseEvent(HWND hwnd, const QMouseEvent& event);
void DeliverWheelEvent(HWND hwnd, const QWheelEvent& event);

// The surface of a window, a dialog or a control: what its painting has drawn.
QImage* DialogSurface(HWND window);

// The dialog as it is shown, painted now.
QImage GrabDialog(HWND window);
