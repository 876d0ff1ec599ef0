// Messages between windows and the message loop. The loop is Qt's event loop: posted
// messages, timers, input and painting are all served by whichever loop runs, so a modal
// loop (a message box, a dialog) keeps the other windows working.
#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/kernel/win_types.h"

struct AcceleratorHandle; // a value naming a live accelerator table, never followed as a pointer
using HACCEL = AcceleratorHandle*;

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

// Calls the window procedure at once and returns its result; 0 for a window that is gone.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Queues a message for the window; queued messages arrive in the order they were posted.
// FALSE for a window that does not exist. Messages for a destroyed window are dropped.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Queues WM_QUIT: the running message loop ends with this exit code once the messages
// posted before it have been delivered.
void PostQuitMessage(int exitCode);

// The same number for the same name (compared without case), from 0xC000 on; 0 for an
// empty name.
UINT RegisterWindowMessage(std::string_view name);

// Looks at an input message (a key press) before its window gets it; TRUE when it has handled
// the message, which then goes no further. A program's loop hands such messages to
// IsDialogMessage for its modeless dialogs.
using MessageFilter = std::function<BOOL(MSG& message)>;

// The program's message loop: delivers messages until WM_QUIT and returns its exit code.
// Every key press in the program's windows goes to the filter first, then keys that the
// accelerator table knows become WM_COMMAND to accelWindow (not while a modal dialog or box
// runs its own loop).
int RunMessageLoop(HWND accelWindow = nullptr, HACCEL accelerators = nullptr, MessageFilter filter = {});

// The exit code of a WM_QUIT that has been delivered while no message loop ran; the next
// RunMessageLoop returns it at once.
std::optional<int> PendingQuitCode();

// Delivers what is waiting (posted messages, timers, input, painting) without blocking.
void PumpMessages();

// Delivers messages until the condition holds or the time is up; returns the condition.
bool PumpMessagesUntil(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

// Drops the queued messages of a window (it is being destroyed).
void RemovePostedMessages(HWND hwnd);

// A posted message that carries something its receiver must release (the block of a drop)
// registers that release for its number. It is called for such a message that no window
// takes: its window is destroyed before it is delivered, or the window leaves the message
// to DefWindowProc.
using PostedPayloadRelease = void (*)(WPARAM wParam, LPARAM lParam);
void SetPostedPayloadRelease(UINT message, PostedPayloadRelease release);
void ReleasePostedPayload(UINT message, WPARAM wParam, LPARAM lParam);
