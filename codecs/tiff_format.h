// Tags, field types and values of the TIFF files the reader and writer handle.
#pragma once
#include <cstdint>

namespace tiff {

inline constexpr std::uint16_t kMagic = 42;

// Field types.
inline constexpr std::uint16_t kAscii = 2;
inline constexpr std::uint16_t kShort = 3;
inline constexpr std::uint16_t kLong = 4;
// Two LONGs, numerator then denominator. At 8 bytes they exceed an entry's 4-byte value field,
// which holds their file offset instead.
inline constexpr std::uint16_t kRational = 5;

// Tags.
inline constexpr std::uint16_t kNewSubfileType = 254;
inline constexpr std::uint16_t kSubfileType = 255;
inline constexpr std::uint16_t kImageWidth = 256;
inline constexpr std::uint16_t kImageLength = 257;
inline constexpr std::uint16_t kBitsPerSample = 258;
inline constexpr std::uint16_t kCompression = 259;
inline constexpr std::uint16_t kPhotometric = 262;
inline constexpr std::uint16_t kFillOrder = 266;
inline constexpr std::uint16_t kStripOffsets = 273;
inline constexpr std::uint16_t kOrientation = 274;
inline constexpr std::uint16_t kSamplesPerPixel = 277;
// The last strip holds only the rows left over: 10 rows at 4 per strip make strips of 4, 4 and 2.
inline constexpr std::uint16_t kRowsPerStrip = 278;
// Runs parallel to the strip offsets: entry i of both lists describes strip i.
inline constexpr std::uint16_t kStripByteCounts = 279;
inline constexpr std::uint16_t kXResolution = 282;
inline constexpr std::uint16_t kYResolution = 283;
inline constexpr std::uint16_t kPlanarConfiguration = 284;
inline constexpr std::uint16_t kResolutionUnit = 296;
inline constexpr std::uint16_t kSoftware = 305;
inline constexpr std::uint16_t kDateTime = 306;
inline constexpr std::uint16_t kPredictor = 317;
// 16-bit values, all reds first, then all greens, then all blues; the reader keeps the high byte
// of each.
inline constexpr std::uint16_t kColorMap = 320;
inline constexpr std::uint16_t kTileWidth = 322;
inline constexpr std::uint16_t kTileLength = 323;
inline constexpr std::uint16_t kExtraSamples = 338;
inline constexpr std::uint16_t kIccProfile = 34675;

// Compression values.
inline constexpr std::uint16_t kNone = 1;
inline constexpr std::uint16_t kCcitt = 2;
inline constexpr std::uint16_t kGroup3 = 3;
inline constexpr std::uint16_t kGroup4 = 4;
inline constexpr std::uint16_t kLzw = 5;
inline constexpr std::uint16_t kJpeg = 6;
// Above 32767, so it needs the unsigned type.
inline constexpr std::uint16_t kPackBits = 32773;

// Photometric interpretations.
inline constexpr std::uint16_t kWhiteIsZero = 0;
inline constexpr std::uint16_t kBlackIsZero = 1;
inline constexpr std::uint16_t kRgb = 2;
inline constexpr std::uint16_t kPalette = 3;

// The codes of TIFF LZW.
inline constexpr std::uint16_t kLzwClear = 256;
inline constexpr std::uint16_t kLzwEnd = 257;
// Codes 0 to 255 stand for single bytes and the next two are reserved, so table strings start
// here.
inline constexpr std::uint16_t kLzwFirstFree = 258;

// Bytes of one row of pixels in a strip.
constexpr std::size_t RowBytes(std::size_t width, unsigned depth)
{
    // Rows end on a whole byte, without the 4-byte padding of a DIB: 10 pixels take 2, 5, 10 or 30
    // bytes at depths 1, 4, 8 and 24. Any other depth counts as 24.
    switch (depth) {
    case 1: return (width + 7) / 8;
    case 4: return (width + 1) / 2;
    case 8: return width;
    default: return width * 3;
    }
}

} // namespace tiff
