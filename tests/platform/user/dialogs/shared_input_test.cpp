// The shared test input (tests/support/window_input.h) reaches windows as the user's input
// does, and the platform state is clean between tests.
#include <gtest/gtest.h>

#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/user/dialogs/dialog.h"
#include "platform/user/dialogs/dialog_script.h"
#include "platform/user/menu.h"
#include "tests/support/platform_state.h"
#include "tests/support/window_input.h"
#include "tests/support/window_test_support.h"

using SharedInput = WindowTest;

TEST_F(SharedInput, ClicksAndDoubleClicksCarryTheKeyStateAndThePoint)
{
    // Win32 gives WM_LBUTTONDBLCLK only to windows whose class has CS_DBLCLKS, so this test
    // depends on the class named here and not on the one CreateTopLevel uses by default.
    HWND hwnd = CreateTopLevel(100, 80, "TestDblClk");
    // Messages logged while the window was created must go, so that what follows counts input
    // alone.
    messageLog.clear();
    DoubleClickAt(hwnd, {7, 9}, MouseButton::Left, MK_SHIFT);
    ClickAt(hwnd, {3, 4}, MouseButton::Right, MK_CONTROL);
    // The list passed to Sequence is a filter, not the expected order: five kinds go in and six
    // messages come out, because WM_LBUTTONUP occurs twice. The second press of a double click
    // arrives as WM_LBUTTONDBLCLK in place of another WM_LBUTTONDOWN.
    EXPECT_EQ(Sequence(hwnd, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_RBUTTONDOWN,
                                 WM_RBUTTONUP}));
    const auto dblclk = Received(hwnd, WM_LBUTTONDBLCLK);
    ASSERT_EQ(dblclk.size(), 1u);
    // During a press wParam names the button itself as well as the modifier passed in, here
    // MK_LBUTTON (1) | MK_SHIFT (4) = 5.
    EXPECT_EQ(dblclk[0].wParam, WPARAM{MK_LBUTTON | MK_SHIFT});
    EXPECT_EQ(PointFromLParam(dblclk[0].lParam), (POINT{7, 9}));
    const auto right = Received(hwnd, WM_RBUTTONDOWN);
    ASSERT_EQ(right.size(), 1u);
    // MK_RBUTTON (2) | MK_CONTROL (8) = 10: the Shift of the earlier double click has not stuck.
    EXPECT_EQ(right[0].wParam, WPARAM{MK_RBUTTON | MK_CONTROL});
}

TEST_F(SharedInput, KeysTypeTheirCharactersAndAltMakesSystemKeys)
{
    HWND hwnd = CreateTopLevel();
    SetFocus(hwnd);
    messageLog.clear();
    TapKey(hwnd, 'A');
    TapKey(hwnd, 'B', MK_SHIFT);
    TapKey(hwnd, VK_LEFT);
    // Alt turns the press into WM_SYSKEYDOWN, so this F must be missing from both the WM_CHAR and
    // the WM_KEYDOWN lists below.
    TapKey(hwnd, 'F', kAltKey);
    TypeText(hwnd, "x.");
    std::string typed;
    for (const LoggedMessage& m : Received(hwnd, WM_CHAR))
        typed += static_cast<char>(m.wParam);
    // A tap without Shift types the lower-case letter, one with Shift the capital, and the arrow
    // key types nothing. That leaves "a", "B" and then the two characters of TypeText.
    EXPECT_EQ(typed, "aBx.");
    ASSERT_EQ(Received(hwnd, WM_SYSKEYDOWN).size(), 1u);
    EXPECT_EQ(Received(hwnd, WM_SYSKEYDOWN)[0].wParam, WPARAM{'F'});
    std::vector<WPARAM> downs;
    for (const LoggedMessage& m : Received(hwnd, WM_KEYDOWN))
        downs.push_back(m.wParam);
    // WM_KEYDOWN carries virtual keys, so both 'A' and the typed "x" appear as capitals. The full
    // stop typed a character above but adds no key press here.
    EXPECT_EQ(downs, (std::vector<WPARAM>{'A', 'B', VK_LEFT, 'X'}));
}

