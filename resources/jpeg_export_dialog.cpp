// The JPEG export dialog: the compression quality on a scroll bar from 1 to 100.
#include "resources/dialogs.h"
#include "platform/user/dialogs/message_box.h"

namespace {

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The end labels line up with the bar: "1" starts at its left edge, 14, and "100" ends at 96 + 18
// = 114, its right edge. The quality number is right-aligned, so its last digit stays beside the
// percent sign whether it has one digit or three. An item has no field for a scroll range or
// position, so both must be set at run time.
constexpr DialogItemTemplate kItems[] = {
    {ControlClass::Button, -1, "Quality", kChild | BS_GROUPBOX, 6, 4, 168, 46},
    {ControlClass::ScrollBar, kJpegQualityBar, "", kChild | WS_TABSTOP | SBS_HORZ, 14, 18, 100, 10},
    {ControlClass::Static, -1, "1", kChild | SS_LEFT, 14, 32, 12, 8},
    {ControlClass::Static, -1, "100", kChild | SS_RIGHT, 96, 32, 18, 8},
    {ControlClass::Static, -1, "=", kChild | SS_LEFT, 122, 19, 8, 8},
    {ControlClass::Static, kJpegQualityNumber, "100", kChild | SS_RIGHT, 130, 19, 20, 8},
    {ControlClass::Static, -1, "%", kChild | SS_LEFT, 152, 19, 10, 8},
    {ControlClass::Button, IDOK, "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 30, 58, 50, 14},
    {ControlClass::Button, IDCANCEL, "Cancel", kChild | WS_TABSTOP | BS_PUSHBUTTON, 100, 58, 50, 14},
};

} // namespace

const DialogTemplate kJpegExportDialog = {
    kJpegExportDialogId, "JPEG-export", "MS Sans Serif", 8, kDialogStyle, 40, 40, 180, 80, kItems, nullptr,
};
