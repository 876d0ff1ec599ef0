/*
 * Turns Qt's key, mouse and wheel events into window messages and answers questions about key
 * state and pointer position. A key press can take two paths: KeyMessageFilter offers it to a
 * loop's filter as a MSG before the widget gets it, and DeliverKeyEvent sends it to a window as
 * key and character messages. Mouse and wheel events go straight to a window procedure with
 * SendMessage, so the window may be gone when a call returns. The paths share the set of keys held
 * down, the unused wheel travel and the modifiers of the key event being filtered.
 */
#include "platform/user/input.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <optional>
#include <set>

#include "platform/user/message_loop.h"
#include "platform/user/timer.h"
#include "platform/user/window.h"
#include "platform/user/window_messages.h"
#include "platform/user/qt/window_object.h"
#include "platform/user/qt/window_widgets.h"
#include "platform/user/qt/user_qt.h"

namespace {

// Virtual keys whose key-down was delivered and whose release has not come yet. DeliverKeyEvent
// keeps the set; GetKeyState reads it for the keys that Qt's modifiers and buttons do not cover.
std::set<UINT> keysDown;
// Wheel travel too small for a whole line, carried to the next event with its sign. One value
// serves all windows.
int wheelRemainder = 0;
// The modifiers of the key event that a loop is looking at (see KeyStateOfEvent).
std::optional<Qt::KeyboardModifiers> modifiersOfEvent;

// For a button event Qt's buttons already include a button just pressed and leave out one just
// released, which is what the MK_ flags of the messages mean.
WPARAM MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    WPARAM flags = 0;
    if ((buttons & Qt::LeftButton) != 0)
        flags |= MK_LBUTTON;
    if ((buttons & Qt::RightButton) != 0)
        flags |= MK_RBUTTON;
    if ((buttons & Qt::MiddleButton) != 0)
        flags |= MK_MBUTTON;
    if ((modifiers & Qt::ShiftModifier) != 0)
        flags |= MK_SHIFT;
    if ((modifiers & Qt::ControlModifier) != 0)
        flags |= MK_CONTROL;
    return flags;
}

// The message of a button event; 0 for a button the program does not see.
UINT ButtonMessage(QEvent::Type type, Qt::MouseButton button, bool doubleClicks)
{
    UINT down = 0;
    switch (button) {
    case Qt::LeftButton: down = WM_LBUTTONDOWN; break;
    case Qt::RightButton: down = WM_RBUTTONDOWN; break;
    case Qt::MiddleButton: down = WM_MBUTTONDOWN; break;
    default: return 0;
    }
    // The three messages of a button are consecutive numbers, so one base serves all:
    // WM_LBUTTONDOWN is 0x0201, its release 0x0202 and its double click 0x0203.
    switch (type) {
    case QEvent::MouseButtonPress: return down;
    case QEvent::MouseButtonRelease: return down + 1;
    // Without CS_DBLCLKS the second click of a double click is another press.
    case QEvent::MouseButtonDblClick: return doubleClicks ? down + 2 : down;
    default: return 0;
    }
}

} // namespace

// Gives 0 for a key without a virtual-key code here, and the callers send or filter nothing for
// it. Letters come out as capitals whatever Shift does, because Qt's key codes do the same.
UINT VirtualKeyFromQt(const QKeyEvent& event)
{
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<UINT>('A' + (key - Qt::Key_A));
    // The keypad modifier tells the two sets of digits apart: 5 on the keypad is 0x60 + 5 = 0x65,
    // and 5 on the main block is '5', 0x35.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        if ((event.modifiers() & Qt::KeypadModifier) != 0)
            return VK_NUMPAD0 + static_cast<UINT>(key - Qt::Key_0);
        return static_cast<UINT>('0' + (key - Qt::Key_0));
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    // Qt reports Shift+Tab as Key_Backtab. Both are VK_TAB here, and the receiver tells them apart
    // by asking for the Shift state.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Select: return VK_SELECT;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Asterisk: return (event.modifiers() & Qt::KeypadModifier) != 0 ? VK_MULTIPLY : 0;
    // With Shift the '=' key reports Key_Plus, so both characters must lead to the same code; the
    // keypad's plus has its own.
    case Qt::Key_Plus: return (event.modifiers() & Qt::KeypadModifier) != 0 ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Minus: return (event.modifiers() & Qt::KeypadModifier) != 0 ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Slash: return (event.modifiers() & Qt::KeypadModifier) != 0 ? VK_DIVIDE : 0;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    default: return 0;
    }
}

