// The keyboard of a dialog (IsDialogMessage) and the groups of its controls.
#include <QChar>
#include <algorithm>

#include "platform/user/input.h"
#include "platform/user/dialogs/qt/dialog_window.h"
#include "platform/user/qt/window_object.h"

namespace {

// The control of the dialog that has the keys; null when the focus is elsewhere.
HWND FocusIn(HWND dialog)
{
    const HWND focus = GetFocus();
    return focus != nullptr && IsChild(dialog, focus) ? focus : nullptr;
}

void SendCommand(HWND dialog, int id)
{
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The control of the dialog that holds the focus: the focus window or the ancestor of it
// that is the dialog's child; null when the focus is elsewhere.
HWND ControlHoldingFocus(HWND dialog)
{
    HWND control = FocusIn(dialog);
    while (control != nullptr && GetParent(control) != dialog)
        control = GetParent(control);
    return control;
}

// Tab: the next (or previous) control with WS_TABSTOP that takes the focus, counted from the
// control that has it (which need not be a tab stop itself: it may have been clicked), or
// from either end when the focus is elsewhere.
void NextTabStop(HWND dialog, bool backwards)
{
    const std::vector<HWND> controls = DialogControls(dialog);
    const std::size_t count = controls.size();
    if (count == 0)
        return;
    const auto it = std::find(controls.begin(), controls.end(), ControlHoldingFocus(dialog));
    const std::size_t from = it != controls.end() ? static_cast<std::size_t>(it - controls.begin())
                                                  : (backwards ? 0 : count - 1);
    for (std::size_t step = 1; step <= count; ++step) {
        const HWND control = controls[backwards ? (from + count - step) % count : (from + step) % count];
        if (ControlTakesFocus(control) && (StyleOf(control) & WS_TABSTOP) != 0) {
            GiveDialogFocus(control);
            return;
        }
    }
}

// Enter: the focused push button, else the default button when it is there and usable. A
// window that is not a dialog names no default button: Enter is IDOK there.
void PressEnter(HWND dialog)
{
    const HWND focus = FocusIn(dialog);
    if (focus != nullptr && IsPushButton(focus)) {
        ClickButton(focus);
        return;
    }
    const LRESULT defId = SendMessage(dialog, DM_GETDEFID, 0, 0);
    const int defaultId = HIWORD(defId) == DC_HASDEFID ? LOWORD(defId) : IDOK;
    const HWND button = GetDlgItem(dialog, defaultId);
    if (button != nullptr && (!IsWindowEnabled(button) || (StyleOf(button) & WS_VISIBLE) == 0))
        return;
    SendCommand(dialog, defaultId);
}

// Alt and a letter: the control whose text marks that letter with '&' acts; a label passes
// the focus to the next control that takes it. False when no text marks it.
bool PressMnemonic(HWND dialog, QChar letter)
{
    const std::vector<HWND> controls = DialogControls(dialog);
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        const HWND control = *it;
        if (ControlMnemonic(control) != letter || (StyleOf(control) & WS_VISIBLE) == 0 || !IsWindowEnabled(control))
            continue;
        if (ControlTakesFocus(control) && !IsGroupBox(control)) { // a button
            SetFocus(control);
            ClickButton(control);
            return true;
        }
        const auto next = std::find_if(std::next(it), controls.end(), ControlTakesFocus);
        if (next != controls.end())
            GiveDialogFocus(*next);
        return true;
    }
    return false;
}

// An arrow key on a button moves to the next (or previous) control of its group that takes the
// focus; an automatic radio button moves to the next radio button of its group and checks it.
// False when the focus is on no button (other controls have their own use for the arrows).
bool PressArrowInGroup(HWND dialog, bool backwards)
{
    const HWND focus = FocusIn(dialog);
    if (focus == nullptr || !IsButton(focus))
        return false;
    const bool radio = IsAutoRadioButton(focus);
    std::vector<HWND> stops;
    for (HWND c : GroupOf(focus))
        if (c == focus || (ControlTakesFocus(c) && (!radio || IsAutoRadioButton(c))))
            stops.push_back(c);
    const auto at = std::find(stops.begin(), stops.end(), focus) - stops.begin();
    const auto count = static_cast<std::ptrdiff_t>(stops.size());
    const HWND next = stops[static_cast<std::size_t>((at + (backwards ? count - 1 : 1)) % count)];
    if (radio) {
        SetFocus(next);
        ClickButton(next);
    } else {
        GiveDialogFocus(next);
    }
    return true;
}

} // namespace

void PressCancel(HWND dialog)
{
    const HWND cancel = GetDlgItem(dialog, IDCANCEL);
    if (cancel == nullptr || IsWindowEnabled(cancel))
        SendCommand(dialog, IDCANCEL);
}

// Any window with controls has the dialog keys through it, not only a dialog.
BOOL IsDialogMessage(HWND dialog, MSG* message)
{
    if (message == nullptr || !IsWindow(dialog) || (message->hwnd != dialog && !IsChild(dialog, message->hwnd)))
        return FALSE;
    if (message->message == WM_SYSKEYDOWN) {
        const auto key = static_cast<char>(message->wParam);
        const bool letter = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
        return letter && PressMnemonic(dialog, QChar(key).toLower()) ? TRUE : FALSE;
    }
    if (message->message != WM_KEYDOWN)
        return FALSE;
    switch (message->wParam) {
    case VK_TAB: NextTabStop(dialog, GetKeyState(VK_SHIFT) < 0); return TRUE;
    case VK_RETURN: PressEnter(dialog); return TRUE;
    case VK_ESCAPE: PressCancel(dialog); return TRUE;
    case VK_UP:
    case VK_LEFT: return PressArrowInGroup(dialog, true) ? TRUE : FALSE;
    case VK_DOWN:
    case VK_RIGHT: return PressArrowInGroup(dialog, false) ? TRUE : FALSE;
    default: return FALSE;
    }
}

std::vector<HWND> GroupOf(HWND member)
{
    const std::vector<HWND> siblings = DialogControls(GetParent(member));
    const auto it = std::find(siblings.begin(), siblings.end(), member);
    if (it == siblings.end())
        return {};
    const auto isGroupStart = [](HWND h) { return (StyleOf(h) & WS_GROUP) != 0; };
    auto first = it;
    while (first != siblings.begin() && !isGroupStart(*first))
        --first;
    auto last = std::next(it);
    while (last != siblings.end() && !isGroupStart(*last))
        ++last;
    return std::vector<HWND>(first, last);
}

void GiveDialogFocus(HWND control)
{
    SetFocus(control);
    if (GetFocus() == control)
        SelectAllText(control);
}

void CheckInGroup(HWND radio)
{
    // The group's tab stop goes with the check, so that Tab comes back to the checked button.
    const std::vector<HWND> group = GroupOf(radio);
    const bool tabStop = std::any_of(group.begin(), group.end(),
                                     [](HWND c) { return IsAutoRadioButton(c) && (StyleOf(c) & WS_TABSTOP) != 0; });
    for (HWND c : group) {
        if (!IsAutoRadioButton(c))
            continue;
        SendMessage(c, BM_SETCHECK, c == radio ? BST_CHECKED : BST_UNCHECKED, 0);
        if (tabStop)
            SetWindowLongPtr(c, GWL_STYLE,
                             static_cast<LONG_PTR>(c == radio ? StyleOf(c) | WS_TABSTOP : StyleOf(c) & ~WS_TABSTOP));
    }
}
