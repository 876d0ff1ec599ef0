// The entry points of the slide show ("diashow") for the main window: the commands of the
// "&Diashow" submenu, the slide-show timer, the strip's height in the client area, and
// files dropped on the main window.
#pragma once
#include "platform/kernel/win_types.h"

void DiashowCommand(HWND mainWindow, int id);
// Timer 1 of the main window while a show plays.
void DiashowTimerTick(HWND mainWindow);
// The height of the diashow strip at the bottom of the main window; 0 without a diashow.
int DiashowStripHeight();
// WM_DROPFILES of the main window; releases the block.
void DropFilesOnMainWindow(HWND mainWindow, WPARAM drop);
