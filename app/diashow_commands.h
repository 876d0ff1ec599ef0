// The slide show ("diashow") of the main window: the commands of the "&Diashow" submenu,
// the save question, the slide-show timer, the strip's height in the client area, and
// files dropped on the main window.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/kernel/win_types.h"

// The state of the show beside its strip and its file name (the shell's slide-show file).
struct DiashowState {
    int savedCount = 0;                  // pictures at the last save or open
    std::vector<std::string> savedPaths; // their paths, in order: what "changed" compares with
    std::int16_t secondsPerPicture = 5;
    DWORD showStart = 0; // the clock when the picture on the screen came
};

// The clock of the show in milliseconds (32 bits, wrapping); the system's by default. A
// null clock puts the system's back.
using DiashowClock = std::function<DWORD()>;
void SetDiashowClock(DiashowClock clock);

void DiashowCommand(HWND mainWindow, int id);
int NewDiashow(HWND mainWindow);
int OpenDiashow(HWND mainWindow);
// Opens a chosen .dia file in a new strip (Open without its dialog and its question); 1 when
// it was loaded.
int OpenDiashowFile(HWND mainWindow, const std::string& path);
int CloseDiashow(HWND mainWindow);
// Writes the show to its file; 0 (with the message for an empty show) when nothing or not
// all of it was written.
int WriteDiashow(HWND mainWindow);
int SaveDiashowAs(HWND mainWindow);
void PlayDiashow(HWND mainWindow);
// A changed show: its list of paths differs from the one last saved or opened.
bool DiashowChanged();
// 1 to go on with the command that asked (nothing to save, No, or saved), 0 to cancel it.
int AskSaveChanged(HWND mainWindow);
// Close, Save, Save As and Play enabled (flag 1) or greyed (0).
void EnableDiashowMenu(HWND mainWindow, int flag);

// Timer 1 of the main window while a show plays.
void DiashowTimerTick(HWND mainWindow);
// The height of the diashow strip at the bottom of a main window client area clientHeight
// high; 0 without a diashow. Two diashow rows and 6 pixels, unless that leaves the main
// mosaic less than one whole row: then the strip gives way, down to one diashow row.
int DiashowStripHeight(int clientHeight);
// WM_DROPFILES of the main window; releases the block.
void DropFilesOnMainWindow(HWND mainWindow, WPARAM drop);
