// The Choose Path dialog (the file-open dialog with the file list and name hidden) and the
// thumbnail size dialog.
#include "platform/shell/commdlg.h"
#include "resources/dialogs.h"

namespace {

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Also the base style for the edits, lists and combo boxes below: whatever Tab should stop at, not
// only buttons.
constexpr DWORD kButton = kChild | WS_TABSTOP;
constexpr DWORD kHidden = WS_CHILD; // made, but never shown

// The four numbers are x, y, width and height in dialog units. In the bottom row "Processing:"
// ends at 6 + 42 = 48, where the progress bar starts; the bar ends at 128 and the pause button
// runs from 132 to 156, inside the dialog's 162. A combo box's height includes its dropped list,
// so 70 may reach past the controls beneath it. Order matters: Tab follows it, and a label's
// mnemonic goes to the next control, so "Dri&ves:" must stay directly before the drive list.
constexpr DialogItemTemplate kPathItems[] = {
    {ControlClass::ComboBox, kFileTypeBox, "", kButton | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 6, 6, 98, 70},
    {ControlClass::Static, kCurrentDirectoryText, "", kChild | WS_DISABLED | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 6, 22,
     150, 9},
    {ControlClass::ListBox, kDirectoryList, "", kButton | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 6, 34, 98, 68},
    {ControlClass::Static, kDriveLabel, "Dri&ves:", kChild | SS_LEFT, 6, 106, 98, 9},
    {ControlClass::ComboBox, kDriveList, "", kButton | WS_VSCROLL | CBS_DROPDOWNLIST, 6, 116, 98, 68},
    {ControlClass::Static, -1, "Processing:", kChild | SS_LEFT, 6, 135, 42, 9},
    {ControlClass::Static, kPathProgressBar, "", kChild | SS_WHITERECT, 48, 134, 80, 10}, // painted by the loader
    {ControlClass::Button, kPathPauseButton, "...", kButton | BS_PUSHBUTTON, 132, 133, 24, 12},
    {ControlClass::Button, IDCANCEL, "Close", kButton | BS_DEFPUSHBUTTON, 110, 6, 46, 14},
    {ControlClass::Button, kPathExportButton, "Export", kHidden | WS_TABSTOP | BS_PUSHBUTTON, 110, 24, 46, 14},
    {ControlClass::Button, kHelpButton, "&Help", kButton | BS_PUSHBUTTON, 110, 42, 46, 14},
    {ControlClass::Button, kReadOnlyBox, "&Read only", kButton | BS_AUTOCHECKBOX, 110, 62, 46, 12},
    // The parts of the file dialog that this one does not show.
    {ControlClass::Button, IDOK, "OK", kHidden | BS_PUSHBUTTON, 110, 80, 46, 14},
    {ControlClass::Button, kPathSecondOk, "OK", kHidden | BS_PUSHBUTTON, 110, 96, 46, 14},
    {ControlClass::Edit, kPathTypeEdit, "", kHidden | WS_BORDER | ES_AUTOHSCROLL, 6, 150, 60, 12},
    {ControlClass::ListBox, kFileList, "", kHidden | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY, 6, 150, 60, 40},
    {ControlClass::Edit, kFileNameEdit, "", kHidden | WS_BORDER | ES_AUTOHSCROLL, 6, 150, 60, 12},
    {ControlClass::Static, kFileTypeLabel, "List Files of &Type:", kHidden | SS_LEFT, 6, 150, 60, 9},
    {ControlClass::Static, kFileNameLabel, "File &Name:", kHidden | SS_LEFT, 6, 150, 60, 9},
    {ControlClass::Static, -1, "&Folders:", kHidden | SS_LEFT, 6, 150, 60, 9},
};

// Tab goes through width, height, the check box, OK and Cancel in this order. The captions take id
// -1 because nothing needs to find them by id, while the fields and buttons need ids of their own.
constexpr DialogItemTemplate kSizeItems[] = {
    {ControlClass::Static, -1, "Width", kChild | SS_LEFT, 10, 10, 30, 9},
    {ControlClass::Edit, kSizeWidthField, "", kButton | WS_BORDER | ES_AUTOHSCROLL, 44, 8, 30, 12},
    {ControlClass::Static, -1, "Height", kChild | SS_LEFT, 10, 26, 30, 9},
    {ControlClass::Edit, kSizeHeightField, "", kButton | WS_BORDER | ES_AUTOHSCROLL, 44, 24, 30, 12},
    {ControlClass::Button, kSizeRefreshBox, "Refresh Thumbnails", kButton | BS_AUTOCHECKBOX, 10, 42, 90, 12},
    {ControlClass::Button, IDOK, "OK", kButton | BS_DEFPUSHBUTTON, 86, 8, 40, 14},
    {ControlClass::Button, IDCANCEL, "Cancel", kButton | BS_PUSHBUTTON, 86, 26, 40, 14},
};

} // namespace

// The height of 150 is also the y of several hidden controls, which therefore start at the bottom
// edge and overlap one another; showing one would also mean moving it. A namespace-scope const is
// local to its file unless an earlier declaration says extern, so other files can link to this
// template only through such a declaration.
const DialogTemplate kPathDialog = {
    kPathDialogId, "Choose Path", "Helv", 8, kDialogStyle, 40, 30, 162, 150, kPathItems, nullptr,
};

// Dialog units scale with the font, so changing the face or the 8 points resizes the whole dialog.
// The buttons end at 86 + 40 = 126 of 134 across, and the check box at 42 + 12 = 54 of 62 down.
const DialogTemplate kSizeDialog = {
    kSizeDialogId, "Size", "MS Sans Serif", 8, kDialogStyle, 40, 30, 134, 62, kSizeItems, nullptr,
};