// Makes the message a loop's filter looks at. An unknown key gives an empty MSG, whose message 0
// the caller must check. lParam holds only the repeat count 1; the full bits are made in
// DeliverKeyEvent.
MSG KeyMessageFromQt(HWND hwnd, const QKeyEvent& event)
{
    const UINT key = VirtualKeyFromQt(event);
    if (key == 0)
        return MSG{};
    // With Alt held a key is a system key, but the Alt key itself stays a plain WM_KEYDOWN.
    const bool alt = (event.modifiers() & Qt::AltModifier) != 0 && key != VK_MENU;
    const QPoint cursor = QCursor::pos();
    return MSG{hwnd, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, 1, GetTickCount(), POINT{cursor.x(), cursor.y()}};
}

// While this object lives, GetKeyState answers with the event's own modifiers instead of the
// keyboard's present ones, which may have changed since the key was pressed.
KeyStateOfEvent::KeyStateOfEvent(const QKeyEvent& event) : previous_(modifiersOfEvent)
{
    Qt::KeyboardModifiers held = event.modifiers();
    // Backtab stands for Shift+Tab, so Shift counts as held even if the event's modifiers do not
    // name it.
    if (event.key() == Qt::Key_Backtab)
        held |= Qt::ShiftModifier;
    modifiersOfEvent = held;
}

// Puts back the outer event's modifiers, so objects may nest when a filter runs another loop; they
// must end in reverse order.
KeyStateOfEvent::~KeyStateOfEvent() { modifiersOfEvent = previous_; }

bool IsInPopup(const QWidget& widget) { return widget.window()->windowType() == Qt::Popup; }

// A filter on the application object sees the events of the widgets before they do. The
// application must exist by now.
KeyMessageFilter::KeyMessageFilter(MessageFilter filter, Loop loop) : filter_(std::move(filter)), loop_(loop)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool KeyMessageFilter::eventFilter(QObject* watched, QEvent* event)
{
    // The program's own loop stands back while a modal widget is active; the other kinds of loop
    // go on filtering.
    if (event->type() != QEvent::KeyPress || QApplication::activePopupWidget() != nullptr ||
        (loop_ == Loop::Program && QApplication::activeModalWidget() != nullptr))
        return false;
    // Events of objects that are not widgets, such as the QWindow a key reaches first, pass
    // through; the key is looked at when it comes to the widget.
    const auto* widget = qobject_cast<const QWidget*>(watched);
    // A key in a drop-down list belongs to the list (Esc closes it), not to the dialog; the
    // list may already have closed itself on the key's shortcut check.
    if (widget == nullptr || IsInPopup(*widget))
        return false;
    // A key in a window of Qt's own, such as a message box over a dialog, is that window's:
    // it must not reach the dialog the box belongs to (Return would press the dialog's
    // default button while the box stays open, waiting for a key that never comes).
    if (dynamic_cast<const WindowFrame*>(widget->window()) == nullptr)
        return false;
    const HWND hwnd = WindowFromWidget(widget);
    if (hwnd == nullptr)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    MSG msg = KeyMessageFromQt(hwnd, key);
    if (msg.message == 0)
        return false;
    // Must be a named object: it has to live through the filter call so that GetKeyState in there
    // sees this key's modifiers.
    const KeyStateOfEvent held(key);
    // True ends the event here, and the widget never gets the key.
    return filter_(msg) != FALSE;
}

std::int16_t GetKeyState(int virtualKey)
{
    // As a signed 16-bit value this is -32768, so both a test for a negative result and one for
    // the high bit work. The low bit is not set for any key.
    constexpr std::int16_t kDown = static_cast<std::int16_t>(0x8000);
    const auto key = static_cast<UINT>(virtualKey);
    if (QGuiApplication::instance() != nullptr) {
        const Qt::KeyboardModifiers modifiers = modifiersOfEvent ? *modifiersOfEvent
                                                                 : QGuiApplication::queryKeyboardModifiers();
        const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
        switch (key) {
        case VK_SHIFT: return (modifiers & Qt::ShiftModifier) != 0 ? kDown : 0;
        case VK_CONTROL: return (modifiers & Qt::ControlModifier) != 0 ? kDown : 0;
        case VK_MENU: return (modifiers & Qt::AltModifier) != 0 ? kDown : 0;
        case VK_LBUTTON: return (buttons & Qt::LeftButton) != 0 ? kDown : 0;
        case VK_RBUTTON: return (buttons & Qt::RightButton) != 0 ? kDown : 0;
        case VK_MBUTTON: return (buttons & Qt::MiddleButton) != 0 ? kDown : 0;
        default: break;
        }
    }
    // Answers for the other keys, and for all keys while there is no Qt application.
    return keysDown.count(key) != 0 ? kDown : 0;
}

