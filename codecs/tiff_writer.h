// TIFF files written: little-endian TIFF 6.0 with one image in strips, uncompressed, LZW or
// PackBits; bilevel, palette (4 and 8 bits) or RGB.
#pragma once
#include <string_view>

#include "platform/kernel/global_block.h"

// 1 on success, 0 on failure. Records the DIB's depth in TiffExportOptions and writes with the
// options current at the call; the DIB is neither changed nor freed.
int WriteTiffFile(std::string_view path, const GlobalBlock& packedDib);

// The choices of the TIFF export dialog, kept for all pictures of one export.
struct TiffExportSettings {
    int depth = 0;       // biBitCount of the last DIB written (4 after widening a coloured 1-bit DIB)
    int compression = 0; // 1 none, 2 CCITT, 5 LZW, 32773 PackBits
    int stripSize = 0;   // KByte per strip
};
extern TiffExportSettings TiffExportOptions;

// The values the export dialog opens with: PackBits, strips of 10 KByte (depth is kept).
void ResetTiffExportOptions();

// Dialog 1538 "TIFF-export": PackBits and 10 KByte strips when it opens; it works on a copy
// of the options that OK copies back. 1 for OK, 0 for Cancel.
int TiffExportDialog();
