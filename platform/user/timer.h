// Window timers and the system time. A timer sends WM_TIMER with its id to its window each
// time its interval has passed and the program is free; a 0 ms timer fires whenever
// nothing else waits, so it never holds up input or painting.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "platform/kernel/win_types.h"

using TIMERPROC = void (*)(HWND, UINT, std::uintptr_t, DWORD);

// Starts (or restarts) timer id of the window. With a procedure, the procedure is called
// in place of the window's WM_TIMER. Returns the id (1 for id 0), or 0 on failure.
std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, UINT milliseconds, TIMERPROC proc = nullptr);
BOOL KillTimer(HWND hwnd, std::uintptr_t id);

// Milliseconds since the system started, wrapping at 32 bits.
DWORD GetTickCount();
DWORD GetCurrentTime();

// The client widget's Qt timer fired (window layer).
void DeliverTimer(HWND hwnd, int qtTimerId);
// Stops every timer of a window that is being destroyed (window layer).
void KillWindowTimers(HWND hwnd);

// Test seam: while it lives, the timers started (or restarted) are run by its clock instead
// of the system's: Advance moves the clock on and fires each timer as often as its interval
// fits, in the order they fall due, through the same path (procedure or WM_TIMER). Timers
// that ran before it keep running as they did. One at a time, on the window thread.
class ScopedTimerClock {
public:
    ScopedTimerClock();
    ~ScopedTimerClock();
    ScopedTimerClock(const ScopedTimerClock&) = delete;
    ScopedTimerClock& operator=(const ScopedTimerClock&) = delete;

    // A timer of 0 ms counts as one of 1 ms.
    void Advance(UINT milliseconds);
    // The interval of a timer of this clock that runs; nothing when it does not.
    std::optional<UINT> Interval(HWND hwnd, std::uintptr_t id) const;

private:
    friend std::uintptr_t SetTimer(HWND, std::uintptr_t, UINT, TIMERPROC);
    friend BOOL KillTimer(HWND, std::uintptr_t);
    friend void KillWindowTimers(HWND);
    struct Timer {
        UINT interval = 0;
        std::uint64_t due = 0;
    };
    std::uint64_t now_ = 0;
    std::map<std::pair<HWND, std::uintptr_t>, Timer> timers_;
};
