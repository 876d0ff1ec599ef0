/*
 * Checks how windows receive messages, sent or posted, and which messages creating, closing,
 * showing, moving and focusing them cause. The test window procedure logs messages in messageLog
 * and lets testHandler answer them: a returned value is the result, std::nullopt leaves the
 * message to its usual handling. SendMessage delivers before it returns, whereas posted messages
 * arrive only while PumpMessages, PumpMessagesUntil or RunMessageLoop runs. Several tests also use
 * a handle after its window is destroyed and expect the calls to be refused.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "platform/user/message_loop.h"
#include "platform/user/window.h"
#include "platform/user/qt/window_qt.h"
#include "tests/support/window_test_support.h"

using WindowMessages = WindowTest;

TEST_F(WindowMessages, SendMessageRunsTheProcedureAtOnceAndReturnsItsResult)
{
    HWND hwnd = CreateTopLevel();
    ASSERT_NE(hwnd, nullptr);
    // The two parameters have different weights, so a mix-up would show: 4 * 10 + 2 is 42, while
    // swapped they would give 24.
    testHandler = [](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_USER + 1)
            return static_cast<LRESULT>(wParam) * 10 + lParam;
        return std::nullopt;
    };
    messageLog.clear();
    EXPECT_EQ(SendMessage(hwnd, WM_USER + 1, 4, 2), 42);
    ASSERT_EQ(Received(hwnd, WM_USER + 1).size(), 1u); // delivered before SendMessage returned
    // The handler stays set, so the 0 below, in place of 42, shows that the procedure no longer
    // runs.
    DestroyWindow(hwnd);
    EXPECT_EQ(SendMessage(hwnd, WM_USER + 1, 4, 2), 0); // a destroyed window gets nothing
}

TEST_F(WindowMessages, PostedMessagesArriveLaterAndInOrder)
{
    HWND a = CreateTopLevel();
    HWND b = CreateTopLevel();
    messageLog.clear();
    // Even numbers go to one window and odd ones to the other, with the number in wParam, so the
    // order can be checked across both windows.
    for (WPARAM i = 0; i < 5; ++i) {
        ASSERT_TRUE(PostMessage(i % 2 == 0 ? a : b, WM_USER + 7, i, 0));
    }
    EXPECT_TRUE(Received(a, WM_USER + 7).empty()); // queued, not sent
    ASSERT_TRUE(
        PumpMessagesUntil([&] { return Received(a, WM_USER + 7).size() + Received(b, WM_USER + 7).size() == 5; }));
    // Reads the whole log, since Received filters by window and would lose how the two windows'
    // messages interleave.
    std::vector<WPARAM> order;
    for (const LoggedMessage& m : messageLog)
        if (m.message == WM_USER + 7)
            order.push_back(m.wParam);
    EXPECT_EQ(order, (std::vector<WPARAM>{0, 1, 2, 3, 4}));
}

TEST_F(WindowMessages, MessagesPostedToAWindowThatIsDestroyedAreDropped)
{
    HWND hwnd = CreateTopLevel();
    HWND other = CreateTopLevel();
    ASSERT_TRUE(PostMessage(hwnd, WM_USER + 3, 0, 0));
    // Posted second on purpose: once this message has arrived, the one queued before it has had
    // its turn, so its absence means it was dropped and is not merely late.
    ASSERT_TRUE(PostMessage(other, WM_USER + 3, 0, 0));
    DestroyWindow(hwnd);
    EXPECT_FALSE(PostMessage(hwnd, WM_USER + 3, 0, 0));
    ASSERT_TRUE(PumpMessagesUntil([&] { return !Received(other, WM_USER + 3).empty(); }));
    EXPECT_TRUE(Received(hwnd, WM_USER + 3).empty());
}

TEST_F(WindowMessages, TheMessageLoopEndsWithTheQuitCodeAfterTheMessagesPostedBefore)
{
    HWND hwnd = CreateTopLevel();
    testHandler = [](HWND h, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER + 2) {
            // Posted from inside the running loop and ahead of the quit request, so the loop still
            // has to deliver it before it returns 7.
            PostMessage(h, WM_USER + 4, 0, 0);
            PostQuitMessage(7);
            return 0;
        }
        return std::nullopt;
    };
    PostMessage(hwnd, WM_USER + 2, 0, 0);
    EXPECT_EQ(RunMessageLoop(), 7);
    EXPECT_EQ(Received(hwnd, WM_USER + 2).size(), 1u);
    EXPECT_TRUE(Received(hwnd, WM_USER + 4).size() == 1u); // posted before the quit message
    // The loop has used up the quit code; none is left pending.
    EXPECT_FALSE(PendingQuitCode().has_value());
}

TEST_F(WindowMessages, RegisteredMessagesKeepTheirNumberByName)
{
    const UINT a = RegisterWindowMessage("UM_WINDOWFROMPOINT");
    const UINT b = RegisterWindowMessage("UM_DROPTHUMBNAIL");
    // Win32 reserves the numbers from 0xC000 to 0xFFFF for registered messages, which keeps them
    // clear of the WM_USER values used in these tests.
    EXPECT_GE(a, 0xC000u);
    EXPECT_GE(b, 0xC000u);
    EXPECT_NE(a, b);
    // Names are compared without regard to case, and an empty name yields 0, the value for
    // failure.
    EXPECT_EQ(RegisterWindowMessage("um_windowfrompoint"), a);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

TEST_F(WindowMessages, CreationPassesTheParameterAndMinusOneFailsIt)
{
    int marker = 0;
    void* seen = nullptr;
    // Refuses creation exactly when no parameter was passed: the first Create below hands over a
    // pointer and gets 0, the second passes none and gets -1.
    testHandler = [&seen](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_CREATE) {
            seen = reinterpret_cast<const CREATESTRUCT*>(lParam)->lpCreateParams;
            return seen == nullptr ? -1 : 0;
        }
        return std::nullopt;
    };
    HWND made = Create("TestWindow", WS_OVERLAPPEDWINDOW, 0, 0, 50, 40, nullptr, nullptr, &marker);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(seen, &marker);
    EXPECT_EQ(Sequence(made, {WM_CREATE, WM_SIZE}), (std::vector<UINT>{WM_CREATE, WM_SIZE}));

    messageLog.clear();
    HWND refused = Create("TestWindow", WS_OVERLAPPEDWINDOW, 0, 0, 50, 40);
    EXPECT_EQ(refused, nullptr);
    ASSERT_FALSE(messageLog.empty());
    // Create returned no handle, so the refused window is known only from the log, which was
    // cleared just before and therefore starts with it.
    HWND attempt = messageLog.front().hwnd;
    EXPECT_FALSE(IsWindow(attempt));
    // WM_SIZE is in the filter to show that it is missing: after the -1 the window goes straight
    // to WM_DESTROY.
    EXPECT_EQ(Sequence(attempt, {WM_CREATE, WM_DESTROY, WM_SIZE}), (std::vector<UINT>{WM_CREATE, WM_DESTROY}));
    EXPECT_EQ(Create("NoSuchClass", WS_OVERLAPPEDWINDOW, 0, 0, 50, 40), nullptr);
}

TEST_F(WindowMessages, ACloseThatTheWindowRefusesKeepsIt)
{
    HWND hwnd = CreateTopLevel();
    // Answering WM_CLOSE keeps it from the default handling, which would destroy the window.
    testHandler = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        return message == WM_CLOSE ? std::optional<LRESULT>(0) : std::nullopt;
    };
    ASSERT_NE(WindowWidget(hwnd), nullptr);
    WindowWidget(hwnd)->close(); // the user closes the window
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(Received(hwnd, WM_CLOSE).size(), 1u);
}

TEST_F(WindowMessages, ShowWindowSendsShowWindowAndVisibilityFollowsTheParent)
{
    HWND top = Create("TestWindow", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
    HWND child = Create("TestWindow", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, top);
    EXPECT_FALSE(IsWindowVisible(child)); // its parent is hidden
    // The result tells whether the window was visible before, hence false and then true. The
    // second call changes nothing, so only one WM_SHOWWINDOW is logged.
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_TRUE(ShowWindow(top, SW_SHOW));
    ASSERT_EQ(Received(top, WM_SHOWWINDOW).size(), 1u);
    EXPECT_EQ(Received(top, WM_SHOWWINDOW)[0].wParam, WPARAM{TRUE});
    ShowWindow(child, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(child));
    EXPECT_TRUE(IsWindowVisible(top));
}

TEST_F(WindowMessages, MovingAWindowReportsTheNewClientSize)
{
    HWND top = CreateTopLevel(300, 200);
    HWND child = Create("TestWindow", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, top);
    messageLog.clear();
    MoveWindow(child, 10, 20, 120, 90, TRUE);
    const auto sizes = Received(child, WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(sizes[0].lParam)), 120);
    EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(sizes[0].lParam)), 90);
    RECT client;
    ASSERT_TRUE(GetClientRect(child, &client));
    EXPECT_EQ(client, (RECT{0, 0, 120, 90}));

    // The user resizing a top-level window reports the new size as well.
    messageLog.clear();
    // Resizes the Qt widget directly, bypassing MoveWindow, as a drag of the window border would.
    WindowWidget(top)->resize(250, 150);
    ASSERT_EQ(Received(top, WM_SIZE).size(), 1u);
    EXPECT_EQ(Received(top, WM_SIZE)[0].lParam, MAKELPARAM(250, 150));
    // Restores the size for the hit tests below: the point (200, 150) would lie just outside a
    // client area 150 high.
    MoveWindow(top, 10, 10, 300, 200, TRUE);

    // Screen coordinates: the child's client origin lies at its place in the parent.
    POINT origin{0, 0};
    ClientToScreen(child, &origin);
    POINT parentOrigin{10, 20};
    ClientToScreen(top, &parentOrigin);
    EXPECT_EQ(origin, parentOrigin);
    RECT window;
    GetWindowRect(child, &window);
    EXPECT_EQ(window.left, origin.x);
    EXPECT_EQ(window.right - window.left, 120);
    ScreenToClient(child, &origin);
    EXPECT_EQ(origin, (POINT{0, 0}));
    // The child covers x 10 to 129 and y 20 to 109 of its parent, so (15, 25) hits the child and
    // (200, 150) only the parent.
    POINT inside{15, 25};
    ClientToScreen(top, &inside);
    EXPECT_EQ(WindowFromPoint(inside), child);
    POINT outside{200, 150};
    ClientToScreen(top, &outside);
    EXPECT_EQ(WindowFromPoint(outside), top);
}

TEST_F(WindowMessages, ExtraWindowBytesHoldPointersAndClassDataChangesForAllWindows)
{
    HWND hwnd = CreateTopLevel();
    HWND other = CreateTopLevel();
    int object = 0;
    SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(&object));
    // A pointer may be 8 bytes wide, yet the value at offset 4 must not overwrite the one at
    // offset 0; the pointer is therefore read back after this write.
    SetWindowLong(hwnd, 4, -5);
    EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongPtr(hwnd, 0)), &object);
    EXPECT_EQ(GetWindowLong(hwnd, 4), -5);
    EXPECT_EQ(GetWindowLong(hwnd, 8), 0); // beyond the class's 8 extra bytes
    EXPECT_EQ(SetWindowLong(hwnd, 8, 1), 0);
    EXPECT_EQ(GetWindowLongPtr(other, 0), 0);

    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    HBRUSH previous = SetClassBackground(hwnd, grey);
    EXPECT_EQ(reinterpret_cast<HBRUSH>(GetClassLongPtr(other, GCW_HBRBACKGROUND)), grey);
    // The class must get its old brush back before the grey one is deleted, or it would keep a
    // handle to a deleted object.
    SetClassBackground(hwnd, previous);
    DeleteObject(grey);
}

TEST_F(WindowMessages, FocusChangesSendKillFocusThenSetFocus)
{
    HWND a = CreateTopLevel();
    HWND b = CreateTopLevel();
    SetFocus(a);
    messageLog.clear();
    // SetFocus returns the window that had the focus before, the same one that WM_SETFOCUS names
    // in wParam.
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(GetFocus(), b);
    ASSERT_EQ(messageLog.size(), 2u);
    EXPECT_EQ(messageLog[0].hwnd, a);
    EXPECT_EQ(messageLog[0].message, UINT{WM_KILLFOCUS});
    EXPECT_EQ(messageLog[1].hwnd, b);
    EXPECT_EQ(messageLog[1].message, UINT{WM_SETFOCUS});
    EXPECT_EQ(messageLog[1].wParam, reinterpret_cast<WPARAM>(a));
    DestroyWindow(b);
    // Destroying the focus window leaves no focus at all; it does not go back to the first window.
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowMessages, TopmostIsSwitchedWithoutMovingTheWindow)
{
    HWND hwnd = CreateTopLevel(120, 90);
    RECT before;
    GetWindowRect(hwnd, &before);
    // The zeros for place and size are ignored because of SWP_NOMOVE and SWP_NOSIZE; only the
    // place in the stacking order changes.
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_NE(GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    RECT after;
    GetWindowRect(hwnd, &after);
    EXPECT_EQ(before, after);
    EXPECT_TRUE(IsWindowVisible(hwnd));
}

TEST_F(WindowMessages, TheClassCursorShowsOverTheClientArea)
{
    WNDCLASS crossed;
    crossed.lpfnWndProc = TestWindowProc;
    crossed.hCursor = LoadCursor(nullptr, IDC_CROSS);
    crossed.lpszClassName = "TestCrossWindow";
    const ATOM atom = RegisterClass(crossed);
    ASSERT_NE(atom, 0);
    HWND hwnd = Create("TestCrossWindow", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 50, 50);
    EXPECT_EQ(ClientWidget(hwnd)->cursor().shape(), Qt::CrossCursor);
    // The cursor belongs to the class, so changing it there must also reach the widget of a window
    // that already exists.
    SetClassLongPtr(hwnd, GCW_HCURSOR, reinterpret_cast<LONG_PTR>(LoadCursor(nullptr, IDC_IBEAM)));
    EXPECT_EQ(ClientWidget(hwnd)->cursor().shape(), Qt::IBeamCursor);
    EXPECT_EQ(RegisterClass(crossed), 0); // the name is taken
}

TEST_F(WindowMessages, AStaleWindowHandleIsRefusedAfterANewWindowTookItsSlot)
{
    HWND old = CreateTopLevel();
    ASSERT_TRUE(DestroyWindow(old));
    PumpMessages(); // the destroyed window's object is freed
    HWND reused = CreateTopLevel();
    ASSERT_NE(reused, nullptr);
    // The new handle must differ from the old one even though the slot is used again; otherwise
    // the calls below would act on the new window.
    EXPECT_NE(reused, old);
    EXPECT_FALSE(IsWindow(old));
    EXPECT_FALSE(DestroyWindow(old));
    EXPECT_EQ(GetWindowText(old), "");
    EXPECT_EQ(SendMessage(old, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_FALSE(PostMessage(old, WM_USER, 0, 0));
    // If the stale handle still led to the slot, the new window's title would now read "stale".
    SetWindowText(old, "stale");
    EXPECT_EQ(GetWindowText(reused), "test");
    EXPECT_TRUE(IsWindow(reused));
}
