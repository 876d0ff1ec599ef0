// The 24-bit packed DIB that the library-backed readers (HEIF, JPEG XL, camera RAW) fill: a
// picture of known size, its rows stored from interleaved red-green-blue(-alpha) samples of
// 8 or 16 bits, alpha composed over white, 16-bit samples rounded to 8 bits, turned upright
// by an EXIF orientation on the way.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/kernel/global_block.h"

// Whether a 24-bit DIB of width × height stays within a picture's 1 GiB; false for a zero
// or negative side.
bool RgbDibFits(std::int64_t width, std::int64_t height);

// Interleaved samples as a library delivers them.
struct RgbSamples {
    const std::uint8_t* pixels = nullptr;
    std::size_t stride = 0; // bytes from one row to the next
    bool bottomUp = false;  // rows from the bottom (a DIB's), else from the top
    int channels = 3;       // 1 (grey), 3 (RGB) or 4 (RGBA)
    bool bgr = false;       // blue, green, red (a DIB's order) in place of red, green, blue
    int bits = 8;           // 8, or up to 16 in 16-bit little-endian (native) samples
    bool premultiplied = false;
    // How the samples lie (the EXIF values: 1 upright, 2 mirrored, 3 upside down, 4 flipped,
    // 5 transposed, 6 to be turned a quarter clockwise, 7 transversed, 8 to be turned a
    // quarter anticlockwise); the DIB holds them upright. Other values count as 1.
    int orientation = 1;
};

// A new 24-bit packed DIB holding the samples of a picture stored as width × height, upright
// (orientations 5 to 8 swap the sides); empty when it does not fit (RgbDibFits) or memory is
// short.
GlobalBlock RgbDibFromSamples(std::uint32_t width, std::uint32_t height, const RgbSamples& samples);
