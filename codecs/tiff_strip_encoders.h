// The encoders of TIFF strips. Both append to their output, which grows as needed.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

// TIFF LZW: a clear code first, codes most significant bit first, the width growing one code
// earlier than in GIF, a clear code when the table reaches 4094, the end-of-information code
// last. Returns the number of bytes appended.
std::size_t EncodeTiffLzw(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out);

// PackBits of one row: literal groups of up to 128 bytes and runs of up to 128.
void EncodePackBitsRow(std::span<const std::uint8_t> row, std::vector<std::uint8_t>& out);
