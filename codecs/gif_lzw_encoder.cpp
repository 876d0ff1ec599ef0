#include "codecs/gif_lzw_encoder.h"

#include <algorithm>
#include <array>
#include <bit>

#include "codecs/lzw_tables.h"

namespace {

constexpr std::size_t kMaxBlock = 255;

// Packs codes least significant bit first into data sub-blocks of up to 255 bytes.
class GifCodeSink {
public:
    explicit GifCodeSink(std::vector<std::uint8_t>& file) : file_(file) {}

    void Emit(std::uint32_t code, unsigned width)
    {
        accumulator_ |= code << held_;
        held_ += width;
        while (held_ >= 8) {
            PutByte(static_cast<std::uint8_t>(accumulator_));
            accumulator_ >>= 8;
            held_ -= 8;
        }
    }

    // After the end code: the partly filled byte counts when it holds bits; the last block and
    // the block terminator are written.
    void Finish()
    {
        if (held_ > 0)
            PutByte(static_cast<std::uint8_t>(accumulator_));
        FlushBlock();
        file_.push_back(0);
    }

private:
    void PutByte(std::uint8_t b)
    {
        if (length_ == kMaxBlock)
            FlushBlock();
        block_[1 + length_++] = b;
    }
    void FlushBlock()
    {
        if (length_ == 0)
            return;
        block_[0] = static_cast<std::uint8_t>(length_);
        file_.insert(file_.end(), block_.begin(), block_.begin() + static_cast<std::ptrdiff_t>(1 + length_));
        length_ = 0;
    }

    std::vector<std::uint8_t>& file_;
    std::array<std::uint8_t, 1 + kMaxBlock> block_{};
    std::size_t length_ = 0;
    std::uint32_t accumulator_ = 0;
    unsigned held_ = 0;
};

} // namespace

void EncodeGifImageData(unsigned minCodeSize, std::span<const std::uint8_t> pixels, std::vector<std::uint8_t>& file)
{
    const std::uint32_t clearCode = 1u << minCodeSize;
    const std::uint32_t endCode = clearCode + 1;
    const std::uint32_t firstFree = clearCode + 2;
    const unsigned firstWidth = minCodeSize + 1;
    GifCodeSink sink(file);
    LzwStringHash strings;
    std::uint32_t next = firstFree;
    unsigned width = firstWidth;
    sink.Emit(clearCode, width);
    // The current string grows by each pixel while the table holds the longer string.
    if (!pixels.empty()) {
        std::uint32_t current = pixels[0];
        for (std::size_t i = 1; i < pixels.size(); ++i) {
            const std::uint8_t a = pixels[i];
            const LzwStringHash::Probe probe = strings.Find(current, a);
            if (probe.code != kNoCode) {
                current = probe.code;
                continue;
            }
            if (next == kLzwTableSize) {
                // The table is full: the current code, then a clear code (still at 12 bits)
                // and a new table.
                sink.Emit(current, width);
                strings.Clear();
                sink.Emit(clearCode, width);
                width = firstWidth;
                next = firstFree;
            } else {
                // A new string at the next free code; the current code goes out, and the
                // width becomes that of the code just entered (at least 3 bits): the decoder
                // enters each string one code later.
                strings.Add(probe, static_cast<std::uint16_t>(next));
                sink.Emit(current, width);
                width = std::max(3u, static_cast<unsigned>(std::bit_width(next)));
                ++next;
            }
            current = a;
        }
        sink.Emit(current, width);
    }
    // The end code, the last partly filled byte and block, the block terminator.
    sink.Emit(endCode, width);
    sink.Finish();
}
