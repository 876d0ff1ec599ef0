// The user's input to a window, the same way for the tests of every folder: mouse clicks,
// double clicks and drags with the key state, keys and typed characters, menu commands, and
// running the message loop until things have happened. Positions are in client coordinates.
// Input reaches the window through the platform's own path (Qt events on its widgets), so it
// goes to the capture or the focus window as the user's would.
#pragma once
#include <chrono>
#include <functional>
#include <initializer_list>
#include <string_view>

#include "platform/kernel/win_types.h"
#include "platform/user/input.h"           // the virtual keys
#include "platform/user/window_messages.h" // MK_SHIFT, MK_CONTROL, MK_LBUTTON ...

enum class MouseButton { Left, Right, Middle };

// The key state that goes with an input: MK_SHIFT and MK_CONTROL (window_messages.h), and
// for keys also kAltKey.
inline constexpr UINT kAltKey = 0x1000;

void MouseDownAt(HWND hwnd, POINT at, MouseButton button = MouseButton::Left, UINT keys = 0);
void MouseUpAt(HWND hwnd, POINT at, MouseButton button = MouseButton::Left, UINT keys = 0);
// A move with no button held, or with the buttons named by MK_LBUTTON, MK_RBUTTON and MK_MBUTTON.
void MouseMoveTo(HWND hwnd, POINT at, UINT buttonsAndKeys = 0);
void ClickAt(HWND hwnd, POINT at, MouseButton button = MouseButton::Left, UINT keys = 0);
// Press, release, the second press (a double click) and its release.
void DoubleClickAt(HWND hwnd, POINT at, MouseButton button = MouseButton::Left, UINT keys = 0);
// Press at from, moves in steps to to, release there.
void DragFromTo(HWND hwnd, POINT from, POINT to, MouseButton button = MouseButton::Left, UINT keys = 0, int steps = 4);

// Turns the wheel over a window by delta (120 a notch, away from the user positive) with the
// key state (MK_SHIFT, MK_CONTROL).
void WheelAt(HWND hwnd, POINT at, int delta, UINT keys = 0);

// A key going down and up: WM_KEYDOWN (WM_SYSKEYDOWN with kAltKey), WM_CHAR for a key that
// types a character (letters, digits, Space, Enter, Backspace, Tab, Escape), WM_KEYUP.
void TapKey(HWND hwnd, UINT virtualKey, UINT keys = 0);
void KeyDown(HWND hwnd, UINT virtualKey, UINT keys = 0);
void KeyUp(HWND hwnd, UINT virtualKey, UINT keys = 0);
// Types the characters one after another: keys where a key types them, else WM_CHAR alone.
void TypeText(HWND hwnd, std::string_view text);

// Drags the thumb of the window's own vertical scroll bar through the positions of its
// range and lets it go at the last one, as the pointer would: the bar sends SB_THUMBTRACK
// for each, then SB_THUMBPOSITION and SB_ENDSCROLL. False when the window shows no bar.
bool DragScrollThumb(HWND hwnd, std::initializer_list<int> positions);

// Chooses the item with the command id in the window's menu, as the user would: every popup
// on the way gets WM_INITMENUPOPUP, then WM_COMMAND is posted and delivered. False (and no
// command) when the menu has no such item or it is grayed or disabled.
bool ChooseMenuCommand(HWND hwnd, UINT id);

// Runs the message loop (posted messages, timers, painting) for the time given; and until the
// condition holds or the time is up, returning the condition.
void PumpFor(std::chrono::milliseconds time);
bool PumpUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
