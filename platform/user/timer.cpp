/*
 * Runs window timers on the Qt timers of each window's client widget, or on a test clock while one
 * is set. The window object maps each timer id to its Qt timer, and timerProcs holds the
 * procedures of those timers that have one. DeliverTimer turns a Qt timer back into its id; it and
 * the test clock both end in Fire, which calls the procedure or sends WM_TIMER.
 */
#include "platform/user/timer.h"

#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <map>

#include "platform/user/message_loop.h"
#include "platform/user/window_messages.h"
#include "platform/user/qt/window_object.h"
#include "platform/user/qt/window_widgets.h"

namespace {

// A timer without an entry here sends WM_TIMER, so restarting a timer without a procedure must
// erase the old entry.
std::map<std::pair<HWND, std::uintptr_t>, TIMERPROC> timerProcs;
ScopedTimerClock* testClock = nullptr;

void Fire(HWND hwnd, std::uintptr_t id)
{
    if (const auto proc = timerProcs.find({hwnd, id}); proc != timerProcs.end())
        proc->second(hwnd, WM_TIMER, id, GetTickCount());
    else
        SendMessage(hwnd, WM_TIMER, id, 0);
}

} // namespace

std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, UINT milliseconds, TIMERPROC proc)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || !w->client || w->destroying)
        return 0;
    const UINT key = static_cast<UINT>(id);
    // A restart stops the running Qt timer first, also when the test clock takes the timer over;
    // otherwise both would fire.
    if (const auto running = w->timers.find(key); running != w->timers.end()) {
        w->client->killTimer(running->second);
        w->timers.erase(running);
    }
    if (testClock != nullptr) {
        // At least 1 ms, so that a timer of 0 ms moves on and Advance comes to an end.
        testClock->timers_[{hwnd, id}] = {milliseconds, testClock->now_ + std::max<UINT>(milliseconds, 1)};
        if (proc != nullptr)
            timerProcs[{hwnd, id}] = proc;
        else
            timerProcs.erase({hwnd, id});
        return id != 0 ? id : 1;
    }
    const int qtTimer = w->client->startTimer(std::chrono::milliseconds(milliseconds), Qt::PreciseTimer);
    if (qtTimer == 0)
        return 0;
    w->timers[key] = qtTimer;
    if (proc != nullptr)
        timerProcs[{hwnd, id}] = proc;
    else
        timerProcs.erase({hwnd, id});
    // 0 means failure, so id 0 is reported as 1; the timer itself is still stored under 0.
    return id != 0 ? id : 1;
}

BOOL KillTimer(HWND hwnd, std::uintptr_t id)
{
    // A timer that is not on the test clock may still run on Qt, so the search goes on below.
    if (testClock != nullptr && testClock->timers_.erase({hwnd, id}) != 0) {
        timerProcs.erase({hwnd, id});
        return TRUE;
    }
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return FALSE;
    const auto running = w->timers.find(static_cast<UINT>(id));
    if (running == w->timers.end())
        return FALSE;
    if (w->client)
        w->client->killTimer(running->second);
    w->timers.erase(running);
    timerProcs.erase({hwnd, id});
    return TRUE;
}

DWORD GetTickCount()
{
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    // The cast wraps after about 49.7 days. An unsigned difference stays right across the wrap:
    // from 0xFFFFFFF0 to 0x10 is 32 ms.
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

DWORD GetCurrentTime() { return GetTickCount(); }

void DeliverTimer(HWND hwnd, int qtTimerId)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return;
    for (const auto& [id, qtTimer] : w->timers) {
        if (qtTimer != qtTimerId)
            continue;
        Fire(hwnd, id);
        // The handler may have changed the timer map, so the loop must not go on.
        return;
    }
}

void KillWindowTimers(HWND hwnd)
{
    if (testClock != nullptr)
        std::erase_if(testClock->timers_, [hwnd](const auto& timer) { return timer.first.first == hwnd; });
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return;
    // KillTimer erases the entry, so the loop starts from the first one each time.
    while (!w->timers.empty())
        KillTimer(hwnd, w->timers.begin()->first);
}

ScopedTimerClock::ScopedTimerClock() { testClock = this; }

ScopedTimerClock::~ScopedTimerClock()
{
    if (testClock == this)
        testClock = nullptr;
}

// Timers of 30 and 50 ms advanced by 100 fire at 30, 50, 60, 90 and 100.
void ScopedTimerClock::Advance(UINT milliseconds)
{
    const std::uint64_t until = now_ + milliseconds;
    for (;;) {
        auto next = timers_.end();
        for (auto t = timers_.begin(); t != timers_.end(); ++t)
            if (t->second.due <= until && (next == timers_.end() || t->second.due < next->second.due))
                next = t;
        if (next == timers_.end())
            break;
        const auto [hwnd, id] = next->first;
        now_ = std::max(now_, next->second.due);
        // Set before firing, because the handler may erase the entry that next points to.
        next->second.due = now_ + std::max<UINT>(next->second.interval, 1);
        Fire(hwnd, id); // may restart or kill any timer
    }
    now_ = until;
}

std::optional<UINT> ScopedTimerClock::Interval(HWND hwnd, std::uintptr_t id) const
{
    const auto t = timers_.find({hwnd, id});
    if (t == timers_.end())
        return std::nullopt;
    return t->second.interval;
}
