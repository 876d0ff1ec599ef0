// GIF files: the reader draws every image of a GIF87a or GIF89a file into one packed DIB of
// 1, 4 or 8 bits; the writer stores a packed DIB as a GIF with one image.
#pragma once
#include <string_view>

#include "codecs/options_choice.h"
#include "platform/kernel/global_block.h"

// The packed DIB of the file, or an empty block. Problems are reported in message boxes.
GlobalBlock ReadGifFile(std::string_view path);

// The choices of the GIF export dialog, kept for all pictures of one export. The initial
// values are those the dialog opens with: 87a, global table, not interlaced, grey levels.
struct GifExportSettings {
    int version = 87;          // 87 or 89
    int globalColourTable = 1; // 1: one global table; 0: a local table of the image
    int interlaced = 0;        // 1: rows in the four interlace passes
    int grayscale = 1;         // 1: 24-bit pictures become grey levels; 0: a colour palette
};

// 1 on success, 0 on failure. Writes with the options given; the DIB is neither changed nor
// freed.
int WriteGifFile(std::string_view path, const GlobalBlock& packedDib, const GifExportSettings& options);

// Dialog 100 "GIF-export": opens with the defaults whatever was chosen before. The result is
// 1 for OK and 0 for Cancel, with the options as the dialog left them; the options of OK
// hold for the export that follows.
OptionsChoice<GifExportSettings> GifExportDialog();
