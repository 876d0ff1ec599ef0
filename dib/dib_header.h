// Field access to the 40-byte info header and the colour table at the start of a packed
// DIB. Fields are read and written little-endian through the endian helpers, so a block
// never has to be aligned or cast.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/kernel/win_types.h"

// 75 dots per inch, the resolution of every DIB this toolkit builds.
inline constexpr LONG kDibPelsPerMeter = 2953;

// The header at the start of bytes; nullopt when fewer than 40 bytes are there.
std::optional<BITMAPINFOHEADER> LoadInfoHeader(std::span<const std::uint8_t> bytes);
// Writes the header into the first 40 bytes (the caller provides at least 40).
void StoreInfoHeader(std::span<std::uint8_t> bytes, const BITMAPINFOHEADER& header);

// The header of an uncompressed DIB built here: planes 1, both resolutions 2953,
// biClrImportant 0.
BITMAPINFOHEADER MakeInfoHeader(LONG width, LONG height, WORD bitCount, DWORD sizeImage, DWORD clrUsed);

// Colour-table entry i of a packed DIB (the entries follow the 40-byte header); the caller
// has checked that the entry lies inside the block.
RGBQUAD LoadDibColor(std::span<const std::uint8_t> dib, std::size_t i);
void StoreDibColor(std::span<std::uint8_t> dib, std::size_t i, RGBQUAD color);
