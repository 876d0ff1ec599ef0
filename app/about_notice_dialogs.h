// The notice shown at start-up, which explains the thumbnail cache, and the about box.
#pragma once
#include "platform/kernel/win_types.h"

// Runs the notice dialog when importantMsg is 1; its result (the state of the box "Show this
// message always") becomes importantMsg.
void ShowNotice(HWND mainWindow, int& importantMsg);

// Runs the about box.
void ShowAbout(HWND mainWindow);

// The text that the about box paints: the product name with its version and the maker's notice.
extern const char kAboutText[];
