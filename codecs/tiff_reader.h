// TIFF files: the first image of a little- or big-endian file, in strips, uncompressed, LZW
// or PackBits, bilevel, grey, palette or RGB, becomes a packed DIB of 1, 4, 8 or 24 bits.
#pragma once
#include <string_view>

#include "platform/kernel/global_block.h"

// The packed DIB of the file, or an empty block. Problems are reported in message boxes.
GlobalBlock ReadTiffFile(std::string_view path);
// For a thumbnail: where the reduction applies, only the rows and columns of the reduced
// picture are kept of the rows as each strip is decoded (reduce->reduced tells).
struct ReducedRead;
GlobalBlock ReadTiffFile(std::string_view path, ReducedRead* reduce);
