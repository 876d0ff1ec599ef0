// Templates of the codecs' option dialogs.
#include "resources/codec_dialogs.h"

#include "platform/user/dialogs/message_box.h"

namespace {

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Also used for the TIFF edit field, since it adds nothing specific to buttons.
constexpr DWORD kButton = kChild | WS_TABSTOP;
// WS_GROUP opens a group that lasts until the next item with WS_GROUP; the arrow keys move within
// it. BS_RADIOBUTTON does not switch by itself, so the dialog procedure must check the clicked
// button and clear the others.
constexpr DWORD kFirstRadio = kChild | WS_TABSTOP | WS_GROUP | BS_RADIOBUTTON;
// No tab stop and no WS_GROUP: it belongs to the group the first radio opened.
constexpr DWORD kRadio = kChild | BS_RADIOBUTTON;

// WS_GROUP on the color table box ends the group of the two version radios, so item order matters.
// BS_CHECKBOX, unlike BS_AUTOCHECKBOX, leaves toggling to the dialog procedure. The frame around
// the radios is a plain item, spanning 8 to 78 across and 6 to 50 down.
constexpr DialogItemTemplate kGifItems[] = {
    {ControlClass::Button, -1, "Version", kChild | BS_GROUPBOX, 8, 6, 70, 44},
    {ControlClass::Button, kGif87aRadio, "87A", kFirstRadio, 16, 18, 50, 12},
    {ControlClass::Button, kGif89aRadio, "89A", kRadio, 16, 32, 50, 12},
    {ControlClass::Button, kGifGlobalTableBox, "global colortable", kButton | WS_GROUP | BS_CHECKBOX, 88, 10, 110, 12},
    {ControlClass::Button, kGifInterlacedBox, "interlaced", kButton | BS_CHECKBOX, 88, 24, 110, 12},
    {ControlClass::Button, kGifGrayscaleBox, "convert 24 bit to Grayscale", kButton | BS_CHECKBOX, 88, 38, 110, 12},
    {ControlClass::Button, IDOK, "&OK", kButton | WS_GROUP | BS_DEFPUSHBUTTON, 40, 60, 50, 14},
    {ControlClass::Button, IDCANCEL, "&Cancel", kButton | BS_PUSHBUTTON, 110, 60, 50, 14},
};

// Items that no code addresses have the id -1. The "0" has an id of its own, so the real depth can
// replace it at run time.
constexpr DialogItemTemplate kPcxItems[] = {
    {ControlClass::Static, -1, "PCX-version 5.0", kChild | SS_LEFT, 10, 8, 80, 10},
    {ControlClass::Static, -1, "Bits/Pixel:", kChild | SS_LEFT, 10, 22, 44, 10},
    {ControlClass::Static, kPcxDepthText, "0", kChild | SS_LEFT, 56, 22, 30, 10},
    {ControlClass::Button, kPcxRleRadio, "&RLE", kFirstRadio, 100, 8, 70, 12},
    {ControlClass::Button, kPcxRawRadio, "&no compression", kRadio, 100, 22, 70, 12},
    {ControlClass::Button, IDOK, "&OK", kButton | WS_GROUP | BS_DEFPUSHBUTTON, 30, 42, 50, 14},
    {ControlClass::Button, IDCANCEL, "&Cancel", kButton | BS_PUSHBUTTON, 100, 42, 50, 14},
};

// The radio group runs on past the "Strip Size:" label and ends at the edit field, which carries
// WS_GROUP. ES_AUTOHSCROLL lets the number grow beyond the 50 units of the field. The last radio
// ends at 55 + 12 = 67, inside the frame's bottom edge at 4 + 66 = 70; a further one would need a
// taller frame.
constexpr DialogItemTemplate kTiffItems[] = {
    {ControlClass::Static, -1, "Bits/Pixel:", kChild | SS_LEFT, 10, 8, 44, 10},
    {ControlClass::Static, kTiffDepthText, "0", kChild | SS_LEFT, 56, 8, 30, 10},
    {ControlClass::Static, -1, "TIFF-class:", kChild | SS_LEFT, 10, 22, 44, 10},
    {ControlClass::Static, kTiffClassText, "R", kChild | SS_LEFT, 56, 22, 30, 10},
    {ControlClass::Button, -1, "Compression", kChild | BS_GROUPBOX, 96, 4, 90, 66},
    {ControlClass::Button, kTiffNoneRadio, "no compression", kFirstRadio, 104, 16, 76, 12},
    {ControlClass::Button, kTiffCcittRadio, "CCITT", kRadio, 104, 29, 76, 12},
    {ControlClass::Button, kTiffPackBitsRadio, "packBits", kRadio, 104, 42, 76, 12},
    {ControlClass::Button, kTiffLzwRadio, "LZW", kRadio, 104, 55, 76, 12},
    {ControlClass::Static, -1, "Strip Size:", kChild | SS_LEFT, 10, 40, 60, 10},
    {ControlClass::Edit, kTiffStripSizeEdit, "", kButton | WS_GROUP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL, 10, 52, 50,
     12},
    {ControlClass::Button, IDOK, "OK", kButton | WS_GROUP | BS_DEFPUSHBUTTON, 40, 78, 50, 14},
    {ControlClass::Button, IDCANCEL, "Cancel", kButton | BS_PUSHBUTTON, 110, 78, 50, 14},
};

// Each step doubles both sides and so takes four times the pixels: 192 x 128 is a sixteenth of 768
// x 512.
constexpr DialogItemTemplate kPhotoCdItems[] = {
    {ControlClass::Button, kPhotoCdBase16Radio, "Base/16 (192 x 128)", kFirstRadio, 12, 10, 110, 12},
    {ControlClass::Button, kPhotoCdBase4Radio, "Base/4 (384 x 256)", kRadio, 12, 24, 110, 12},
    {ControlClass::Button, kPhotoCdBaseRadio, "Base (768 x 512)", kRadio, 12, 38, 110, 12},
    {ControlClass::Button, IDOK, "OK", kButton | WS_GROUP | BS_DEFPUSHBUTTON, 130, 10, 50, 14},
    {ControlClass::Button, IDCANCEL, "Cancel", kButton | BS_PUSHBUTTON, 130, 30, 50, 14},
};

} // namespace

// The extern declaration in the header gives this const object external linkage; without that
// include it would be private to its source file. The numbers are position, then size: the lowest
// button ends at 60 + 14 = 74, which leaves 8 units below it in a height of 82.
const DialogTemplate kGifExportDialog = {
    kGifExportDialogId, "GIF-export", "MS Sans Serif", 8, kDialogStyle, 40, 40, 206, 82, kGifItems,
};
const DialogTemplate kPcxExportDialog = {
    kPcxExportDialogId, "PCX-export", "MS Sans Serif", 8, kDialogStyle, 40, 40, 180, 64, kPcxItems,
};
const DialogTemplate kTiffExportDialog = {
    kTiffExportDialogId, "TIFF-export", "MS Sans Serif", 8, kDialogStyle, 40, 40, 196, 100, kTiffItems,
};
const DialogTemplate kPhotoCdSizeDialog = {
    kPhotoCdSizeDialogId, "Kodak CD Size", "MS Sans Serif", 8, kDialogStyle, 40, 40, 190, 58, kPhotoCdItems,
};
