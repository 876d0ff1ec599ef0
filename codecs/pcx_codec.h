// PCX files (and the SCR variant without line padding): 1 bit × 1 plane, 1 bit × 4 planes,
// 8 bits × 1 plane and 8 bits × 3 planes, run-length coded or raw.
#pragma once
#include <string_view>

#include "platform/kernel/global_block.h"

// The packed DIB of the file, or an empty block. Problems are reported in message boxes.
GlobalBlock ReadPcxFile(std::string_view path);

// 1 on success, 0 on failure. Records the DIB's depth in PcxExportOptions and writes with the
// options current at the call; the DIB is neither changed nor freed.
int WritePcxFile(std::string_view path, const GlobalBlock& packedDib);

// The choices of the PCX export dialog, kept for all pictures of one export.
struct PcxExportSettings {
    int version = 0; // the header's version byte
    int rle = 0;     // 1: run-length coding; 0: raw
    int depth = 0;   // biBitCount of the last DIB handed to WritePcxFile
};
extern PcxExportSettings PcxExportOptions;

// The values the export dialog opens with: version 5, run-length coding (depth is kept).
void ResetPcxExportOptions();

// Dialog 1537 "PCX-export": opens with version 5 and RLE; 1 for OK, 0 for Cancel.
int PcxExportDialog();
