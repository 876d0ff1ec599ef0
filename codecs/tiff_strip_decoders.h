// The decoders of compressed TIFF strips, which give a strip a piece at a time (a row, say)
// so that a reader holds a few rows of it rather than the whole strip. A decoder stops at
// the end of its input and never decodes more than its limit (the bytes a strip may fill).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The strings of a TIFF LZW table, as places in the decoder's window: a new entry is the
// previous string followed by the first byte of the current one, and the two lie one after
// the other in the output, so an entry is where that previous string starts and one byte more
// than its length, and a string is copied from there with no chain to follow. The codes below
// 256 point at the 256 byte values at the window's start. A reader keeps one table for all its
// strips: entries are only read below the next free code, which every strip and clear code
// sets anew.
struct TiffLzwStrings {
    std::array<std::uint32_t, 4096> from{};
    std::array<std::uint16_t, 4096> length{};
};

// One strip. TIFF LZW: codes most significant bit first, widths growing one code earlier than
// in GIF; a code above the next free code shows "Wrong LZW-Code %d!" and ends the strip.
// PackBits: a signed control byte n, then n + 1 literal bytes (n >= 0) or one byte repeated
// 1 − n times (n from −127 to −1); −128 is skipped.
//
// The decoded bytes pass through a window that keeps what is not yet taken and, for LZW, what
// the table's strings point at (the output since the last clear code, or the part the strings
// of a full table lie in): its size does not depend on the strip's.
class TiffStripDecoder {
public:
    enum class Compression { kLzw, kPackBits };

    TiffStripDecoder(Compression compression, std::span<const std::uint8_t> in, std::size_t limit,
                     TiffLzwStrings& strings, std::size_t windowBytes = kWindowBytes);

    // The next n bytes of the strip, decoded now; fewer when the strip ends before them. The
    // bytes stay valid until the next call.
    std::span<const std::uint8_t> Next(std::size_t n);
    // Decodes the rest of the strip up to the limit, for the messages of its codes; the bytes
    // are dropped.
    void Finish();
    // The bytes the window takes now (for the tests of its size).
    std::size_t WindowBytes() const { return window_.size(); }

    static constexpr std::size_t kWindowBytes = std::size_t{64} * 1024;

private:
    // Decodes until n bytes after read_ are there or the strip has ended.
    void DecodeLzw(std::size_t n);
    void DecodePackBits(std::size_t n);
    // Makes room for `more` bytes after pos_: moves what is still needed to the window's start
    // (and grows the window when that is not enough).
    void MakeRoom(std::size_t more);

    Compression compression_;
    std::span<const std::uint8_t> in_;
    TiffLzwStrings& strings_;
    std::vector<std::uint8_t> window_;
    std::size_t pos_;   // where the next decoded byte goes
    std::size_t read_;  // the first byte not yet taken
    std::size_t limit_; // the window offset at which the limit is reached
    bool ended_ = false;

    // LZW state between calls.
    std::uint64_t bit_ = 0;
    unsigned width_;
    std::uint32_t next_;
    std::uint32_t previous_;
    std::size_t previousStart_ = 0; // where the previous code's string starts in the window
    std::size_t previousLength_ = 0;
    // PackBits state between calls: the byte of the next control.
    std::size_t at_ = 0;
};
