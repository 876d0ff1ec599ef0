// Whether a file's data could fill the picture its header claims. A few hundred bytes can
// claim a picture of a gigabyte; before a large picture is allocated, the data behind the
// header must be able to make it, at the largest expansion its coding allows. Smaller
// pictures are always allowed (a short file then gets zero rows for what is missing).
#pragma once
#include <cstdint>

// Pictures up to this many bytes are never checked.
inline constexpr std::uint64_t kUncheckedPictureBytes = std::uint64_t{64} << 20;

// The largest expansions of the codings: uncompressed data may be short by half (a cut-off
// file still shows its first half); RLE8 makes 255 pixels of one byte from two bytes, RLE4
// 255 pixels of half a byte; a PackBits run makes 128 bytes from two; an LZW code of at
// least 9 bits stands for at most 4096 bytes.
inline constexpr std::uint64_t kUncompressedExpansion = 2;
inline constexpr std::uint64_t kRle8Expansion = 128;
inline constexpr std::uint64_t kRle4Expansion = 64;
inline constexpr std::uint64_t kPackBitsExpansion = 64;
inline constexpr std::uint64_t kLzwExpansion = 4096 * 8 / 9 + 1;

// true when pictureBytes is small enough to go unchecked, or when dataBytes of data coded
// with the given largest expansion could fill it.
constexpr bool DataCouldFill(std::uint64_t pictureBytes, std::uint64_t dataBytes, std::uint64_t expansion)
{
    if (pictureBytes <= kUncheckedPictureBytes)
        return true;
    // Neither side can overflow: pictures are limited far below, and files are below 2^48.
    return dataBytes >= (pictureBytes + expansion - 1) / expansion;
}
