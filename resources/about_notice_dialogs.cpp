// The about box and the start-up notice about the thumbnail cache.
#include "resources/dialogs.h"
#include "platform/user/dialogs/message_box.h"
#include "resources/icons.h"

namespace {

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// Without WS_VISIBLE an item would be created but stay hidden.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The text of an SS_ICON item is a resource number, not a caption: 130 is kProgramIconId, which
// the IconResource function given to the template answers with the icon's bytes.
constexpr DialogItemTemplate kAboutItems[] = {
    {ControlClass::Static, -1, "130", kChild | SS_ICON, 12, 10, 20, 20},
    {ControlClass::Button, IDOK, "Close", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 80, 72, 50, 14},
};

// SS_LEFT wraps text at the item's width. At 8 vertical units per line, a height of 50 holds six
// lines and 34 holds four, so longer wording needs taller items and a lower button row. The check
// box toggles itself, so its state has to be read before the dialog is gone.
constexpr DialogItemTemplate kNoticeItems[] = {
    {ControlClass::Static, -1,
     "Note:  If you first entry a directory, Thumbnails of the pictures are generated and stored on "
     "your harddisk in the directory < VellumiPath \\ temp >.\nThe speed of this process depends on "
     "the picture-typ (bmp, ..., jpg) and your machine of course.",
     kChild | SS_LEFT, 10, 8, 210, 50},
    {ControlClass::Static, -1,
     "After that you get fast access to the pictures. You need 4% harddisk-space of the filesize of "
     "a picture for the thumbnail. (e.g. 4KB for a 1MB picture)",
     kChild | SS_LEFT, 10, 60, 210, 34},
    {ControlClass::Button, kNoticeShowAlwaysBox, "Show this message always", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 10,
     102, 130, 12},
    {ControlClass::Button, IDOK, "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 170, 100, 50, 14},
};

} // namespace

// The last field is the icon lookup that the SS_ICON item depends on.
const DialogTemplate kAboutDialog = {
    kAboutDialogId, "About Vellumi", "MS Sans Serif", 8, kDialogStyle, 20, 20, 210, 94, kAboutItems, IconResource,
};

const DialogTemplate kNoticeDialog = {
    kNoticeDialogId, "Vellumi      IMPORTANT MESSAGE", "MS Sans Serif", 8, kDialogStyle, 20, 20, 230, 122, kNoticeItems,
    IconResource,
};
