/*
 * Describes the dialog that asks how long each picture of a slide show stays, as a constant
 * template for DialogResource.
 */
#include "resources/diashow_dialog.h"

#include "platform/user/dialogs/message_box.h"

namespace {

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The loop box uses WS_CHILD instead of kChild, so it lacks WS_VISIBLE and its row, 26 to 38,
// looks empty.
constexpr DialogItemTemplate kItems[] = {
    {ControlClass::Static, -1, "Seconds per picture:", kChild | SS_LEFT, 8, 10, 76, 8},
    {ControlClass::Edit, kPlaySecondsEdit, "", kChild | WS_BORDER | WS_TABSTOP | ES_LEFT, 86, 8, 20, 12},
    {ControlClass::Button, kPlayLoopBox, "   Loop", WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 8, 26, 60, 12},
    {ControlClass::Button, IDOK, "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 8, 44, 46, 14},
    {ControlClass::Button, IDCANCEL, "Cancel", kChild | WS_TABSTOP | BS_PUSHBUTTON, 62, 44, 46, 14},
};

} // namespace

// No item shows an icon, so there is no icon lookup.
const DialogTemplate kPlayDiashowDialog = {
    kPlayDiashowDialogId, "Play Diashow", "MS Sans Serif", 8, kDialogStyle, 40, 40, 116, 66, kItems, nullptr,
};
