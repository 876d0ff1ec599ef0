// Starting the program: the window classes, the main window and the text window, the
// notice, the path dialog or the start directory, and the message loop.
#pragma once
#include <string_view>

#include "app/start_arguments.h"
#include "platform/kernel/win_types.h"

// Runs the program with its one optional argument; the result is the exit status (1 when
// the main window cannot be made).
int RunVellumi(std::string_view argument);

// The start without the message loop: the main window, the notice, then the path dialog or
// what the argument names. Null when the main window cannot be made.
HWND StartVellumi(std::string_view argument);

// Creates and shows the main window and the text window; null when the main window cannot
// be made. RunVellumi does this first.
HWND StartMainWindow();

// Opens what the argument asks for (a directory, a file pattern or one picture), or
// without one the pictures listed in the section "Thumbnails".
void OpenStartDirectory(HWND mainWindow, const StartRequest& request);

// The index of the item with this path in the active mosaic; -1 when it holds none.
int FindItemByPath(std::string_view path);
