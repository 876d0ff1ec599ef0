/*
 * Runs two modal dialogs from dialog resources and answers their messages in lambdas. The notice
 * hands its answer back through the caller's reference, while the about box returns nothing and
 * paints its own face on WM_PAINT. Each call blocks until EndDialog has run, so a lambda may refer
 * to locals of the function that opened the dialog.
 */
#include "app/about_notice_dialogs.h"

#include "platform/user/dialogs/dialog.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/gdi/gdi_owners.h"
#include "platform/gdi/gdi_text.h"
#include "platform/user/dialogs/message_box.h"
#include "resources/dialogs.h"

const char kAboutText[] = "Vellumi  Version 1.3\n\n"
                          "A picture browser that keeps a thumbnail of every picture it shows, so that a directory "
                          "opens fast the second time.\n\n"
                          "Made by the Vellumi developers. Use it freely; it comes as it is, without any warranty.";

namespace {

// The face of the about box: light grey, then the about text from (60, 10) to the bottom
// right corner, word-wrapped, in Arial of 8 points; the dialog manager paints the controls.
void PaintAbout(HWND dialog)
{
    OwnedDc dc(GetDialogDC(dialog));
    if (!dc)
        return;
    RECT client{};
    GetClientRect(dialog, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));

    const int saved = SaveDC(dc);
    // A negative height asks for the character height rather than the cell height; 8 points at 96
    // dots per inch give -8 * 96 / 72 = -10 after integer division. RestoreDC takes the font out
    // of the DC before the font's owner deletes it.
    OwnedFont font(CreateFont(-8 * GetDeviceCaps(dc, LOGPIXELSY) / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH | FF_SWISS,
                              "Arial"));
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    RECT text{60, 10, client.right, client.bottom};
    DrawText(dc, kAboutText, -1, &text, DT_LEFT | DT_WORDBREAK);
    RestoreDC(dc, saved);
}

} // namespace

// Leaves importantMsg alone unless it is 1, so once the user has cleared the box, the value 0
// keeps later calls from opening the notice.
void ShowNotice(HWND mainWindow, int& importantMsg)
{
    if (importantMsg != 1)
        return;
    // Starts at 1, so a dialog that ends without a click on the box leaves the notice switched on.
    int result = 1;
    DialogBox(*DialogResource(kNoticeDialogId), mainWindow,
              [&result](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> BOOL {
                  switch (message) {
                  case WM_INITDIALOG:
                      CheckDlgButton(dialog, kNoticeShowAlwaysBox, BST_CHECKED);
                      result = 1;
                      return TRUE;
                  case WM_COMMAND:
                      // Follows the box at each click, so the value is ready when EndDialog is
                      // called; a cleared box counts even when the notice is left with Esc.
                      if (LOWORD(wParam) == kNoticeShowAlwaysBox && HIWORD(wParam) == BN_CLICKED) {
                          result = IsDlgButtonChecked(dialog, kNoticeShowAlwaysBox) == BST_CHECKED ? 1 : 0;
                          return TRUE;
                      }
                      // OK ends with the result; so do Esc and the close box, which the notice has no
                      // button of its own for.
                      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                          EndDialog(dialog, result);
                          return TRUE;
                      }
                      return FALSE;
                  default: return FALSE;
                  }
              });
    importantMsg = result;
}

void ShowAbout(HWND mainWindow)
{
    DialogBox(*DialogResource(kAboutDialogId), mainWindow,
              [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> BOOL {
                  switch (message) {
                  case WM_INITDIALOG: return TRUE;
                  case WM_PAINT: PaintAbout(dialog); return TRUE;
                  case WM_COMMAND:
                      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                          EndDialog(dialog, IDOK);
                          return TRUE;
                      }
                      return FALSE;
                  default: return FALSE;
                  }
              });
}
