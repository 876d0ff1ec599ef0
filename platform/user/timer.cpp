/*
 * Runs window timers as Qt timers of the client widget and reads the tick count from the steady
 * clock. SetTimer records the Qt timer id in the window and any procedure in timerProcs; when Qt
 * fires, DeliverTimer finds the window's id again and calls the procedure or sends WM_TIMER.
 */
#include "platform/user/timer.h"

#include <QElapsedTimer>
#include <chrono>
#include <map>

#include "platform/user/message_loop.h"
#include "platform/user/window_messages.h"
#include "platform/user/qt/window_object.h"
#include "platform/user/qt/window_widgets.h"

namespace {

std::map<std::pair<HWND, std::uintptr_t>, TIMERPROC> timerProcs;

} // namespace

std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, UINT milliseconds, TIMERPROC proc)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || !w->client || w->destroying)
        return 0;
    const UINT key = static_cast<UINT>(id);
    if (const auto running = w->timers.find(key); running != w->timers.end()) {
        // The running Qt timer is stopped first, or the old interval would go on firing beside the
        // new one.
        w->client->killTimer(running->second);
        w->timers.erase(running);
    }
    const int qtTimer = w->client->startTimer(std::chrono::milliseconds(milliseconds), Qt::PreciseTimer);
    if (qtTimer == 0)
        return 0;
    w->timers[key] = qtTimer;
    if (proc != nullptr)
        timerProcs[{hwnd, id}] = proc;
    else
        timerProcs.erase({hwnd, id});
    return id != 0 ? id : 1;
}

BOOL KillTimer(HWND hwnd, std::uintptr_t id)
{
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
    // The cast keeps the low 32 bits, which wrap after about 49.7 days; an unsigned difference of
    // two readings stays right across one wrap.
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
        // The id is copied because the handler may kill this timer and erase its map entry. For
        // the same reason the loop ends after the call.
        const std::uintptr_t timerId = id;
        if (const auto proc = timerProcs.find({hwnd, timerId}); proc != timerProcs.end())
            proc->second(hwnd, WM_TIMER, timerId, GetTickCount());
        else
            SendMessage(hwnd, WM_TIMER, timerId, 0);
        return;
    }
}

void KillWindowTimers(HWND hwnd)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return;
    // KillTimer erases the entry, so the first one is fetched anew each round.
    while (!w->timers.empty())
        KillTimer(hwnd, w->timers.begin()->first);
}
