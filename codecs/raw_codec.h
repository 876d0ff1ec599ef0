// Camera RAW files through libraw. What a browser shows of them is the camera's own
// preview, the largest that the file carries: a JPEG, left to the JPEG decoder (which can
// decode it at a reduced scale for a thumbnail), or a bitmap. A file without a preview is
// developed from its raw data at half size (libraw's demosaic, the camera's white balance).
// Either way the picture is shown upright, as the camera was held.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/kernel/global_block.h"

struct RawPicture {
    // A bitmap preview or the development, already upright (24-bit packed DIB); or empty.
    GlobalBlock dib;
    // Or the camera's JPEG preview as stored, still to be decoded and turned by `orientation`.
    std::vector<std::uint8_t> jpeg;
    // The EXIF orientation (1 to 8) that the JPEG preview still needs.
    int orientation = 1;

    explicit operator bool() const { return dib || !jpeg.empty(); }
};

// The preview or development of the file; an empty RawPicture for a file that is missing,
// not a RAW file libraw knows, damaged, truncated, or that would need more than 1 GiB for
// its raw data or its picture. Shows no message.
RawPicture ReadRawFile(std::string_view path);
RawPicture ReadRawFromBytes(std::span<const std::uint8_t> bytes);

// The EXIF orientation of libraw's flip value (bit 4 transposes, bit 2 flips the rows, bit 1
// mirrors the columns).
int OrientationOfRawFlip(int flip);
