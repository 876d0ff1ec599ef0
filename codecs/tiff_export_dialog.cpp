// TiffExportDialog: compression and strip size on a copy of the options; OK copies it back.
#include <cstdlib>
#include <string>

#include "codecs/tiff_format.h"
#include "codecs/tiff_writer.h"
#include "codecs/dialog_ending.h"
#include "platform/user/dialogs/dialog.h"
#include "platform/user/dialogs/dialog_messages.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/user/window.h"
#include "resources/codec_dialogs.h"

namespace {

int CompressionRadio(int compression)
{
    switch (compression) {
    case tiff::kNone: return kTiffNoneRadio;
    case tiff::kCcitt: return kTiffCcittRadio;
    case tiff::kLzw: return kTiffLzwRadio;
    // PackBits stands for every value not named above.
    default: return kTiffPackBitsRadio;
    }
}

// "B" bilevel, "P" palette, "R" RGB (also for any other depth).
const char* TiffClass(int depth) { return depth == 1 ? "B" : depth == 4 || depth == 8 ? "P" : "R"; }

} // namespace

// Runs the dialog modally and returns the settings with a result of 1 for OK, else 0. The settings
// start from their defaults with lastDepth put in; the dialog only shows the depth and does not
// change it.
OptionsChoice<TiffExportSettings> TiffExportDialog(int lastDepth)
{
    OptionsChoice<TiffExportSettings> choice;
    choice.settings.depth = lastDepth;
    TiffExportSettings copy = choice.settings;
    // The handler may hold the local copy by reference because the call returns only once the
    // dialog has ended.
    const int result =
        DialogBox(kTiffExportDialog, GetFocus(), [&copy](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> BOOL {
            switch (message) {
            case WM_INITDIALOG:
                SetDlgItemInt(dialog, kTiffDepthText, static_cast<UINT>(copy.depth), FALSE);
                SetDlgItemText(dialog, kTiffClassText, TiffClass(copy.depth));
                // Clears every other button whose id lies between the two given, so the four radio
                // ids must stay within that range.
                CheckRadioButton(dialog, kTiffNoneRadio, kTiffLzwRadio, CompressionRadio(copy.compression));
                // CCITT is offered for depth 1 and for any depth not listed here.
                EnableWindow(GetDlgItem(dialog, kTiffCcittRadio),
                             copy.depth == 4 || copy.depth == 8 || copy.depth == 24 ? FALSE : TRUE);
                SetDlgItemInt(dialog, kTiffStripSizeEdit, static_cast<UINT>(copy.stripSize), FALSE);
                SetFocus(GetDlgItem(dialog, IDOK));
                // FALSE tells the dialog manager to leave the focus on the OK button, where it was
                // just set; TRUE would let it choose the control.
                return FALSE;
            case WM_COMMAND:
                switch (LOWORD(wParam)) {
                case kTiffNoneRadio:
                case kTiffCcittRadio:
                case kTiffPackBitsRadio:
                case kTiffLzwRadio: {
                    const int id = LOWORD(wParam);
                    copy.compression = id == kTiffNoneRadio    ? tiff::kNone
                                       : id == kTiffCcittRadio ? tiff::kCcitt
                                       : id == kTiffLzwRadio   ? tiff::kLzw
                                                               : tiff::kPackBits;
                    // The compression goes into the copy at each click, whereas the strip size is
                    // read only on OK.
                    CheckRadioButton(dialog, kTiffNoneRadio, kTiffLzwRadio, id);
                    return TRUE;
                }
                case IDOK: {
                    BOOL number = FALSE;
                    const UINT size = GetDlgItemInt(dialog, kTiffStripSizeEdit, &number, FALSE);
                    // Text that is not a number leaves the earlier strip size in place, and the
                    // dialog is still asked to end.
                    if (number)
                        copy.stripSize = static_cast<int>(size);
                    return EndOnOkOrCancel(dialog, IDOK) ? TRUE : FALSE;
                }
                default: return EndOnOkOrCancel(dialog, LOWORD(wParam)) ? TRUE : FALSE;
                }
            default: return FALSE;
            }
        });
    // After any other result the caller gets the starting settings, without the clicks made in the
    // dialog.
    if (result == 1)
        choice.settings = copy;
    choice.result = result == 1 ? 1 : 0;
    return choice;
}
