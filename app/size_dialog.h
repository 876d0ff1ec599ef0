// The thumbnail size dialog (dialog 106): the box of the main mosaic's thumbnails, and
// whether the cached thumbnails are made again at that size.
#pragma once
#include <optional>
#include <string_view>

#include "platform/kernel/win_types.h"

// The height the dialog proposes for a width: width / 1.3333334 (the single-precision value
// nearest 4/3), truncated; one less than three quarters for multiples of 4 (80 gives 59).
// Widths of 16 to 21 give 16, the smallest box, not a height that could never be taken.
int HeightForWidth(int width);

// A field's text as a box size: a number of 16 to 512 written in digits alone, else nothing.
std::optional<int> BoxSizeOf(std::string_view text);

// The number in a field as the dialog reads it: at most 3 characters, the leading decimal
// digits; no digits give 0.
int ReadSizeField(std::string_view text);

// 1 after OK, 0 after Cancel. OK with a width or height that is not a box size says why
// and keeps the dialog open.
int ThumbnailSizeDialog(HWND mainWindow);