void DeliverKeyEvent(HWND receiver, const QKeyEvent& event, bool down)
{
    // Keys belong to the focus window; Qt's focus can lag behind it while the window is
    // not active, so a focus window in the same top-level window takes them.
    HWND hwnd = receiver;
    const HWND focus = GetFocus();
    if (focus != nullptr && focus != receiver && WindowWidget(focus) != nullptr && WindowWidget(receiver) != nullptr &&
        WindowWidget(focus)->window() == WindowWidget(receiver)->window())
        hwnd = focus;
    const UINT key = VirtualKeyFromQt(event);
    if (key == 0 || !IsWindow(hwnd))
        return;
    const bool alt = (event.modifiers() & Qt::AltModifier) != 0 && key != VK_MENU;
    // Read before the set changes, because bit 30 below tells the state before this event.
    const bool wasDown = keysDown.count(key) != 0;
    if (down)
        keysDown.insert(key);
    else
        keysDown.erase(key);
    // lParam: repeat count 1, the scan code, bit 30 the previous state, bit 31 released.
    LPARAM lParam = 1 | static_cast<LPARAM>((event.nativeScanCode() & 0xFF) << 16);
    // For scan code 0x1E the first press gives 0x001E0001, a repeat 0x401E0001 and the release
    // 0xC01E0001.
    if (event.isAutoRepeat() || wasDown || !down)
        lParam |= LPARAM{1} << 30;
    if (!down)
        lParam |= LPARAM{1} << 31;
    const UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    SendMessage(hwnd, message, key, lParam);
    // The character the key types follows its key-down.
    const QString text = event.text();
    // The key-down may have destroyed the window, so it is checked again. With Alt held, or for
    // text that is not one character below 256, no WM_CHAR follows.
    if (down && !alt && text.size() == 1 && text.at(0).unicode() < 256 && IsWindow(hwnd))
        SendMessage(hwnd, WM_CHAR, text.at(0).unicode(), lParam);
}

void DeliverMouseEvent(HWND hwnd, const QMouseEvent& event)
{
    // The window that holds the capture gets the mouse wherever the pointer is.
    HWND target = GetCapture() != nullptr ? GetCapture() : hwnd;
    WindowObject* w = FindWindowObject(target);
    if (w == nullptr || !w->client)
        return;
    UINT message = WM_MOUSEMOVE;
    if (event.type() != QEvent::MouseMove) {
        const bool doubleClicks = (w->windowClass->style & CS_DBLCLKS) != 0;
        message = ButtonMessage(event.type(), event.button(), doubleClicks);
        if (message == 0)
            return;
    }
    // The event's local position belongs to the widget Qt chose, which need not be the target, so
    // the point is mapped from the screen. Under capture it can be negative or beyond the client
    // area.
    const QPoint p = w->client->mapFromGlobal(event.globalPosition().toPoint());
    SendMessage(target, message, MouseKeyFlags(event.buttons(), event.modifiers()), MakePointLParam(p.x(), p.y()));
}

void DeliverWheelEvent(HWND hwnd, const QWheelEvent& event)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return;
    // A window without its own scroll bar gets the wheel itself.
    if (!w->vertical.shown) {
        const WPARAM keys = MouseKeyFlags(event.buttons(), event.modifiers());
        const QPoint at = event.globalPosition().toPoint();
        // Wheel messages carry screen coordinates, unlike the other mouse messages.
        const LPARAM where = MakePointLParam(at.x(), at.y());
        const QPoint delta = event.angleDelta();
        if (delta.y() != 0)
            SendMessage(hwnd, WM_MOUSEWHEEL, MakeWheelWParam(static_cast<WORD>(keys), delta.y()), where);
        // The vertical message may have destroyed the window.
        if (delta.x() != 0 && IsWindow(hwnd))
            SendMessage(hwnd, WM_MOUSEHWHEEL, MakeWheelWParam(static_cast<WORD>(keys), delta.x()), where);
        return;
    }
    // A disabled scroll bar uses up the wheel without scrolling.
    if (!w->vertical.enabled)
        return;
    // A line is 120 units. Three events of 50 give no line, no line, then 150 / 120 = 1 line with
    // 30 left. Division rounds towards zero, so -150 gives one line down and leaves -30.
    wheelRemainder += event.angleDelta().y();
    const int lines = wheelRemainder / 120;
    wheelRemainder %= 120;
    for (int i = 0; i < std::abs(lines) && IsWindow(hwnd); ++i)
        SendMessage(hwnd, WM_VSCROLL, lines > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    // One end message closes the run of lines, and none is sent when the wheel has not yet made a
    // whole line.
    if (lines != 0 && IsWindow(hwnd))
        SendMessage(hwnd, WM_VSCROLL, SB_ENDSCROLL, 0);
}

BOOL GetCursorPos(POINT* point)
{
    if (point == nullptr)
        return FALSE;
    const QPoint p = QCursor::pos();
    *point = POINT{p.x(), p.y()};
    return TRUE;
}
