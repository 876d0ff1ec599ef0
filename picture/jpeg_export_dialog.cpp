/*
 * Lets the user pick a JPEG quality from 1 to 100 with a scroll bar and a number beside it. Each
 * scroll message passes through ScrolledQuality, and the result is written to the caller's
 * variable and shown in both controls. The variable therefore keeps the last scrolled value even
 * after Cancel; only the return value tells whether the choice was confirmed.
 */
#include "picture/jpeg_export_dialog.h"

#include <algorithm>

#include "platform/user/dialogs/dialog.h"
#include "platform/user/dialogs/dialog_messages.h"
#include "platform/user/scroll_bar.h"
#include "platform/user/window.h"
#include "platform/user/window_messages.h"
#include "resources/dialogs.h"

namespace {

void ShowQuality(HWND dialog, int dialogQuality)
{
    // A scroll bar control does not move its thumb by itself, so the position is set after each
    // scroll.
    SetScrollPos(GetDlgItem(dialog, kJpegQualityBar), SB_CTL, dialogQuality, TRUE);
    SetDlgItemInt(dialog, kJpegQualityNumber, static_cast<UINT>(dialogQuality), FALSE);
}

BOOL JpegExportProcedure(HWND dialog, UINT message, WPARAM wParam, int& dialogQuality)
{
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemInt(dialog, kJpegQualityNumber, static_cast<UINT>(dialogQuality), FALSE);
        // The range is set before the position, which is limited to the current range.
        SetScrollRange(GetDlgItem(dialog, kJpegQualityBar), SB_CTL, 1, 100, FALSE);
        SetScrollPos(GetDlgItem(dialog, kJpegQualityBar), SB_CTL, dialogQuality, TRUE);
        return TRUE;
    case WM_HSCROLL: {
        const WORD code = LOWORD(wParam);
        if (code == SB_ENDSCROLL)
            return TRUE;
        dialogQuality = ScrolledQuality(dialogQuality, code, HIWORD(wParam));
        ShowQuality(dialog, dialogQuality);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            EndDialog(dialog, dialogQuality);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            // 0 cannot be mistaken for a quality, because scrolling keeps the value at 1 or more.
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

} // namespace

int ScrolledQuality(int quality, WORD code, int thumb)
{
    switch (code) {
    case SB_LINEUP: quality -= 1; break;
    case SB_LINEDOWN: quality += 1; break;
    case SB_PAGEUP: quality -= 10; break;
    case SB_PAGEDOWN: quality += 10; break;
    case SB_TOP: quality = 1; break;
    case SB_BOTTOM: quality = 100; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: quality = thumb; break;
    default: break;
    }
    // Steps past an end stop there: 95 plus a page of 10 gives 100, and 5 less a page gives 1.
    return std::clamp(quality, 1, 100);
}

int JpegExportDialog(HINSTANCE, int& dialogQuality)
{
    const int quality = DialogBox(kJpegExportDialog, GetFocus(),
                                  [&dialogQuality](HWND dialog, UINT message, WPARAM wParam, LPARAM) {
                                      return JpegExportProcedure(dialog, message, wParam, dialogQuality);
                                  });
    // DialogBox returns a negative value when the dialog cannot be created; callers see that as a
    // cancel.
    return quality < 0 ? 0 : quality;
}
