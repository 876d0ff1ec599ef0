/*
 * Turns test input into Qt events and hands them to a window's widget with sendEvent, so handlers
 * have run by the time a mouse, wheel or key helper returns. Win32-style buttons, key flags and
 * virtual keys are first translated to their Qt counterparts; clicks, drags and taps are then
 * built from single presses, moves and releases. Menu commands take another route: messages to the
 * window, with the command posted and the message loop pumped. Input for a window without a client
 * widget is dropped silently, so a test notices only by the missing effect.
 */
#include "tests/support/window_input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QScrollBar>
#include <QWidget>
#include <cctype>
#include <optional>

#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/message_loop.h"
#include "platform/user/window.h"
#include "platform/user/window_messages.h"
#include "platform/user/qt/window_qt.h"

namespace {

Qt::MouseButton QtButton(MouseButton button)
{
    switch (button) {
    case MouseButton::Right: return Qt::RightButton;
    case MouseButton::Middle: return Qt::MiddleButton;
    case MouseButton::Left: break;
    }
    return Qt::LeftButton;
}

// Reads only the Shift, Control and Alt bits and ignores button bits, which is why MouseMoveTo can
// pass its mixed word here and to QtButtons alike.
Qt::KeyboardModifiers QtModifiers(UINT keys)
{
    Qt::KeyboardModifiers modifiers;
    if ((keys & MK_SHIFT) != 0)
        modifiers |= Qt::ShiftModifier;
    if ((keys & MK_CONTROL) != 0)
        modifiers |= Qt::ControlModifier;
    if ((keys & kAltKey) != 0)
        modifiers |= Qt::AltModifier;
    return modifiers;
}

Qt::MouseButtons QtButtons(UINT flags)
{
    Qt::MouseButtons buttons;
    if ((flags & MK_LBUTTON) != 0)
        buttons |= Qt::LeftButton;
    if ((flags & MK_RBUTTON) != 0)
        buttons |= Qt::RightButton;
    if ((flags & MK_MBUTTON) != 0)
        buttons |= Qt::MiddleButton;
    return buttons;
}

// Sends one mouse event to the window's client widget (a control's own widget), as Qt
// delivers it.
void SendMouse(HWND hwnd, QEvent::Type type, POINT at, Qt::MouseButton button, Qt::MouseButtons buttons, UINT keys)
{
    QWidget* client = FocusWidget(hwnd);
    if (client == nullptr)
        return;
    const QPointF local(at.x, at.y);
    QMouseEvent event(type, local, client->mapToGlobal(local), button, buttons, QtModifiers(keys));
    QApplication::sendEvent(client, &event);
}

// The Qt key of a virtual key; nullopt for one that has none here.
std::optional<int> QtKey(UINT vk)
{
    // Letter and digit virtual keys equal their upper-case ASCII codes, so 'C' gives Key_A + 2.
    // Lower-case codes do not count as letters: in the Win32 numbering 'p' is 0x70, which is
    // VK_F1.
    if (vk >= 'A' && vk <= 'Z')
        return Qt::Key_A + static_cast<int>(vk - 'A');
    if (vk >= '0' && vk <= '9')
        return Qt::Key_0 + static_cast<int>(vk - '0');
    // Covers F1 to F24; VK_F1 + 4 becomes Key_F5.
    if (vk >= VK_F1 && vk <= VK_F1 + 23)
        return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
    switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_SHIFT: return Qt::Key_Shift;
    case VK_CONTROL: return Qt::Key_Control;
    case VK_MENU: return Qt::Key_Alt;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_HELP: return Qt::Key_Help;
    case VK_OEM_PLUS:
    case VK_ADD: return Qt::Key_Plus;
    case VK_OEM_MINUS:
    case VK_SUBTRACT: return Qt::Key_Minus;
    default: return std::nullopt;
    }
}

