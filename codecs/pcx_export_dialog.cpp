// PcxExportDialog: shows the depth of the last picture written, chooses RLE or raw data.
#include "codecs/pcx_codec.h"
#include "codecs/dialog_ending.h"
#include "platform/user/dialogs/dialog.h"
#include "platform/user/dialogs/dialog_messages.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/user/window.h"
#include "resources/codec_dialogs.h"

// Runs a modal dialog whose message handler writes straight into the settings that are returned,
// with no copying step at OK. A radio click changes rle at once and Cancel does not undo it, so a
// caller must check result before using the settings. The version is not touched here and keeps
// its default.
OptionsChoice<PcxExportSettings> PcxExportDialog(int lastDepth)
{
    OptionsChoice<PcxExportSettings> choice;
    auto& options = choice.settings;
    options.depth = lastDepth;
    choice.result = DialogBox(kPcxExportDialog, GetFocus(),
                              [&options](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> BOOL {
                                  switch (message) {
                                  case WM_INITDIALOG:
                                      SetDlgItemInt(dialog, kPcxDepthText, static_cast<UINT>(options.depth), FALSE);
                                      // Must agree with the default rle of 1: if OK follows
                                      // without a click, that default is returned, whatever button
                                      // is checked here.
                                      CheckRadioButton(dialog, kPcxRleRadio, kPcxRawRadio, kPcxRleRadio);
                                      SetFocus(GetDlgItem(dialog, IDOK));
                                      // FALSE keeps the focus just set on OK; after TRUE the
                                      // system would set the focus itself.
                                      return FALSE;
                                  case WM_COMMAND:
                                      switch (LOWORD(wParam)) {
                                      case kPcxRleRadio:
                                      case kPcxRawRadio:
                                          options.rle = LOWORD(wParam) == kPcxRleRadio ? 1 : 0;
                                          CheckRadioButton(dialog, kPcxRleRadio, kPcxRawRadio, LOWORD(wParam));
                                          return TRUE;
                                      default: return EndOnOkOrCancel(dialog, LOWORD(wParam)) ? TRUE : FALSE;
                                      }
                                  default: return FALSE;
                                  }
                              });
    return choice;
}
