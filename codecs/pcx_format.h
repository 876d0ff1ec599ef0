// The layout shared by the PCX reader and writer.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kPcxHeaderSize = 128;
inline constexpr std::uint8_t kPcxManufacturer = 10;
inline constexpr std::uint8_t kScrManufacturer = 0xCD;
inline constexpr std::uint8_t kPcxPaletteId = 12;       // marks the 256-colour tail
inline constexpr std::size_t kPcxPaletteTail = 1 + 768; // the id byte and 256 RGB triples

// Offsets of the header fields.
namespace pcx {
inline constexpr std::size_t kManufacturer = 0;
inline constexpr std::size_t kVersion = 1;
inline constexpr std::size_t kEncoding = 2;
inline constexpr std::size_t kBitsPerPixel = 3;
inline constexpr std::size_t kXMin = 4;
inline constexpr std::size_t kYMin = 6;
inline constexpr std::size_t kXMax = 8;
inline constexpr std::size_t kYMax = 10;
inline constexpr std::size_t kHorizontalDpi = 12;
inline constexpr std::size_t kVerticalDpi = 14;
inline constexpr std::size_t kColourMap = 16;
inline constexpr std::size_t kPlanes = 65;
inline constexpr std::size_t kBytesPerLine = 66;
inline constexpr std::size_t kPaletteInfo = 68;
} // namespace pcx

// A byte with both top bits set is a repeat count (its low six bits) in run-length data.
inline constexpr std::uint8_t kPcxCountMark = 0xC0;
inline constexpr int kPcxMaxRun = 63;