// The character a key types with the key state, as Qt reports it; empty for none.
QString TypedText(UINT vk, UINT keys)
{
    const bool shift = (keys & MK_SHIFT) != 0;
    const bool control = (keys & MK_CONTROL) != 0;
    if (vk >= 'A' && vk <= 'Z') {
        // Control with a letter types a control character: Ctrl+C gives 'C' - 'A' + 1 = 3. Control
        // is tested before Shift, so Ctrl+Shift+C gives 3 as well.
        if (control)
            return QString(QChar(static_cast<char16_t>(vk - 'A' + 1)));
        return QString(QChar(static_cast<char16_t>(shift ? vk : std::tolower(static_cast<int>(vk)))));
    }
    // A shifted digit types a symbol that depends on the keyboard layout, so it yields no text
    // here.
    if (vk >= '0' && vk <= '9' && !control && !shift)
        return QString(QChar(static_cast<char16_t>(vk)));
    switch (vk) {
    case VK_SPACE: return QStringLiteral(" ");
    case VK_RETURN: return QStringLiteral("\r");
    case VK_BACK: return QStringLiteral("\b");
    case VK_TAB: return QStringLiteral("\t");
    case VK_ESCAPE: return QStringLiteral("\x1b");
    default: return {};
    }
}

void SendKey(HWND hwnd, UINT vk, UINT keys, bool down)
{
    QWidget* client = FocusWidget(hwnd);
    const std::optional<int> key = QtKey(vk);
    if (client == nullptr || !key)
        return;
    Qt::KeyboardModifiers modifiers = QtModifiers(keys);
    // Plus and minus share one Qt key between the main block and the number pad; this modifier is
    // what tells VK_ADD from VK_OEM_PLUS.
    if (vk == VK_ADD || vk == VK_SUBTRACT)
        modifiers |= Qt::KeypadModifier;
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, *key, modifiers, TypedText(vk, keys));
    QApplication::sendEvent(client, &event);
}

// The popups from the menu down to the item with the id (with their positions), or false.
bool FindItemPath(HMENU menu, UINT id, std::vector<std::pair<HMENU, int>>& path)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (HMENU popup = GetSubMenu(menu, i)) {
            // Pushed before the search goes down and popped when it fails, so on success the path
            // holds just the enclosing popups, outermost first.
            path.emplace_back(popup, i);
            if (FindItemPath(popup, id, path))
                return true;
            path.pop_back();
        } else if (GetMenuItemID(menu, i) == id) {
            return true;
        }
    }
    return false;
}

} // namespace

void MouseDownAt(HWND hwnd, POINT at, MouseButton button, UINT keys)
{
    // Qt counts the pressed button among the held ones during a press, but no longer during its
    // release, hence NoButton in MouseUpAt.
    SendMouse(hwnd, QEvent::MouseButtonPress, at, QtButton(button), QtButton(button), keys);
}

void MouseUpAt(HWND hwnd, POINT at, MouseButton button, UINT keys)
{
    SendMouse(hwnd, QEvent::MouseButtonRelease, at, QtButton(button), Qt::NoButton, keys);
}

void MouseMoveTo(HWND hwnd, POINT at, UINT buttonsAndKeys)
{
    SendMouse(hwnd, QEvent::MouseMove, at, Qt::NoButton, QtButtons(buttonsAndKeys), buttonsAndKeys);
}

void ClickAt(HWND hwnd, POINT at, MouseButton button, UINT keys)
{
    MouseDownAt(hwnd, at, button, keys);
    MouseUpAt(hwnd, at, button, keys);
}

void DoubleClickAt(HWND hwnd, POINT at, MouseButton button, UINT keys)
{
    ClickAt(hwnd, at, button, keys);
    // Qt delivers the double-click event in place of the second press, so no ordinary press is
    // sent here.
    SendMouse(hwnd, QEvent::MouseButtonDblClick, at, QtButton(button), QtButton(button), keys);
    MouseUpAt(hwnd, at, button, keys);
}

