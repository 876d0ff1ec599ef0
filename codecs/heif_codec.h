// HEIF files (HEIC, AVIF) through libheif, into a 24-bit packed DIB: the primary image with
// the file's crop, rotation and mirror applied as libheif applies them, grid images
// assembled, alpha composed over white, samples of 10 or 12 bits rounded to 8.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/kernel/global_block.h"

// The box a thumbnail is made for; 0, 0 asks for the full picture.
struct HeifThumbnailBox {
    int cx = 0;
    int cy = 0;
};

// The packed DIB of the file, or an empty block for a file that is missing, damaged,
// truncated, needs a decoder libheif lacks, or would need more than 1 GiB of pixels. With a
// box, a thumbnail image that the file carries is read instead when it is larger than the
// box in both dimensions and has the picture's proportions. Shows no message.
GlobalBlock ReadHeifFile(std::string_view path, HeifThumbnailBox box = {});
GlobalBlock ReadHeifFromBytes(std::span<const std::uint8_t> bytes, HeifThumbnailBox box = {});
