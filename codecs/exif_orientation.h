// The orientation a camera records (EXIF tag 274, values 1 to 8; see dib/dib_orientation.h),
// read with libexif from where each format keeps it. Every reader gives 1 when the file
// records none, records a value outside 1 to 8, or its EXIF block is damaged: the picture is
// then shown as it is stored.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

// From an EXIF block: the TIFF structure of the block, with or without the "Exif\0\0"
// header that JPEG files put in front of it.
int OrientationOfExif(std::span<const std::uint8_t> exif);

// From a JPEG file's APP1 segment.
int JpegOrientation(std::string_view path);
// From a TIFF file's first directory (tag 274).
int TiffOrientation(std::string_view path);
// From a PNG file's eXIf chunk.
int PngOrientation(std::string_view path);
// From a WebP file's EXIF chunk.
int WebpOrientation(std::string_view path);
