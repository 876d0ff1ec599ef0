// Dialogs from templates. A dialog is a window of the dialog class, whose window procedure is
// the dialog manager (DefDlgProc); it calls the dialog procedure and does for the dialog
// what the procedure leaves to it. Its controls are child windows of their classes
// ("BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR", or one the program has
// registered), so every window function works on dialogs and controls alike.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/user/dialogs/dialog_messages.h"
#include "platform/user/dialogs/message_box.h" // IDOK, IDCANCEL
#include "platform/user/message_loop.h"
#include "platform/user/dialogs/dialog_template.h"
#include "platform/gdi/gdi_types.h"

// The name of the dialog class.
inline constexpr std::string_view kDialogClassName = "#32770";

// Hands the window layer the dialog class and the standard controls, which it then has without
// their being registered, and makes message boxes show on the screen once the program registers
// a class (except on Qt's offscreen platform, where no one could answer a box: there they keep
// their default answer). The application session does it before the first window; so does the
// test run.
void InstallDialogManager();

// The dialog procedure: TRUE when it handled the message. For WM_INITDIALOG, TRUE asks the
// dialog to put the focus on its first control that takes it.
using DLGPROC = std::function<BOOL(HWND, UINT, WPARAM, LPARAM)>;

// Runs the dialog modally and returns the result given to EndDialog; -1 when it cannot be made.
// WM_INITDIALOG carries param as its lParam. While it runs, the dialog handles its keys (Tab,
// Enter, Esc, arrows in a group, Alt and a mnemonic) through IsDialogMessage.
int DialogBox(const DialogTemplate& dialogTemplate, HWND owner, DLGPROC procedure);
int DialogBoxParam(const DialogTemplate& dialogTemplate, HWND owner, DLGPROC procedure, LPARAM param);

// Makes a modeless dialog and returns it after WM_INITDIALOG (shown when the template's style
// has WS_VISIBLE); null when it cannot be made. The program's loop hands the dialog's keys to
// IsDialogMessage, and DestroyWindow ends the dialog.
HWND CreateDialog(const DialogTemplate& dialogTemplate, HWND owner, DLGPROC procedure);
HWND CreateDialogParam(const DialogTemplate& dialogTemplate, HWND owner, DLGPROC procedure, LPARAM param);

// The keyboard of a dialog: when the message is a key for the dialog or one of its controls that
// the dialog handles (Tab and Shift+Tab to the next or previous control with WS_TABSTOP, Enter
// to the focused push button or the default button, Esc as Cancel unless the Cancel button is
// disabled, an arrow key on a button to the next control of its group (on an automatic radio
// button to the next radio button, checking it), Alt and the letter that '&' marks in a
// control's text), it handles it and returns TRUE; the message must then not go to its window.
// FALSE for everything else. Any window with child controls has the same keys through it
// (Enter is IDOK in a window that names no default button).
BOOL IsDialogMessage(HWND dialog, MSG* message);

// Ends a modal dialog with the result once its procedure returns; a modeless dialog is hidden.
BOOL EndDialog(HWND dialog, int result);

// The window procedure of the dialog class.
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The child window with the id (of a dialog or any other window).
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

// The text of a control cut to size - 1 characters and zero-terminated; returns its length.
UINT GetDlgItemText(HWND dialog, int id, char* buffer, int size);
std::string GetDlgItemText(HWND dialog, int id);
BOOL SetDlgItemText(HWND dialog, int id, std::string_view text);
// The number in a control's text: blanks around it allowed, a minus sign when isSigned;
// anything else, or a number outside 16 bits, gives 0 with *translated FALSE.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);

BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks the radio button check and clears the others with ids from first to last.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);

// Converts a rectangle in dialog units to pixels of the dialog's font.
BOOL MapDialogRect(HWND dialog, RECT* rect);
// The template id of a dialog; 0 for other windows.
int DialogTemplateId(HWND dialog);
// A device context on a window's surface outside its paint cycle, shown once the caller is
// done; freed with DeleteDC. A dialog procedure paints its face with it during WM_PAINT; what
// is drawn on a static rectangle or frame stays (the static paints its own face only when its
// size changes).
HDC GetDialogDC(HWND window);
// The dialog that holds a control (the dialog itself for a dialog); null otherwise.
HWND DialogOf(HWND window);
