/*
 * Asks for the seconds per picture in a modal dialog. The number passes from the caller's variable
 * into the edit field, and on OK back through SecondsFromText.
 */
#include "app/diashow_play_dialog.h"

#include "platform/user/dialogs/dialog.h"
#include "platform/user/dialogs/dialog_messages.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/user/window.h"
#include "resources/diashow_dialog.h"

// Reads at most two leading digits, so the result lies between 0 and 99: "12" goes 1, then 12;
// "7x" gives 7; "" and "x7" give 0.
std::int16_t SecondsFromText(std::string_view text)
{
    std::int16_t seconds = 0;
    for (char c : text.substr(0, 2)) {
        if (c < '0' || c > '9')
            break;
        seconds = static_cast<std::int16_t>(seconds * 10 + (c - '0'));
    }
    return seconds;
}

// Returns 1 for OK and 0 for Cancel, which leaves secondsPerPicture untouched.
int PlayDiashowDialog(HWND owner, std::int16_t& secondsPerPicture)
{
    return DialogBox(kPlayDiashowDialog, owner,
                     [&secondsPerPicture](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> BOOL {
                         switch (message) {
                         case WM_INITDIALOG:
                             SetDlgItemInt(dialog, kPlaySecondsEdit, static_cast<UINT>(secondsPerPicture), FALSE);
                             // Two characters, matching what SecondsFromText reads.
                             SendDlgItemMessage(dialog, kPlaySecondsEdit, EM_LIMITTEXT, 2, 0);
                             return TRUE;
                         case WM_COMMAND:
                             if (LOWORD(wParam) == IDOK) {
                                 // An empty field stores 0, with which DiashowTimerTick moves on
                                 // at every tick.
                                 secondsPerPicture = SecondsFromText(GetDlgItemText(dialog, kPlaySecondsEdit));
                                 EndDialog(dialog, 1);
                                 return TRUE;
                             }
                             if (LOWORD(wParam) == IDCANCEL) {
                                 EndDialog(dialog, 0);
                                 return TRUE;
                             }
                             return FALSE;
                         default: return FALSE;
                         }
                     });
}