TEST_F(SharedInput, MenuCommandsOpenTheirPopupAndGrayedItemsSendNothing)
{
    HWND hwnd = CreateTopLevel(200, 150);
    HMENU bar =
        LoadMenuIndirect({MenuPopup("&File", {MenuCommand("&Open", 101), MenuCommand("&Save", 102, MF_GRAYED)})});
    ASSERT_TRUE(SetMenu(hwnd, bar));
    messageLog.clear();
    // The result tells whether the command was sent: true for 101, false for the grayed 102 and
    // false for 999, which is not in the menu.
    EXPECT_TRUE(ChooseMenuCommand(hwnd, 101));
    EXPECT_FALSE(ChooseMenuCommand(hwnd, 102));
    EXPECT_FALSE(ChooseMenuCommand(hwnd, 999));
    const auto commands = Received(hwnd, WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    // A command from a menu has a zero high word in wParam, so the whole value can be compared
    // with the id.
    EXPECT_EQ(commands[0].wParam, WPARAM{101});
    ASSERT_EQ(Received(hwnd, WM_INITMENUPOPUP).size(), 2u); // opened for both items found
    EXPECT_EQ(Received(hwnd, WM_INITMENUPOPUP)[0].wParam, reinterpret_cast<WPARAM>(GetSubMenu(bar, 0)));
}

TEST(PlatformState, ResetDestroysWindowsAndForgetsClassesAndCountsGoBackToZero)
{
    // GDI objects and device contexts are measured against what is alive at the start, while the
    // window count below is absolute and so also requires that earlier tests left no window.
    const int gdiBefore = LiveGdiObjectCount();
    const int dcBefore = LiveDeviceContextCount();
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ResetProbe";
    ASSERT_NE(RegisterClass(wc), 0);
    HWND top = CreateWindow("ResetProbe", "probe", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                            nullptr);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(CreateWindow("ResetProbe", "child", WS_CHILD, 0, 0, 5, 5, top, 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(LiveWindowCount(), 2);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HDC dc = CreateCompatibleDC(nullptr);
    // A device context has a count of its own, so creating the brush and the context raises each
    // count by one rather than one count by two.
    EXPECT_EQ(LiveGdiObjectCount(), gdiBefore + 1);
    EXPECT_EQ(LiveDeviceContextCount(), dcBefore + 1);
    DeleteObject(GetStockObject(WHITE_BRUSH)); // stock objects are neither deleted nor counted
    EXPECT_EQ(LiveGdiObjectCount(), gdiBefore + 1);
    DeleteDC(dc);
    DeleteObject(brush);
    EXPECT_EQ(LiveGdiObjectCount(), gdiBefore);
    EXPECT_EQ(LiveDeviceContextCount(), dcBefore);

    // Neither window has been destroyed by hand. The reset has to take down both and also drop the
    // class, which the second RegisterClass with the same name then proves.
    ResetPlatformState();
    EXPECT_EQ(LiveWindowCount(), 0);
    EXPECT_FALSE(IsWindow(top));
    WNDCLASS info;
    EXPECT_FALSE(GetClassInfo(nullptr, "ResetProbe", &info));
    EXPECT_NE(RegisterClass(wc), 0); // the name is free again
}

TEST(PlatformState, DialogsWindowsAndGdiObjectsLeaveNothingAliveBehind)
{
    const int gdiBefore = LiveGdiObjectCount();
    const int dcBefore = LiveDeviceContextCount();
    static constexpr DialogItemTemplate kItems[] = {
        {ControlClass::Edit, 101, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 5, 60, 12},
        {ControlClass::Button, IDOK, "OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 5, 30, 40, 14},
    };
    static const DialogTemplate kDialog = {950, "Counted", "MS Sans Serif", 8,      WS_POPUP | WS_CAPTION, 0, 0,
                                           100, 60,        kItems,          nullptr};
    int aliveWhileOpen = 0;
    {
        // DialogBox does not return until the dialog ends, so the script that drives it has to be
        // in place first. The inner block removes the script again before the final counts.
        ScopedDialogScript script([&](HWND dialog) {
            // The count must be taken in here, while the dialog is open; after DialogBox returns
            // its windows are gone.
            aliveWhileOpen = LiveWindowCount();
            HDC dc = GetDialogDC(dialog);
            HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
            DeleteObject(pen);
            DeleteDC(dc);
            // The click reaches the dialog procedure as WM_COMMAND, whose EndDialog supplies the
            // IDOK that DialogBox returns.
            ClickDlgItem(dialog, IDOK);
        });
        EXPECT_EQ(DialogBox(kDialog, nullptr,
                            [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> BOOL {
                                // The id is in the low word of wParam; the high word holds the
                                // notification code.
                                if (message == WM_COMMAND && LOWORD(wParam) == IDOK)
                                    return EndDialog(dialog, IDOK);
                                return FALSE;
                            }),
                  IDOK);
    }
    EXPECT_EQ(aliveWhileOpen, 3); // the dialog and its two controls
    EXPECT_EQ(LiveWindowCount(), 0);
    EXPECT_EQ(LiveGdiObjectCount(), gdiBefore); // the dialog's font went with it
    EXPECT_EQ(LiveDeviceContextCount(), dcBefore);
}
