// Window timers and the system time. A timer sends WM_TIMER with its id to its window each
// time its interval has passed and the program is free; a 0 ms timer fires whenever
// nothing else waits, so it never holds up input or painting.
#pragma once
#include <cstdint>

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
