// The window functions also serve dialogs and their controls, so that code written against
// windows works on both.
#include <gtest/gtest.h>

#include "platform/dialog.h"
#include "platform/dialog_script.h"
#include "platform/gdi_draw.h"
#include "platform/gdi_objects.h"
#include "platform/message_loop.h"
#include "platform/window.h"
#include "platform/window_paint.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The text checks use the edit control 101 and the painting checks use the static control 102.
// Button 1 is just the dialog's default button.
constexpr DialogItemTemplate kItems[] = {
    {ControlClass::Edit, 101, "", kChild | WS_TABSTOP, 5, 5, 60, 12},
    {ControlClass::Static, 102, "", kChild | SS_WHITERECT, 5, 20, 60, 20},
    {ControlClass::Button, 1, "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 50, 40, 14},
};

const DialogTemplate kDialog = {901, "Progress", "MS Sans Serif", 8, WS_POPUP | WS_CAPTION, 0, 0, 120, 70, kItems, nullptr};

} // namespace

// The script lambda receives the dialog's handle while DialogBox is running, works on the dialog
// and its controls, and ends it. The handle is kept in seen so that the checks after DialogBox can
// use it once the dialog is gone.
TEST(WindowFunctionsOnDialogs, HandlesTextVisibilityAndPaintingOfControls)
{
    HWND seen = nullptr;
    ScopedDialogScript script([&seen](HWND dialog) {
        seen = dialog;
        EXPECT_TRUE(IsWindow(dialog));
        EXPECT_TRUE(IsWindowVisible(dialog));
        HWND edit = GetDlgItem(dialog, 101);
        HWND panel = GetDlgItem(dialog, 102);
        // A failing ASSERT returns from the lambda, not from the test body.
        ASSERT_TRUE(IsWindow(edit));
        EXPECT_EQ(GetParent(edit), dialog);

        // Text is set once by message and once by function, and read back once from the control
        // and once through the dialog and item id, so all these routes must reach the same text.
        SendMessage(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("C:\\PICS"));
        EXPECT_EQ(GetWindowText(edit), "C:\\PICS");
        SetWindowText(edit, "D:\\");
        EXPECT_EQ(GetDlgItemText(dialog, 101), "D:\\");

        ShowWindow(edit, SW_HIDE);
        EXPECT_FALSE(IsWindowVisible(edit));
        EnableWindow(edit, FALSE);
        EXPECT_FALSE(IsWindowEnabled(edit));

        // Painting a control the way a panel does: BeginPaint on the control itself.
        RECT client;
        ASSERT_TRUE(GetClientRect(panel, &client));
        EXPECT_GT(client.right, 0);
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(panel, &paint);
        ASSERT_NE(dc, nullptr);
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        // The right and bottom edges are not filled, so the bar covers x 2 to 9. Pixel (5, 5) lies
        // inside it and (12, 5) to its right.
        const RECT bar{2, 2, 10, client.bottom - 2};
        FillRect(dc, &bar, blue);
        DeleteObject(blue);
        EndPaint(panel, &paint);
        // The pixels are read through a new device context after EndPaint, which shows that the
        // painting stayed on the control itself.
        HDC check = GetDC(panel);
        EXPECT_EQ(GetPixel(check, 5, 5), RGB(0, 0, 255));
        EXPECT_NE(GetPixel(check, 12, 5), RGB(0, 0, 255));
        ReleaseDC(panel, check);
        EndDialog(dialog, 1);
    });
    // The dialog procedure handles no message, so the result 1 can come only from the script's
    // EndDialog.
    EXPECT_EQ(DialogBox(kDialog, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; }), 1);
    ASSERT_NE(seen, nullptr);
    // The handle is stale from here on: sending to it must yield 0 and posting to it must report
    // failure.
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_EQ(SendMessage(seen, WM_SETTEXT, 0, 0), 0);
    EXPECT_FALSE(PostMessage(seen, WM_USER, 0, 0));
}
