// The option toggles, the sort orders, Refresh All and pausing the thumbnail loader.
#pragma once
#include "platform/kernel/win_types.h"

// Always On Top, Show Filename, Path Dialog After Start, Show Streched: the menu's check
// mark is the state; the command flips it and the setting follows.
void ToggleOption(HWND mainWindow, int id);
// Full screen on or off: the main window covers the screen without frame or menu bar, or
// gets its rectangle back.
void ToggleFullScreen(HWND mainWindow);
// Sort None, Name or Date on the main mosaic, then the directory loads afresh.
void SortBy(HWND mainWindow, int id);
// The stored size becomes the box size less one pixel (every cached copy is made again),
// then the directory loads afresh.
void RefreshAll();
// Pauses (or resumes) the loader of the active mosaic; the menu item turns into
// "Continue..." (or back into "Stop ...").
void SetLoadingPaused(HWND mainWindow, bool paused);
// The loading item of the menu says what the active mosaic's loader does: "Continue..." while
// it is paused (also when the pause was carried into another directory), else "Stop ...".
void ShowLoadingPause(HWND mainWindow);