void DragFromTo(HWND hwnd, POINT from, POINT to, MouseButton button, UINT keys, int steps)
{
    MouseDownAt(hwnd, from, button, keys);
    const UINT held = button == MouseButton::Left ? MK_LBUTTON : button == MouseButton::Right ? MK_RBUTTON : MK_MBUTTON;
    // At least one step, which also keeps the division below from dividing by zero.
    steps = std::max(1, steps);
    // Multiplying before dividing makes the last move land exactly on the target: from 10 to 20 in
    // 4 steps gives 12, 15, 17, 20. The start itself gets no move.
    for (int i = 1; i <= steps; ++i)
        MouseMoveTo(hwnd, POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps},
                    held | keys);
    MouseUpAt(hwnd, to, button, keys);
}

void WheelAt(HWND hwnd, POINT at, int delta, UINT keys)
{
    QWidget* client = FocusWidget(hwnd);
    if (client == nullptr)
        return;
    const QPointF local(at.x, at.y);
    QWheelEvent event(local, client->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, QtModifiers(keys),
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(client, &event);
}

void KeyDown(HWND hwnd, UINT virtualKey, UINT keys) { SendKey(hwnd, virtualKey, keys, true); }
void KeyUp(HWND hwnd, UINT virtualKey, UINT keys) { SendKey(hwnd, virtualKey, keys, false); }

void TapKey(HWND hwnd, UINT virtualKey, UINT keys)
{
    // The key-down may destroy the window; its widget lives on until the event loop runs.
    KeyDown(hwnd, virtualKey, keys);
    KeyUp(hwnd, virtualKey, keys);
}

void TypeText(HWND hwnd, std::string_view text)
{
    for (const char c : text) {
        // The cast keeps bytes above 127 from reaching toupper as negative values, which would be
        // undefined.
        const int upper = std::toupper(static_cast<unsigned char>(c));
        const bool letter = upper >= 'A' && upper <= 'Z';
        const bool digit = c >= '0' && c <= '9';
        if (letter || digit || c == ' ') {
            // Upper case is expressed through the key state: 'H' taps the H key with MK_SHIFT, 'h'
            // taps the same key without it. No separate Shift key press is sent.
            const UINT keys = letter && c == upper ? MK_SHIFT : 0;
            TapKey(hwnd, c == ' ' ? VK_SPACE : static_cast<UINT>(upper), keys);
        } else {
            // Focus is looked up anew for each such character, since an earlier one may have moved
            // it.
            HWND focus = GetFocus() != nullptr ? GetFocus() : hwnd;
            SendMessage(focus, WM_CHAR, static_cast<unsigned char>(c), 1);
        }
    }
}

bool ChooseMenuCommand(HWND hwnd, UINT id)
{
    HMENU menu = GetMenu(hwnd);
    std::vector<std::pair<HMENU, int>> path;
    if (menu == nullptr || !FindItemPath(menu, id, path))
        return false;
    for (const auto& [popup, position] : path) {
        SendMessage(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup),
                    MAKELPARAM(static_cast<WORD>(position), 0));
        // The handler of WM_INITMENUPOPUP may destroy the window, after which its menu must not be
        // used.
        if (!IsWindow(hwnd))
            return false;
    }
    // Checked only after the popups were announced, because a program typically enables or grays
    // its items in that handler.
    if ((GetMenuState(menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) != 0)
        return false;
    // Posted rather than sent, so the command runs from the message loop; pumping right away means
    // it has been handled when this returns.
    PostMessage(hwnd, WM_COMMAND, id, 0);
    PumpMessages();
    return true;
}

void PumpFor(std::chrono::milliseconds time)
{
    // A condition that never holds makes the loop run for the full time.
    PumpMessagesUntil([] { return false; }, time);
}

bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    return PumpMessagesUntil(condition, timeout);
}

bool DragScrollThumb(HWND hwnd, std::initializer_list<int> positions)
{
    QWidget* frame = WindowWidget(hwnd);
    // Direct children only, so a scroll bar inside a child control is not picked up by mistake.
    auto* bar = frame != nullptr ? frame->findChild<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (bar == nullptr || !bar->isVisible() || positions.size() == 0)
        return false;
    // QScrollBar emits sliderMoved only while the slider is down, so this must come before the
    // positions are set. Qt clamps each position to the bar's range.
    bar->setSliderDown(true);
    for (int position : positions)
        bar->setSliderPosition(position);
    bar->setSliderDown(false);
    return true;
}
