// PCX files (and the SCR variant without line padding): 1 bit × 1 plane, 1 bit × 4 planes,
// 8 bits × 1 plane and 8 bits × 3 planes, run-length coded or raw.
#pragma once
#include <string_view>

#include "codecs/options_choice.h"
#include "platform/kernel/global_block.h"

// The packed DIB of the file, or an empty block. Problems are reported in message boxes.
GlobalBlock ReadPcxFile(std::string_view path);
// For a thumbnail: where the reduction applies, only the rows and columns of the reduced
// picture are kept of the scan lines as they are decoded (reduce->reduced tells).
struct ReducedRead;
GlobalBlock ReadPcxFile(std::string_view path, ReducedRead* reduce);

// The choices of the PCX export dialog, kept for all pictures of one export. The initial
// values are those the dialog opens with: version 5, run-length coding.
struct PcxExportSettings {
    int version = 5; // the header's version byte
    int rle = 1;     // 1: run-length coding; 0: raw
    int depth = 0;   // biBitCount of the last DIB handed to WritePcxFile with these options
};

// 1 on success, 0 on failure. Records the DIB's depth in options and writes with them; the
// DIB is neither changed nor freed.
int WritePcxFile(std::string_view path, const GlobalBlock& packedDib, PcxExportSettings& options);

// Dialog 1537 "PCX-export": opens with version 5 and RLE whatever was chosen before, and
// shows lastDepth (the depth of the last picture written as PCX, which the caller keeps). The
// result is 1 for OK and 0 for Cancel, with the options as the dialog left them (depth
// lastDepth).
OptionsChoice<PcxExportSettings> PcxExportDialog(int lastDepth);
