// Turning and mirroring a packed DIB upright, for the orientation a camera records in a
// picture's EXIF block (tag 274): 1 upright, 2 mirrored left to right, 3 upside down, 4
// mirrored top to bottom, 5 mirrored along the diagonal from the top left, 6 lying on its
// left side (shown upright after a quarter turn clockwise), 7 mirrored along the other
// diagonal, 8 lying on its right side (a quarter turn anticlockwise).
#pragma once
#include <cstdint>
#include <span>

#include "platform/kernel/global_block.h"

// An orientation outside 1 to 8 (0, 9 and the like, which damaged files hold) counts as 1.
int NormalOrientation(int orientation);

// Whether the orientation exchanges width and height (5 to 8).
bool OrientationSwapsSides(int orientation);

// Where the stored picture (width × height, both counted from the top left) holds the pixel
// (x, y) of the upright one.
struct StoredPixel {
    std::int64_t x;
    std::int64_t y;
};
StoredPixel StoredPixelOf(int orientation, std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height);

// The upright copy of an uncompressed packed DIB (1, 4, 8, 16, 24 or 32 bits) in a new block:
// header, colour table and rows. An empty block for orientation 1 (nothing to do), for a DIB
// that cannot be measured (compressed or cut short), or when memory is short: the caller
// keeps the picture it has.
GlobalBlock OrientDib(std::span<const std::uint8_t> dib, int orientation);
