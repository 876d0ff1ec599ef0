// The services that dialog procedures call on their controls, by id.
#include "platform/user/dialogs/dialog.h"

#include <algorithm>
#include <cstring>

#include "platform/user/message_loop.h"
#include "platform/user/window.h"
#include "platform/user/dialogs/qt/dialog_window.h"

HWND GetDlgItem(HWND dialog, int id) { return ChildWindowFromId(dialog, id); }

int GetDlgCtrlID(HWND control) { return ChildWindowId(control); }

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessage(GetDlgItem(dialog, id), message, wParam, lParam);
}

UINT GetDlgItemText(HWND dialog, int id, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    const std::string text = GetDlgItemText(dialog, id);
    // One byte is kept for the zero: with size 5, "Cancel" is cut to "Canc" and 4 is returned.
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<UINT>(n);
}

std::string GetDlgItemText(HWND dialog, int id) { return GetWindowText(GetDlgItem(dialog, id)); }

BOOL SetDlgItemText(HWND dialog, int id, std::string_view text)
{
    const HWND control = GetDlgItem(dialog, id);
    if (control == nullptr)
        return FALSE;
    SetWindowText(control, text);
    // Tells whether the control still exists after the change, not whether it took the text.
    return IsWindow(control);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    // Cleared first, so that each early return below reports failure without further work.
    if (translated != nullptr)
        *translated = FALSE;
    const HWND control = GetDlgItem(dialog, id);
    if (control == nullptr)
        return 0;
    const std::string text = GetWindowText(control);
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    // Without isSigned a '-' is left in place, where it counts as no digit and makes the
    // conversion fail.
    if (isSigned && i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    const std::size_t digitsStart = i;
    long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        // Tested after each digit, so value never exceeds 655359 and cannot overflow, however long
        // the text is.
        if (value > 65535)
            return 0;
        ++i;
    }
    const bool hadDigits = i > digitsStart;
    while (i < text.size() && text[i] == ' ')
        ++i;
    // Rejects text without digits, such as "" or "-", and text with something left over, such as
    // "12a" or "1 2".
    if (!hadDigits || i != text.size())
        return 0;
    if (negative)
        value = -value;
    // 40000 passes as unsigned but fails here as signed.
    if (isSigned && (value < -32768 || value > 32767))
        return 0;
    if (translated != nullptr)
        *translated = TRUE;
    // A negative number comes back in unsigned form; the caller casts it to int to get, say, -5
    // again.
    return static_cast<UINT>(value);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    // The same bits read two ways: 0xFFFFFFFF becomes "-1" when signed and "4294967295" otherwise.
    const std::string text = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    return SetDlgItemText(dialog, id, text);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    const HWND button = GetDlgItem(dialog, id);
    if (button == nullptr)
        return FALSE;
    SendMessage(button, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    // Any answer other than BST_CHECKED is returned as BST_UNCHECKED.
    return SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    if (!IsWindow(dialog))
        return FALSE;
    // A check outside first to last leaves the whole range cleared.
    for (HWND control : DialogControls(dialog)) {
        const int id = GetDlgCtrlID(control);
        if (id >= first && id <= last)
            SendMessage(control, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}
