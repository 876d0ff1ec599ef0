// PNG files through libpng. The reader gives a packed DIB: 8 bits with a grey table for grey
// pictures, 8 bits with the file's palette for palette pictures, 24 bits otherwise; 16-bit
// samples are scaled to 8 bits and transparency is composed over white. The writer stores a
// packed DIB losslessly: a palette picture at its own depth, a 24-bit picture of at most 256
// colours with an 8-bit palette, any other as 24-bit RGB.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/kernel/global_block.h"

// The packed DIB of the file, or an empty block for a file that is missing, damaged,
// truncated or would need more than 1 GiB of pixels. Shows no message.
GlobalBlock ReadPngFile(std::string_view path);
GlobalBlock ReadPngFromBytes(std::span<const std::uint8_t> bytes);

// 1 written, 0 failed (no DIB, a DIB that cannot be read, or the file cannot be written).
// The DIB is neither changed nor freed.
int WritePngFile(std::string_view path, const GlobalBlock& packedDib);
