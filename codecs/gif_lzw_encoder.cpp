#include "codecs/gif_lzw_encoder.h"

#include <algorithm>
#include <array>

#include "codecs/lzw_tables.h"

namespace {

// Packs codes least significant bit first into data sub-blocks of up to 255 bytes.
class GifCodeSink {
public:
    explicit GifCodeSink(std::vector<std::uint8_t>& file) : file_(file) {}

    void Emit(std::uint16_t code, unsigned width)
    {
        accumulator_ |= static_cast<std::uint32_t>(code) << held_;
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
        accumulator_ = 0;
        held_ = 0;
        FlushBlock();
        file_.push_back(0);
    }

private:
    void PutByte(std::uint8_t b)
    {
        if (blockLength_ == 255)
            FlushBlock();
        block_[1 + blockLength_++] = b;
    }
    void FlushBlock()
    {
        if (blockLength_ == 0)
            return;
        block_[0] = static_cast<std::uint8_t>(blockLength_);
        file_.insert(file_.end(), block_.begin(), block_.begin() + 1 + blockLength_);
        blockLength_ = 0;
    }

    std::vector<std::uint8_t>& file_;
    std::array<std::uint8_t, 256> block_{};
    std::size_t blockLength_ = 0;
    std::uint32_t accumulator_ = 0;
    unsigned held_ = 0;
};

unsigned BitLength(unsigned v)
{
    unsigned n = 0;
    while (v != 0) {
        ++n;
        v >>= 1;
    }
    return n;
}

// The LZW encoder of one image.
class GifImageEncoder {
public:
    GifImageEncoder(unsigned minCodeSize, GifCodeSink& sink)
        : minCodeSize_(minCodeSize), clearCode_(static_cast<std::uint16_t>(1u << minCodeSize)),
          endCode_(static_cast<std::uint16_t>(clearCode_ + 1)), sink_(sink)
    {
    }

    void Encode(std::span<const std::uint8_t> pixels)
    {
        ResetTables();
        EncodeClear();
        for (std::uint8_t a : pixels)
            EncodePixel(a);
        if (current_ != kNoCode)
            sink_.Emit(current_, width_);
        sink_.Emit(endCode_, width_);
        sink_.Finish();
    }

private:
    void ResetTables()
    {
        nextCode_ = static_cast<std::uint16_t>(clearCode_ + 2);
        for (std::uint16_t c = 0; c < nextCode_; ++c) {
            table_.prefix[c] = kNoCode;
            table_.suffix[c] = static_cast<std::uint8_t>(c);
        }
        children_.Clear();
    }
    void EncodeClear()
    {
        current_ = kNoCode;
        width_ = minCodeSize_ + 1;
        sink_.Emit(clearCode_, width_);
    }
    void EncodePixel(std::uint8_t a)
    {
        if (current_ == kNoCode) {
            current_ = a;
            return;
        }
        const std::uint16_t match = LzwFindString(table_, children_, current_, a);
        if (match != kNoCode) {
            current_ = match;
            return;
        }
        if (nextCode_ == kLzwTableSize) {
            sink_.Emit(current_, width_);
            ResetTables();
            sink_.Emit(clearCode_, width_);
            width_ = minCodeSize_ + 1;
            current_ = a;
            return;
        }
        table_.prefix[nextCode_] = current_;
        table_.suffix[nextCode_] = a;
        LzwAddChild(children_, current_, a, nextCode_);
        sink_.Emit(current_, width_);
        width_ = std::max(3u, BitLength(nextCode_));
        ++nextCode_;
        current_ = a;
    }

    unsigned minCodeSize_;
    std::uint16_t clearCode_;
    std::uint16_t endCode_;
    std::uint16_t nextCode_ = 0;
    std::uint16_t current_ = kNoCode;
    unsigned width_ = 0;
    LzwStringTable table_;
    LzwChildTable children_;
    GifCodeSink& sink_;
};

} // namespace

void EncodeGifImageData(unsigned minCodeSize, std::span<const std::uint8_t> pixels, std::vector<std::uint8_t>& file)
{
    GifCodeSink sink(file);
    GifImageEncoder encoder(minCodeSize, sink);
    encoder.Encode(pixels);
}
