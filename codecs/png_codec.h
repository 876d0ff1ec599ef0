// PNG files through libpng. The reader gives a packed DIB: 8 bits with a grey table for grey
// pictures, 8 bits with the file's palette for palette pictures, 24 bits otherwise; 16-bit
// samples are scaled to 8 bits and transparency is composed over white. The writer stores a
// packed DIB losslessly: a palette picture at its own depth, a 24-bit picture of at most 256
// colours with an 8-bit palette, any other as 24-bit RGB.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dib/row_reduction.h"
#include "platform/kernel/global_block.h"

// The packed DIB of the file, or an empty block for a file that is missing, damaged,
// truncated or would need more than 1 GiB of pixels. Shows no message.
GlobalBlock ReadPngFile(std::string_view path);
GlobalBlock ReadPngFromBytes(std::span<const std::uint8_t> bytes);
// For a thumbnail: when the reduction applies, only the reduced picture is kept of the rows
// as they are decoded (reduce->reduced tells, with the picture's size in its file).
GlobalBlock ReadPngFile(std::string_view path, ReducedRead* reduce);
GlobalBlock ReadPngFromBytes(std::span<const std::uint8_t> bytes, ReducedRead* reduce);

// 1 written, 0 failed (no DIB, a DIB that cannot be read, or the file cannot be written).
// The DIB is neither changed nor freed.
int WritePngFile(std::string_view path, const GlobalBlock& packedDib);

// A text chunk (tEXt): a Latin-1 keyword of 1 to 79 characters and its text.
using PngText = std::pair<std::string, std::string>;

// The PNG file of the DIB as WritePngFile writes it, with the text chunks before the
// pixels; empty when the DIB cannot be read or a keyword is not allowed.
// kSmallest compresses as WritePngFile does; kQuick spends the least time (the rows stored
// uncompressed, no row filters), for small files made in passing.
enum class PngEffort { kSmallest, kQuick };
std::vector<std::uint8_t> EncodePng(const GlobalBlock& packedDib, std::span<const PngText> texts = {},
                                    PngEffort effort = PngEffort::kSmallest);

// What a PNG file says about itself without decoding its pixels: the size from IHDR and the
// uncompressed text chunks (tEXt) before IEND. nullopt for bytes that are not a PNG file or
// whose chunks run past the end; every chunk's length is checked against the bytes.
struct PngSummary {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::map<std::string, std::string> texts;
};
std::optional<PngSummary> SummarizePng(std::span<const std::uint8_t> bytes);
