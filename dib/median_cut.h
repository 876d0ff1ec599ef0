// Colour cells (5 bits per channel) and the median-cut palette over their pixel counts.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/kernel/win_types.h"

inline constexpr int kCellLevels = 32;
inline constexpr std::size_t kCellCount = std::size_t{kCellLevels} * kCellLevels * kCellLevels;
inline constexpr std::size_t kPaletteSize = 256;
using Palette = std::array<RGBQUAD, kPaletteSize>;

// The cell of a colour, (r5 << 10) | (g5 << 5) | b5 with each channel shifted right by 3;
// its representative colour is 8 × each 5-bit value.
constexpr std::size_t CellOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return (std::size_t{red} >> 3 << 10) | (std::size_t{green} >> 3 << 5) | (std::size_t{blue} >> 3);
}

// Runs the median cut over the whole colour cube for k colours and the pixel count n (the sum
// of counts) and writes the produced colours to the palette from entry 0 on, leaving the other
// entries as they are. Returns how many colours were produced (at most k and 256).
std::size_t MedianCutPalette(std::span<const std::uint32_t, kCellCount> counts, unsigned k, std::uint64_t n,
                             Palette& palette);
