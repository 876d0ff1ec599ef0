// GifExportDialog: check boxes toggle the options, the radio buttons choose the version.
#include "codecs/gif_codec.h"
#include "codecs/dialog_ending.h"
#include "platform/user/dialogs/dialog.h"
#include "platform/user/dialogs/dialog_messages.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/user/window.h"
#include "resources/codec_dialogs.h"

OptionsChoice<GifExportSettings> GifExportDialog()
{
    OptionsChoice<GifExportSettings> choice;
    // The callback edits the settings in place through this reference, which stays valid because
    // DialogBox returns only after the dialog has ended. Cancel undoes nothing; only the result of
    // 0 tells it from OK.
    auto& options = choice.settings;
    choice.result =
        DialogBox(kGifExportDialog, GetFocus(), [&options](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> BOOL {
            switch (message) {
            case WM_INITDIALOG:
                CheckDlgButton(dialog, kGifGlobalTableBox, options.globalColourTable ? BST_CHECKED : BST_UNCHECKED);
                CheckDlgButton(dialog, kGifInterlacedBox, options.interlaced ? BST_CHECKED : BST_UNCHECKED);
                CheckDlgButton(dialog, kGifGrayscaleBox, options.grayscale ? BST_CHECKED : BST_UNCHECKED);
                // Any version other than 89 is shown as 87a.
                CheckRadioButton(dialog, kGif87aRadio, kGif89aRadio,
                                 options.version == 89 ? kGif89aRadio : kGif87aRadio);
                SetFocus(GetDlgItem(dialog, IDOK));
                return FALSE; // the focus is set
            case WM_COMMAND: {
                const int id = LOWORD(wParam);
                // The option leads and the box follows: the value is flipped first and the box
                // then set from it, so the two cannot drift apart. A 1 becomes 0, and the next
                // click makes it 1 again.
                auto toggle = [dialog, id](int& option) {
                    option = !option;
                    CheckDlgButton(dialog, id, option ? BST_CHECKED : BST_UNCHECKED);
                };
                switch (id) {
                case kGifGlobalTableBox: toggle(options.globalColourTable); return TRUE;
                case kGifInterlacedBox: toggle(options.interlaced); return TRUE;
                case kGifGrayscaleBox: toggle(options.grayscale); return TRUE;
                case kGif87aRadio:
                case kGif89aRadio:
                    options.version = id == kGif87aRadio ? 87 : 89;
                    // Checks the clicked button and clears the other one of the range.
                    CheckRadioButton(dialog, kGif87aRadio, kGif89aRadio, id);
                    return TRUE;
                // OK and Cancel end the dialog here, and their 1 or 0 becomes choice.result.
                default: return EndOnOkOrCancel(dialog, LOWORD(wParam)) ? TRUE : FALSE;
                }
            }
            default: return FALSE;
            }
        });
    return choice;
}
