// TIFF files written: little-endian TIFF 6.0 with one image in strips, uncompressed, LZW or
// PackBits; bilevel, palette (4 and 8 bits) or RGB.
#pragma once
#include <string_view>

#include "codecs/options_choice.h"
#include "codecs/tiff_format.h"
#include "platform/kernel/global_block.h"

// The choices of the TIFF export dialog, kept for all pictures of one export. The initial
// values are those the dialog opens with: PackBits, strips of 10 KByte.
struct TiffExportSettings {
    int depth = 0; // biBitCount of the last DIB written with these options (4 after widening a coloured 1-bit DIB)
    int compression = tiff::kPackBits; // 1 none, 2 CCITT, 5 LZW, 32773 PackBits
    int stripSize = 10;                // KByte per strip
};

// 1 on success, 0 on failure. Records the DIB's depth in options and writes with them; the
// DIB is neither changed nor freed.
int WriteTiffFile(std::string_view path, const GlobalBlock& packedDib, TiffExportSettings& options);

// Dialog 1538 "TIFF-export": PackBits and 10 KByte strips when it opens, and lastDepth (the
// depth of the last picture written as TIFF, which the caller keeps) shown; it works on a
// copy of these options that OK hands back. The result is 1 for OK and 0 for Cancel, with
// the options chosen on OK and the opening ones on Cancel (depth lastDepth in both).
OptionsChoice<TiffExportSettings> TiffExportDialog(int lastDepth);
