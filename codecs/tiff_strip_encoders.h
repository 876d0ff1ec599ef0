// The encoders of TIFF strips. Both append to their output, which grows as needed.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "codecs/lzw_tables.h"

// TIFF LZW: a clear code first, codes most significant bit first, the width growing one code
// earlier than in GIF, a clear code when the table reaches 4094, the end-of-information code
// last. The strings are found in the LZW string hash the GIF writer uses too; a writer keeps
// one encoder for all strips of a file, so the table is allocated once and cleared by
// resetting only the slots the last table used.
class TiffLzwEncoder {
public:
    TiffLzwEncoder();
    // Codes one strip and appends it to out; returns the number of bytes appended.
    std::size_t Encode(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out);

private:
    LzwStringHash strings_;
};

// One strip with an encoder of its own.
std::size_t EncodeTiffLzw(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out);

// PackBits of one row: literal groups of up to 128 bytes and runs of up to 128.
void EncodePackBitsRow(std::span<const std::uint8_t> row, std::vector<std::uint8_t>& out);
