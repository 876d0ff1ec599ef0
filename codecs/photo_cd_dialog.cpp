// PhotoCdSizeDialog: the radio buttons set the resolution as they are clicked.
#include <filesystem>
#include <string>

#include "codecs/photo_cd.h"
#include "platform/user/dialogs/dialog.h"
#include "platform/user/dialogs/dialog_messages.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/user/window.h"
#include "resources/codec_dialogs.h"

// Runs a modal dialog whose handler writes the choice into a local captured by reference; the
// local outlives the handler because DialogBox returns only after EndDialog.
int PhotoCdSizeDialog(std::string_view path)
{
    // Must agree with the button checked in WM_INITDIALOG, since closing without a click returns
    // this value.
    int resolution = kPhotoCdLargest;
    DialogBox(kPhotoCdSizeDialog, GetFocus(),
              [path, &resolution](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> BOOL {
                  switch (message) {
                  case WM_INITDIALOG: {
                      // stem() drops the folder and the last extension, so photos/IMG01.PCD is
                      // captioned <IMG01.pcd>.
                      const std::string base = std::filesystem::path(path).stem().string();
                      SetWindowText(dialog, "Photo-CD Size of <" + base + ".pcd>");
                      // The first two ids bound the group whose marks are cleared, so
                      // kPhotoCdBase4Radio must lie between them.
                      CheckRadioButton(dialog, kPhotoCdBaseRadio, kPhotoCdBase16Radio, kPhotoCdBaseRadio);
                      return TRUE;
                  }
                  case WM_COMMAND:
                      switch (LOWORD(wParam)) {
                      case kPhotoCdBase16Radio:
                      case kPhotoCdBase4Radio:
                      case kPhotoCdBaseRadio:
                          // The numbers index kResolutions in photo_cd.cpp; the case labels leave
                          // only kPhotoCdBaseRadio for the final 2.
                          resolution = LOWORD(wParam) == kPhotoCdBase16Radio  ? 0
                                       : LOWORD(wParam) == kPhotoCdBase4Radio ? 1
                                                                              : 2;
                          CheckRadioButton(dialog, kPhotoCdBaseRadio, kPhotoCdBase16Radio, LOWORD(wParam));
                          return TRUE;
                      case IDOK:
                      case IDCANCEL: EndDialog(dialog, LOWORD(wParam)); return TRUE;
                      default: return FALSE;
                      }
                  default: return FALSE;
                  }
              });
    return resolution;
}
