// The keyboard of a dialog (IsDialogMessage) and the groups of its controls.
#include <QChar>
#include <algorithm>

#include "platform/user/input.h"
#include "platform/user/qt/dialog_window.h"
#include "platform/user/qt/window_object.h"

namespace {

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }

// The control of the dialog that has the keys; null when the focus is elsewhere.
HWND FocusIn(HWND dialog)
{
    const HWND focus = GetFocus();
    return focus != nullptr && IsChild(dialog, focus) ? focus : nullptr;
}

void SendCommand(HWND dialog, int id)
{
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Tab: the next (or previous) control with WS_TABSTOP that takes the focus.
void NextTabStop(HWND dialog, bool backwards)
{
    std::vector<HWND> stops;
    for (HWND control : DialogControls(dialog))
        if (ControlTakesFocus(control) && (StyleOf(control) & WS_TABSTOP) != 0)
            stops.push_back(control);
    if (stops.empty())
        return;
    const auto it = std::find(stops.begin(), stops.end(), FocusIn(dialog));
    std::size_t at = it == stops.end() ? (backwards ? 0 : stops.size() - 1) : static_cast<std::size_t>(it - stops.begin());
    at = backwards ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
    GiveDialogFocus(stops[at]);
}

// Enter: the focused push button, else the default button when it is there and usable.
void PressEnter(HWND dialog)
{
    const HWND focus = FocusIn(dialog);
    if (focus != nullptr && IsPushButton(focus)) {
        ClickButton(focus);
        return;
    }
    const int defaultId = LOWORD(SendMessage(dialog, DM_GETDEFID, 0, 0));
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

// An arrow key on an automatic radio button moves to the next (or previous) one of its group
// and checks it. False when the focus is on no such button.
bool PressArrowInGroup(HWND dialog, bool backwards)
{
    const HWND focus = FocusIn(dialog);
    if (focus == nullptr || !IsAutoRadioButton(focus))
        return false;
    std::vector<HWND> radios;
    for (HWND c : GroupOf(focus))
        if (IsAutoRadioButton(c) && (c == focus || ControlTakesFocus(c)))
            radios.push_back(c);
    const auto at = std::find(radios.begin(), radios.end(), focus) - radios.begin();
    const auto count = static_cast<std::ptrdiff_t>(radios.size());
    const HWND next = radios[static_cast<std::size_t>((at + (backwards ? count - 1 : 1)) % count)];
    SetFocus(next);
    ClickButton(next);
    return true;
}

} // namespace

BOOL IsDialogMessage(HWND dialog, MSG* message)
{
    if (message == nullptr || DialogStateOf(dialog) == nullptr || (message->hwnd != dialog && !IsChild(dialog, message->hwnd)))
        return FALSE;
    if (message->message == WM_SYSKEYDOWN) {
        const auto key = static_cast<char>(message->wParam);
        const bool letter = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
        return letter && PressMnemonic(dialog, QChar(key).toLower()) ? TRUE : FALSE;
    }
    if (message->message != WM_KEYDOWN)
        return FALSE;
    switch (message->wParam) {
    case VK_TAB:
        NextTabStop(dialog, GetKeyState(VK_SHIFT) < 0);
        return TRUE;
    case VK_RETURN:
        PressEnter(dialog);
        return TRUE;
    case VK_ESCAPE:
        SendCommand(dialog, IDCANCEL);
        return TRUE;
    case VK_UP:
    case VK_LEFT:
        return PressArrowInGroup(dialog, true) ? TRUE : FALSE;
    case VK_DOWN:
    case VK_RIGHT:
        return PressArrowInGroup(dialog, false) ? TRUE : FALSE;
    default:
        return FALSE;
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
    for (HWND c : GroupOf(radio))
        if (IsAutoRadioButton(c))
            SendMessage(c, BM_SETCHECK, c == radio ? BST_CHECKED : BST_UNCHECKED, 0);
}
