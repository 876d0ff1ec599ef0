// The packed DIB: a 40-byte BITMAPINFOHEADER, N RGBQUAD colour entries and the bottom-up
// pixel rows, each padded to 4 bytes, held whole in one GlobalBlock. These functions
// measure one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/kernel/global_block.h"
#include "platform/kernel/win_types.h"

// The largest pixel data a DIB may have; a header that asks for more is refused.
inline constexpr std::size_t kMaxDibImageSize = GlobalBlock::kMaxSize;

// Colour count N: biClrUsed when not 0, otherwise 2, 16 or 256 for 1, 4 and 8 bits and 0
// for deeper pictures. A header that cannot be read in full counts as 0. The count is
// returned whole (not cut to 16 bits), so that a damaged biClrUsed is never mistaken for
// a small table.
DWORD DibColorCount(const BITMAPINFOHEADER& header);
DWORD DibColorCount(std::span<const std::uint8_t> dib);

// Offset of the pixel data from the start of the block: 40 + 4 × N; nullopt when the
// header cannot be read.
std::optional<std::size_t> DibPixelOffset(std::span<const std::uint8_t> dib);
// The bytes from the pixel data to the end of the block; an empty span (null data) when the
// header cannot be read or the colour table runs past the block.
std::span<const std::uint8_t> DibPixelData(std::span<const std::uint8_t> dib);
std::span<std::uint8_t> DibPixelData(std::span<std::uint8_t> dib);

// biBitCount of the DIB; 0 for an empty block or one too short for a header.
WORD DibBitCount(const GlobalBlock& dib);

// A new block of the same size with the whole content copied; empty for an empty source or
// when memory is short.
GlobalBlock CopyDib(const GlobalBlock& dib);

// Row stride ((width × bitCount + 31) / 32) × 4; nullopt for a width below 1 or a stride
// that does not fit 32 bits.
std::optional<DWORD> DibRowStride(LONG width, WORD bitCount);
// Image size stride × height; nullopt for a height below 1, a product beyond 32 bits or
// pixel data above kMaxDibImageSize.
std::optional<DWORD> DibImageSize(LONG width, LONG height, WORD bitCount);

// The layout of an uncompressed packed DIB whose colour table and rows lie inside its block.
struct DibLayout {
    BITMAPINFOHEADER header;
    DWORD colorCount = 0;
    std::size_t pixelOffset = 0;
    std::size_t stride = 0;
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t imageSize = 0; // stride × height
};
// nullopt unless the block holds a 40-byte header with positive width and height,
// biCompression 0, and its colour table and every row.
std::optional<DibLayout> MeasureDib(std::span<const std::uint8_t> dib);
