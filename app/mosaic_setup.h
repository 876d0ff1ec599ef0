// Making the main mosaic, and the fonts and icon of the main window.
#pragma once
#include <memory>

#include "app/settings.h"
#include "platform/gdi/gdi_owners.h"

class MosaicWnd;

// The main mosaic as a child of the main window, with the main mosaic's settings, the
// caption font, the cache root and item 0 current, shown; null when it cannot be made.
std::unique_ptr<MosaicWnd> CreateMainMosaic(HWND mainWindow, const Settings& settings, HFONT captionFont);

// The dialog font: Arial 8 points, weight 400, proof quality, variable pitch.
OwnedFont CreateDialogFont();

// Icon 130 of the program (kept for the life of the process).
HICON LoadProgramIcon();
