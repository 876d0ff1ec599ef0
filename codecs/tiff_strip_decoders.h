// The decoders of compressed TIFF strips. Both stop at the end of their input and never write
// beyond their output; they return how many bytes they decoded, from the start of the output.
// The LZW decoder copies its strings in blocks and may leave a few bytes after those changed,
// so a caller that reads beyond what was decoded clears that part itself.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The strings of a TIFF LZW table, as places in the output already decoded: a new entry is the
// previous string followed by the first byte of the current one, and the two lie one after
// the other in the output, so an entry is where that previous string starts and one byte more
// than its length, and a string is copied from there with no chain to follow. The codes below
// 256 point into a table of the 256 byte values. A reader keeps one table for all its strips:
// entries are only read below the next free code, which every strip and clear code sets anew.
struct TiffLzwStrings {
    TiffLzwStrings();
    std::array<const std::uint8_t*, 4096> from;
    std::array<std::uint16_t, 4096> length;
};

// TIFF LZW: codes most significant bit first, widths growing one code earlier than in GIF. A
// code above the next free code shows "Wrong LZW-Code %d!" and ends the strip. At most 2^32 − 1
// bytes of out are filled.
std::size_t DecodeTiffLzw(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, TiffLzwStrings& strings);

// PackBits: a signed control byte n, then n + 1 literal bytes (n >= 0) or one byte repeated
// 1 − n times (n from −127 to −1); −128 is skipped.
std::size_t DecodePackBits(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);
