// The commands on the current picture: copy to the clipboard, run the associated program,
// delete.
#pragma once
#include "platform/kernel/win_types.h"

// Copies the current picture of the active mosaic to the clipboard as a device-dependent
// bitmap. The clipboard is emptied only once the new picture has loaded, so a copy that
// fails leaves what was there.
void CopyToClipboard(HWND mainWindow);
// Opens the item at index with the program the desktop associates with its type.
void RunAssociated(HWND mainWindow, int index);
// Deletes the marked items of the active mosaic, or the current one when none is marked:
// on the main mosaic the files too, after the question; on the diashow only the entries.
void DeleteCurrent(HWND mainWindow);

inline constexpr const char* kDeleteQuestion = "Delete selected picturefile(s) on (Hard)disc ?";
