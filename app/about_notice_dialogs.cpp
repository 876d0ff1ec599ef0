#include "app/about_notice_dialogs.h"

#include "platform/dialog.h"
#include "platform/message_box.h"
#include "resources/dialogs.h"

const char kAboutText[] =
    "Vellumi  Version 1.3\n\n"
    "A picture browser that keeps a thumbnail of every picture it shows, so that a directory "
    "opens fast the second time.\n\n"
    "Made by the Vellumi developers. Use it freely; it comes as it is, without any warranty.";

void ShowNotice(HWND mainWindow, int& importantMsg)
{
    if (importantMsg != 1)
        return;
    int result = 1;
    DialogBox(*DialogResource(kNoticeDialogId), mainWindow, [&result](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> BOOL {
        switch (message) {
        case WM_INITDIALOG:
            CheckDlgButton(dialog, kNoticeShowAlwaysBox, BST_CHECKED);
            result = 1;
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == kNoticeShowAlwaysBox && HIWORD(wParam) == BN_CLICKED) {
                result = IsDlgButtonChecked(dialog, kNoticeShowAlwaysBox) == BST_CHECKED ? 1 : 0;
                return TRUE;
            }
            // OK ends with the result; so do Esc and the close box, which the notice has no
            // button of its own for.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, result);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
        }
    });
    importantMsg = result;
}

void ShowAbout(HWND mainWindow)
{
    DialogBox(*DialogResource(kAboutDialogId), mainWindow, [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> BOOL {
        switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
        }
    });
}
