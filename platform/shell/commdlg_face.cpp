// The standard faces of the open and save dialogs.
#include "platform/shell/commdlg.h"
#include "platform/user/dialogs/message_box.h"

namespace {

// WS_VISIBLE is part of each control's style here, while the dialog's own style below leaves it
// out.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// Both faces share this one table, so moving or restyling an item changes the open and the save
// dialog alike. The directory list lacks LBS_SORT, unlike the file list, because its rows run from
// the root downwards and sorting would break that order. SS_NOPREFIX keeps an '&' in a directory
// name visible instead of making it a mnemonic. A combo box's height includes its dropped list,
// which is why the drive box may reach 114 + 68 = 182 in a face 134 high.
constexpr DialogItemTemplate kFaceItems[] = {
    {ControlClass::Static, kFileNameLabel, "File &Name:", kChild | SS_LEFT, 6, 6, 76, 9},
    {ControlClass::Edit, kFileNameEdit, "", kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 6, 16, 90, 12},
    {ControlClass::ListBox, kFileList, "", kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY, 6, 32,
     90, 68},
    {ControlClass::Static, -1, "&Directories:", kChild | SS_LEFT, 110, 6, 92, 9},
    {ControlClass::Static, kCurrentDirectoryText, "", kChild | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 110, 18, 92, 9},
    {ControlClass::ListBox, kDirectoryList, "", kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 110, 32, 92,
     68},
    {ControlClass::Static, kFileTypeLabel, "List Files of &Type:", kChild | SS_LEFT, 6, 104, 90, 9},
    {ControlClass::ComboBox, kFileTypeBox, "", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 6, 114, 90, 36},
    {ControlClass::Static, kDriveLabel, "Dri&ves:", kChild | SS_LEFT, 110, 104, 92, 9},
    {ControlClass::ComboBox, kDriveList, "", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 110, 114, 92, 68},
    {ControlClass::Button, IDOK, "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 208, 6, 50, 14},
    {ControlClass::Button, IDCANCEL, "Cancel", kChild | WS_TABSTOP | BS_PUSHBUTTON, 208, 24, 50, 14},
    {ControlClass::Button, kHelpButton, "&Help", kChild | WS_TABSTOP | BS_PUSHBUTTON, 208, 46, 50, 14},
    {ControlClass::Button, kReadOnlyBox, "&Read Only", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 208, 68, 50, 12},
};

// The width of 264 leaves a margin of 6 beside the buttons, which end at 208 + 50 = 258.
constexpr DialogTemplate kOpenFace = {
    1636, "Open", "Helv", 8, kDialogStyle, 36, 24, 264, 134, kFaceItems, nullptr,
};
constexpr DialogTemplate kSaveFace = {
    1637, "Save As", "Helv", 8, kDialogStyle, 36, 24, 264, 134, kFaceItems, nullptr,
};

} // namespace

// The reference is to a constant with static storage, so it stays valid for the whole run.
const DialogTemplate& OpenFileDialogTemplate() { return kOpenFace; }
const DialogTemplate& SaveFileDialogTemplate() { return kSaveFace; }
