// WebP files through libwebp, lossy and lossless, into a 24-bit packed DIB; transparency is
// composed over white, and of an animated file the first frame is read.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "dib/row_reduction.h"
#include "platform/kernel/global_block.h"

// The packed DIB of the file, or an empty block for a file that is missing, damaged,
// truncated or would need more than 1 GiB of pixels. Shows no message.
GlobalBlock ReadWebpFile(std::string_view path);
GlobalBlock ReadWebpFromBytes(std::span<const std::uint8_t> bytes);
// For a thumbnail: a still picture larger than the box is decoded scaled by libwebp, to the
// smallest whole fraction of its size still larger than the box (reduce->scaled tells, with
// the picture's size in its file).
GlobalBlock ReadWebpFile(std::string_view path, ReducedRead* reduce);
GlobalBlock ReadWebpFromBytes(std::span<const std::uint8_t> bytes, ReducedRead* reduce);

// The ICC profile of an extended file's ICCP chunk, read through the demuxer; empty when
// there is none.
std::vector<std::uint8_t> WebpIccProfile(std::span<const std::uint8_t> bytes);
