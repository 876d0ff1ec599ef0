/*
 * Checks that timers deliver WM_TIMER to their window repeatedly until they are killed or the
 * window is destroyed. Ticks arrive only while messages are pumped, and TicksOf counts them from
 * the shared log. To show that a timer has stopped, a test either waits for several ticks of
 * another timer or pumps for a fixed time.
 */
#include <gtest/gtest.h>

#include "platform/user/timer.h"
#include "platform/user/window_paint.h"
#include "tests/support/window_test_support.h"

using WindowTimers = WindowTest;

namespace {

// Matches window and id together, because two windows may each have a timer with the same id.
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
    // Three more ticks of a timer with the same interval give the killed one ample time to show
    // itself if it were still running.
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
    ASSERT_TRUE(PumpMessagesUntil([&] { return !Received(hwnd, WM_USER + 5).empty() && !Received(hwnd, WM_PAINT).empty(); }));
    EXPECT_GT(TicksOf(hwnd, 2), 0u);

    KillTimer(hwnd, 2);
    messageLog.clear();
    // The condition is never met, so this pumps for the full 30 milliseconds, in which a live zero
    // timer would tick.
    PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(30));
    EXPECT_EQ(TicksOf(hwnd, 2), 0u);
}

TEST_F(WindowTimers, ATimerThatKillsItselfInItsTickStops)
{
    HWND hwnd = CreateTopLevel();
    testHandler = [](HWND h, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        // Kills the timer while its own tick is being handled; the log must then stay at one tick.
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
    // This timer is due no later than the other window's, so three ticks there with none here show
    // that it ended with its window.
    SetTimer(hwnd, 1, 0);
    SetTimer(other, 1, 1);
    DestroyWindow(hwnd);
    ASSERT_TRUE(PumpMessagesUntil([&] { return TicksOf(other, 1) >= 3; }));
    EXPECT_EQ(TicksOf(hwnd, 1), 0u);
}
