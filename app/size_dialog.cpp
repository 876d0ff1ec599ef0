/*
 * Runs the dialog that changes the thumbnail box of the main mosaic. Field text is read in two
 * ways: a lenient reading feeds the proposed height and the final values, a strict one decides
 * whether OK is accepted. Only after both fields pass the strict test do the numbers reach the
 * shared settings and the mosaic, and then the dialog ends. Leaving the width field recomputes the
 * height on the way.
 */
#include "app/size_dialog.h"

#include <algorithm>
#include <string>

#include "app/app_state.h"
#include "app/main_window.h"
#include "mosaic/mosaic_wnd.h"
#include "platform/user/dialogs/dialog.h"
#include "platform/user/dialogs/message_box.h"
#include "resources/dialogs.h"

namespace {

constexpr float kAspect = 1.3333334f;
// Three digits are enough for 512. The lenient reader cuts longer text here and the strict one
// refuses it.
constexpr std::size_t kFieldLength = 3;

// The limits are spelled out in both messages, so they must change together with kMinBoxSize and
// kMaxBoxSize.
constexpr const char* kWidthMessage = "The width must be a number from 16 to 512.";
constexpr const char* kHeightMessage = "The height must be a number from 16 to 512.";

int FieldValue(HWND dialog, int id) { return ReadSizeField(GetDlgItemText(dialog, id)); }

bool InBoxRange(int size) { return size >= kMinBoxSize && size <= kMaxBoxSize; }

// A field that holds no box size: the user is told why and the field takes the keys with its
// text selected. False then.
bool CheckSizeField(HWND dialog, int id, const char* message)
{
    // The strict test is needed here because the lenient reading would accept "80x" as 80.
    if (BoxSizeOf(GetDlgItemText(dialog, id)))
        return true;
    MessageBox(dialog, message, "Vellumi", MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dialog, id));
    SendDlgItemMessage(dialog, id, EM_SETSEL, 0, -1);
    return false;
}

// OK: the new box, and with "Refresh Thumbnails" the cached thumbnails at that size.
void TakeNewSize(HWND dialog)
{
    AppState& app = App();
    Settings& settings = app.settings;
    MosaicWnd* mosaic = app.mainMosaic.get();
    // Both fields have passed CheckSizeField by now, so the lenient reading gives the same numbers
    // as the strict one.
    const int cx = FieldValue(dialog, kSizeWidthField);
    const int cy = FieldValue(dialog, kSizeHeightField);
    // Tested before the first assignment, so settings and mosaic are changed together or not at
    // all.
    if (mosaic == nullptr || !InBoxRange(cx) || !InBoxRange(cy))
        return;
    settings.tmbCx = cx;
    settings.tmbCy = cy;
    mosaic->SetPictureBox(cx, cy);
    // Without the check mark the stored size keeps its old value and may differ from the box. With
    // it, the new stored size is set before the directory is reloaded.
    if (IsDlgButtonChecked(dialog, kSizeRefreshBox) == BST_CHECKED) {
        settings.tmbDiscCx = cx;
        settings.tmbDiscCy = cy;
        mosaic->SetStoredSize(cx, cy);
        ReloadDirectory();
    } else {
        mosaic->Refresh();
    }
}

} // namespace

// Width 20 gives 14.99, truncated to 14 and raised to 16; width 100 gives 74. Widths below 16 are
// not raised: 10 gives 7, which OK then refuses. There is no upper limit here either.
int HeightForWidth(int width)
{
    // The quotient in extended precision, as the arithmetic unit computed it.
    const int height = static_cast<int>(static_cast<long double>(width) / static_cast<long double>(kAspect));
    // A box width that would give a height below the smallest box (16 to 21) gives that box.
    return width >= kMinBoxSize && height < kMinBoxSize ? kMinBoxSize : height;
}

int ReadSizeField(std::string_view text)
{
    // The cut bounds the result at 999, so the sum below cannot overflow. "1234" gives 123, "12a"
    // gives 12 and "a12" gives 0.
    text = text.substr(0, kFieldLength);
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<int> BoxSizeOf(std::string_view text)
{
    // The length is tested before the conversion, which would otherwise turn "1234" into an
    // acceptable 123. Empty text needs its own test because all_of is true for it. Leading zeros
    // pass within three characters: "016" is 16, "0016" is refused.
    if (text.empty() || text.size() > kFieldLength ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int value = ReadSizeField(text);
    return InBoxRange(value) ? std::optional<int>(value) : std::nullopt;
}

int ThumbnailSizeDialog(HWND mainWindow)
{
    // The mosaic's current box is shown first; the settings serve only when there is no mosaic.
    const MosaicWnd* mosaic = App().mainMosaic.get();
    const int boxCx = mosaic != nullptr ? mosaic->Appearance().boxCx : App().settings.tmbCx;
    const int boxCy = mosaic != nullptr ? mosaic->Appearance().boxCy : App().settings.tmbCy;
    return DialogBox(*DialogResource(kSizeDialogId), mainWindow,
                     [boxCx, boxCy](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> BOOL {
                         switch (message) {
                         case WM_INITDIALOG: {
                             SetDlgItemText(dialog, kSizeWidthField, std::to_string(boxCx));
                             SetDlgItemText(dialog, kSizeHeightField, std::to_string(boxCy));
                             const HWND width = GetDlgItem(dialog, kSizeWidthField);
                             SetFocus(width);
                             SendDlgItemMessage(dialog, kSizeWidthField, EM_SETSEL, 0, -1);
                             return FALSE; // the focus is set
                         }
                         case WM_COMMAND:
                             // Leaving the width field overwrites the height, even one typed by
                             // hand, so a height of one's own must be entered after the width. An
                             // empty width puts 0 there.
                             if (LOWORD(wParam) == kSizeWidthField && HIWORD(wParam) == EN_KILLFOCUS) {
                                 const int width = FieldValue(dialog, kSizeWidthField);
                                 SetDlgItemText(dialog, kSizeHeightField, std::to_string(HeightForWidth(width)));
                                 return TRUE;
                             }
                             if (LOWORD(wParam) == IDOK) {
                                 // The width is checked first and a failure skips the height, so
                                 // one message appears at a time. Returning without EndDialog
                                 // keeps the dialog open.
                                 if (!CheckSizeField(dialog, kSizeWidthField, kWidthMessage) ||
                                     !CheckSizeField(dialog, kSizeHeightField, kHeightMessage))
                                     return TRUE;
                                 // Must come before EndDialog, since it still reads the fields and
                                 // the check box.
                                 TakeNewSize(dialog);
                                 EndDialog(dialog, 1);
                                 return TRUE;
                             }
                             if (LOWORD(wParam) == IDCANCEL) {
                                 EndDialog(dialog, 0);
                                 return TRUE;
                             }
                             return FALSE;
                         default: return FALSE;
                         }
                     });
}
