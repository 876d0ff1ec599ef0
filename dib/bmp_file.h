// The BMP reader: Windows BMP files (40-byte info header) and OS/2 files (12-byte core
// header), uncompressed or RLE-compressed, into a packed DIB. Serves .BMP files and the
// thumbnail cache's .TMB files alike.
//
// Refused (empty block): no "BM" signature, a file shorter than 54 bytes, a header that is
// neither 12 nor 40 bytes, a depth other than 1, 4, 8 or 24, a width or height of 0, a
// pixel size that overflows or exceeds 1 GiB, more colour entries than the depth has (or
// than 256), and a pixel offset beyond the end of the file. A top-down file (negative
// height, uncompressed) is turned into the usual bottom-up DIB; a top-down compressed file
// is refused, as the BMP format has none. Pixel data that the file does not hold stays 0.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/kernel/global_block.h"

GlobalBlock ReadBmpFile(std::string_view path);
// The same reader over a file image already in memory.
GlobalBlock ReadBmpFromBytes(std::span<const std::uint8_t> bytes);
// For a thumbnail: where the reduction applies, only the rows of the reduced picture are read
// (run-length rows are all decoded, and only the reduced ones kept), and the block is that
// picture, uncompressed (reduce->reduced tells, with the picture's size in its file).
struct ReducedRead;
GlobalBlock ReadBmpFile(std::string_view path, ReducedRead* reduce);
GlobalBlock ReadBmpFromBytes(std::span<const std::uint8_t> bytes, ReducedRead* reduce);
