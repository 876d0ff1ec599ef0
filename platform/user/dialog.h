// Modal dialogs from templates, run by a dialog procedure, and the services that dialog
// procedures call on their controls.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/user/dialog_messages.h"
#include "platform/user/message_box.h" // IDOK, IDCANCEL
#include "platform/user/dialog_template.h"
#include "platform/gdi/gdi_types.h"

// The dialog procedure: TRUE when it handled the message. For WM_INITDIALOG, TRUE asks the
// dialog to put the focus on its first control that takes it.
using DLGPROC = std::function<BOOL(HWND, UINT, WPARAM, LPARAM)>;

// Runs the dialog modally and returns the result given to EndDialog; -1 when it cannot be made.
// WM_INITDIALOG carries param as its lParam.
int DialogBox(const DialogTemplate& dialogTemplate, HWND owner, DLGPROC procedure);
int DialogBoxParam(const DialogTemplate& dialogTemplate, HWND owner, DLGPROC procedure, LPARAM param);
BOOL EndDialog(HWND dialog, int result);

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
// A message to a dialog or one of its controls (the dialog's procedure, or the control).
LRESULT SendDialogMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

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

// Window services on dialogs and their controls.
BOOL EnableDialogWindow(HWND window, BOOL enable);
BOOL IsDialogWindowEnabled(HWND window);
BOOL ShowDialogWindow(HWND window, int showCommand); // SW_HIDE hides, anything else shows
BOOL IsDialogWindowVisible(HWND window);
BOOL SetDialogWindowText(HWND window, std::string_view text);
std::string GetDialogWindowText(HWND window);
// Repaints later (as after InvalidateRect), or now (as UpdateWindow does).
BOOL InvalidateDialogWindow(HWND window);
BOOL UpdateDialogWindow(HWND window);
HWND SetDialogFocus(HWND control); // returns the control that had the focus
HWND GetDialogFocus(HWND dialog);
RECT GetDialogClientRect(HWND window);
// A dialog's rectangle on the screen without the window manager's frame; a control's on the
// screen too.
RECT GetDialogWindowRect(HWND window);
BOOL DialogClientToScreen(HWND window, POINT* point);
BOOL DialogScreenToClient(HWND window, POINT* point);
// Moves and sizes a dialog (in screen coordinates) or a control (in its dialog's client area)
// as SetWindowPos does.
BOOL SetDialogWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// The dialog or control under a point of the screen; nullptr when no dialog is there.
HWND DialogWindowFromPoint(POINT screenPoint);
// Converts a rectangle in dialog units to pixels of the dialog's font.
BOOL MapDialogRect(HWND dialog, RECT* rect);
BOOL IsDialogHandle(HWND window);
// The template id of a dialog; 0 for other windows.
int DialogTemplateId(HWND dialog);
// A device context on the surface that a dialog procedure paints on: the dialog's own
// (during WM_PAINT, under its controls) or that of a static rectangle or frame, which keeps
// what is drawn. For painting it; freed with DeleteDC. What is drawn on a
// static stays; what is drawn on the dialog outside WM_PAINT goes with its next paint.
HDC GetDialogDC(HWND window);
// The dialog that holds a control (the dialog itself for a dialog); nullptr otherwise.
HWND DialogOf(HWND window);
