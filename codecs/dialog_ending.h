// The ending of the codecs' option dialogs.
#pragma once
#include "platform/user/dialogs/dialog.h"
#include "platform/user/dialogs/message_box.h"

// OK ends the dialog with 1 and Cancel with 0; false for any other control.
inline bool EndOnOkOrCancel(HWND dialog, int id)
{
    if (id != IDOK && id != IDCANCEL)
        return false;
    EndDialog(dialog, id == IDOK ? 1 : 0);
    return true;
}
