// The user's zoom and pan of the full-size picture: the keys + - 0 1 (and the keypad's),
// the wheel (Ctrl zooms around the pointer, alone it scrolls up and down, with Shift across)
// and dragging with the left button held.
#pragma once
#include <string>

#include "app/view_zoom.h"
#include "platform/kernel/win_types.h"

// The client size of the main window and the size of the full-size picture, in screen pixels
// (the client units times the window's device pixel ratio), so that 100 % shows one picture
// pixel per screen pixel.
ZoomSizes FullSizeZoomSizes(HWND mainWindow);

// True when the key zooms and a picture is shown at full size (it has then been handled).
bool ZoomByKey(HWND mainWindow, UINT virtualKey);

// The mouse messages of the main window while a picture is shown at full size; true when
// the message was one of the wheel or of a pan.
bool HandleFullSizeMouse(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam);

// What the title shows after the path of the picture shown at full size ("" at 100 % and
// when no picture is shown).
std::string FullSizeZoomSuffix();

// The window's size changed: the title follows a fitted scale.
void FullSizeResized(HWND mainWindow);
