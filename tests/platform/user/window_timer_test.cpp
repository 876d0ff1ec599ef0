/*
 * Checks window timers by counting the WM_TIMER messages logged for a window and timer id. The
 * first four tests run in real time: they pump messages until enough ticks have come, or for a
 * fixed span with a condition that is never true, to show that no more arrive. The last test makes
 * a ScopedTimerClock and moves time by hand, so it can check exact due times and their order.
 * Tests that must act inside a tick do so through testHandler.
 */
#include <gtest/gtest.h>

#include "platform/user/timer.h"
#include "platform/user/window_paint.h"
#include "tests/support/window_test_support.h"

using WindowTimers = WindowTest;

namespace {

// Window and id both have to match, because two windows may use the same id. The count starts over
// when a test clears messageLog.
std::size_t TicksOf(HWND hwnd, WPARAM id)
{
    std::size_t n = 0;
    for (const LoggedMessage& m : messageLog)
        if (m.hwnd == hwnd && m.message == WM_TIMER && m.wParam == id)
            ++n;
    return n;
}

} // namespace

TEST_F(WindowTimers, TimersFireByIdUntilKilled)
{
    HWND a = CreateTopLevel();
    HWND b = CreateTopLevel();
    ASSERT_EQ(SetTimer(a, 1, 5), 1u);
    ASSERT_EQ(SetTimer(a, 2, 5), 2u);
    ASSERT_EQ(SetTimer(b, 1, 5), 1u);
    ASSERT_TRUE(PumpMessagesUntil([&] { return TicksOf(a, 1) >= 2 && TicksOf(a, 2) >= 2 && TicksOf(b, 1) >= 2; }));
    EXPECT_TRUE(KillTimer(a, 2));
    EXPECT_FALSE(KillTimer(a, 2)); // already gone
    const std::size_t stopped = TicksOf(a, 2);
    const std::size_t before = TicksOf(a, 1);
    // Three more ticks of timer 1 measure the wait: timer 2 had the same interval of 5, so it
    // would have ticked too if it still ran.
    ASSERT_TRUE(PumpMessagesUntil([&] { return TicksOf(a, 1) >= before + 3; }));
    EXPECT_EQ(TicksOf(a, 2), stopped);
    EXPECT_EQ(SetTimer(nullptr, 1, 5), 0u);
}

TEST_F(WindowTimers, AZeroTimerKeepsFiringWhileIdleAndLeavesRoomForMessagesAndPainting)
{
    HWND hwnd = CreateTopLevel(40, 30);
    UpdateWindow(hwnd);
    ASSERT_EQ(SetTimer(hwnd, 2, 0), 2u);
    ASSERT_TRUE(PumpMessagesUntil([&] { return TicksOf(hwnd, 2) >= 20; }));

    // While it runs, posted messages and painting still get through.
    messageLog.clear();
    PostMessage(hwnd, WM_USER + 5, 0, 0);
    InvalidateRect(hwnd, nullptr, TRUE);
    ASSERT_TRUE(
        PumpMessagesUntil([&] { return !Received(hwnd, WM_USER + 5).empty() && !Received(hwnd, WM_PAINT).empty(); }));
    EXPECT_GT(TicksOf(hwnd, 2), 0u);

    KillTimer(hwnd, 2);
    messageLog.clear();
    PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(30));
    EXPECT_EQ(TicksOf(hwnd, 2), 0u);
}

TEST_F(WindowTimers, ATimerThatKillsItselfInItsTickStops)
{
    HWND hwnd = CreateTopLevel();
    testHandler = [](HWND h, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_TIMER)
            KillTimer(h, wParam);
        return std::nullopt;
    };
    SetTimer(hwnd, 1, 0);
    ASSERT_TRUE(PumpMessagesUntil([&] { return TicksOf(hwnd, 1) == 1; }));
    PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_EQ(TicksOf(hwnd, 1), 1u);
}

TEST_F(WindowTimers, DestroyingTheWindowEndsItsTimers)
{
    HWND hwnd = CreateTopLevel();
    HWND other = CreateTopLevel();
    SetTimer(hwnd, 1, 0);
    SetTimer(other, 1, 1);
    DestroyWindow(hwnd);
    // The other window's ticks show that timers are being served, so the count of 0 below is not
    // just an idle queue.
    ASSERT_TRUE(PumpMessagesUntil([&] { return TicksOf(other, 1) >= 3; }));
    EXPECT_EQ(TicksOf(hwnd, 1), 0u);
}

TEST_F(WindowTimers, ATestClockFiresItsTimersByItsOwnTimeInTheOrderTheyFallDue)
{
    HWND hwnd = CreateTopLevel();
    std::vector<WPARAM> order;
    testHandler = [&order](HWND h, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_TIMER)
            return std::nullopt;
        // Timer 3 first fires at 30; setting the same id again inside the tick replaces it with an
        // interval of 20, so it comes at 50, 70, 90 and 110. The push comes before the size test,
        // so the sixth entry, counting the one of timer 1, is where it ends.
        order.push_back(wParam);
        if (wParam == 3) // timer 3 comes again sooner each time it fires, then stops
            order.size() < 6 ? SetTimer(h, 3, 20) : KillTimer(h, 3);
        return 0;
    };
    ScopedTimerClock clock;
    SetTimer(hwnd, 1, 100);
    SetTimer(hwnd, 3, 30);
    EXPECT_EQ(clock.Interval(hwnd, 1), 100u);
    EXPECT_EQ(clock.Interval(hwnd, 2), std::nullopt);
    PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(150));
    EXPECT_TRUE(order.empty()); // the system's time does not run them
    clock.Advance(99);
    // 3 at 30, 50, 70, 90; 1 not yet.
    EXPECT_EQ(order, (std::vector<WPARAM>{3, 3, 3, 3}));
    clock.Advance(1);
    clock.Advance(20);
    // 1 at 100; 3 at 110 (its sixth tick kills it); 1 again at 200 only.
    EXPECT_EQ(order, (std::vector<WPARAM>{3, 3, 3, 3, 1, 3}));
    EXPECT_EQ(clock.Interval(hwnd, 3), std::nullopt);
    EXPECT_TRUE(KillTimer(hwnd, 1));
    clock.Advance(1000);
    EXPECT_EQ(order.size(), 6u);
}
