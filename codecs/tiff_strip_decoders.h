// The decoders of compressed TIFF strips. Both stop at the end of their input and never write
// beyond their output; what they do not reach stays as it was (zero).
#pragma once
#include <cstdint>
#include <span>

struct LzwStringTable;

// TIFF LZW: codes most significant bit first, widths growing one code earlier than in GIF. A
// code above the next free code shows "Wrong LZW-Code %d!" and ends the strip.
void DecodeTiffLzw(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, LzwStringTable& table);

// PackBits: a signed control byte n, then n + 1 literal bytes (n >= 0) or one byte repeated
// 1 − n times (n from −127 to −1); −128 is skipped.
void DecodePackBits(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);
