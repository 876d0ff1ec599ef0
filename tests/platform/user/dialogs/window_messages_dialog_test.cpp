// Window messages whose checks reach into the dialog room: a child found by its id, and the
// message boxes of batch mode.
#include <gtest/gtest.h>

#include <QWidget>

#include "platform/user/dialogs/dialog.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/user/message_loop.h"
#include "platform/user/window.h"
#include "platform/user/qt/window_qt.h"
#include "tests/support/window_test_support.h"

using WindowMessages = WindowTest;

TEST_F(WindowMessages, CloseDestroysByDefaultAndDestructionTakesTheChildrenAlong)
{
    HWND top = CreateTopLevel(200, 150);
    HWND child = Create("TestWindow", WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, top, 12);
    HWND grandChild = Create("TestWindow", WS_CHILD | WS_VISIBLE, 1, 1, 10, 10, child, 3);
    HWND popup = Create("TestWindow", WS_POPUP, 0, 0, 30, 30, top);
    ASSERT_TRUE(child && grandChild && popup);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetParent(popup), top); // the owner of a pop-up
    EXPECT_EQ(GetDlgItem(top, 12), child);
    EXPECT_EQ(GetDlgCtrlID(child), 12);

    messageLog.clear();
    SendMessage(top, WM_CLOSE, 0, 0);
    for (HWND h : {top, child, grandChild, popup})
        EXPECT_FALSE(IsWindow(h));
    // The parent hears of its destruction first, while its children still exist.
    std::vector<HWND> destroyed;
    for (const LoggedMessage& m : messageLog)
        if (m.message == WM_DESTROY)
            destroyed.push_back(m.hwnd);
    ASSERT_EQ(destroyed.size(), 4u);
    EXPECT_EQ(destroyed.front(), top);
    EXPECT_EQ(GetDlgItem(top, 12), nullptr);
    PumpMessages();
    EXPECT_FALSE(IsWindow(top)); // still safe to ask once the objects are freed
}

TEST_F(WindowMessages, BatchModeKeepsWindowsOffTheScreenAndAnswersBoxesAlone)
{
    SetBatchMode(true);
    HWND hwnd = CreateTopLevel();
    EXPECT_TRUE(IsWindowVisible(hwnd)); // shown as far as the program can tell
    EXPECT_FALSE(WindowWidget(hwnd)->isVisible());
    testing::internal::CaptureStderr();
    const int answer = MessageBox(hwnd, "Really?", "Vellumi", MB_YESNO | MB_DEFBUTTON2);
    const std::string printed = testing::internal::GetCapturedStderr();
    SetBatchMode(false);
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(printed, "Vellumi: Really?\n");
}
