// Scripting open dialogs: a test (or a batch tool) acts on a dialog while it runs, the way a
// user would, and reads what the dialog did. Nothing waits for a person.
#pragma once
#include <functional>
#include <string_view>

#include "platform/user/dialogs/dialog.h"

// While one lives, every dialog that opens calls its script once it is shown (nested dialogs
// too, each with its own handle). A dialog still open when the script returns is ended with
// IDCANCEL, so no dialog outlives its script. In batch mode a dialog without a script is
// cancelled at once, after WM_INITDIALOG.
class ScopedDialogScript {
public:
    using Script = std::function<void(HWND dialog)>;
    explicit ScopedDialogScript(Script script);
    ~ScopedDialogScript();
    ScopedDialogScript(const ScopedDialogScript&) = delete;
    ScopedDialogScript& operator=(const ScopedDialogScript&) = delete;

private:
    Script previous_;
};

// The user's actions. Each returns false when the control is missing, hidden or disabled.
bool ClickDlgItem(HWND dialog, int id);                           // a button, as by the mouse
bool TypeDlgItemText(HWND dialog, int id, std::string_view text); // focus the field, replace its text
bool FocusDlgItem(HWND dialog, int id);                           // click or Tab into a control
bool SelectDlgListItem(HWND dialog, int id, int index);           // list box or combo box entry
bool DoubleClickDlgListItem(HWND dialog, int id, int index);
// A scroll bar control: SB_LINEUP … SB_BOTTOM as clicks, SB_THUMBTRACK as a drag of the thumb
// to position followed by its release.
bool ScrollDlgItem(HWND dialog, int id, WORD code, int position = 0);
// Keys to the control with the focus (or the dialog): Enter, Esc and Tab do what they do
// in a dialog.
enum class DialogKey { Enter, Escape, Tab, BackTab, Up, Down };
void PressDialogKey(HWND dialog, DialogKey key);
// True once the dialog was ended with EndDialog (it goes when its DialogBox returns).
bool DialogEnded(HWND dialog);
// Alt and a letter, as typed on the control with the focus.
void PressDialogMnemonic(HWND dialog, char letter);
// Runs the event loop for up to milliseconds (timers and painting go on meanwhile).
void PumpDialogEvents(int milliseconds);
