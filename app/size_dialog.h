// The thumbnail size dialog (dialog 106): the box of the main mosaic's thumbnails, and
// whether the cached thumbnails are made again at that size.
#pragma once
#include <string_view>

#include "platform/kernel/win_types.h"

// The height the dialog proposes for a width: width / 1.3333334 (the single-precision value
// nearest 4/3), truncated; one less than three quarters for multiples of 4 (80 gives 59).
int HeightForWidth(int width);

// The number in a field as the dialog reads it: at most 3 characters, the leading decimal
// digits; no digits give 0.
int ReadSizeField(std::string_view text);

// 1 after OK, 0 after Cancel.
int ThumbnailSizeDialog(HWND mainWindow);
