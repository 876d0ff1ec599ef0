// GIF files: the reader draws every image of a GIF87a or GIF89a file into one packed DIB of
// 1, 4 or 8 bits; the writer stores a packed DIB as a GIF with one image.
#pragma once
#include <string_view>

#include "platform/kernel/global_block.h"

// The packed DIB of the file, or an empty block. Problems are reported in message boxes.
GlobalBlock ReadGifFile(std::string_view path);

// 1 on success, 0 on failure. Writes with the GifExportOptions current at the call; the DIB
// is neither changed nor freed.
int WriteGifFile(std::string_view path, const GlobalBlock& packedDib);

// The choices of the GIF export dialog, kept for all pictures of one export.
struct GifExportSettings {
    int version = 0;           // 87 or 89
    int globalColourTable = 0; // 1: one global table; 0: a local table of the image
    int interlaced = 0;        // 1: rows in the four interlace passes
    int grayscale = 0;         // 1: 24-bit pictures become grey levels; 0: a colour palette
};
extern GifExportSettings GifExportOptions;

// The values the export dialog opens with: 87a, global table, not interlaced, grey levels.
void ResetGifExportOptions();

// Dialog 100 "GIF-export": resets the options to the dialog's defaults first; 1 for OK, 0 for
// Cancel. The options chosen hold for the export that follows.
int GifExportDialog();
