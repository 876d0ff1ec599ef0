// WriteGifFile: one image, no extension blocks; GIF87a and GIF89a differ only in the signature.
#include <cstring>
#include <vector>

#include "codecs/codec_message.h"
#include "dib/color_reduction.h"
#include "dib/rle_expand.h"
#include "codecs/dib_access.h"
#include "codecs/gif_codec.h"
#include "codecs/gif_interlace.h"
#include "codecs/lzw_tables.h"
#include "platform/kernel/file_io.h"

GifExportSettings GifExportOptions;

void ResetGifExportOptions()
{
    GifExportOptions.version = 87;
    GifExportOptions.globalColourTable = 1;
    GifExportOptions.interlaced = 0;
    GifExportOptions.grayscale = 1;
}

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

void AppendColourTable(std::vector<std::uint8_t>& file, std::span<const std::uint8_t> dib, const DibLayout& layout,
                       unsigned depth)
{
    for (std::size_t i = 0; i < (std::size_t{1} << depth); ++i) {
        const RGBQUAD q = DibColorOrBlack(dib, layout, i); // entries the DIB does not have are black
        file.push_back(q.rgbRed);
        file.push_back(q.rgbGreen);
        file.push_back(q.rgbBlue);
    }
}

void AppendU16(std::vector<std::uint8_t>& file, std::uint32_t v)
{
    file.push_back(static_cast<std::uint8_t>(v));
    file.push_back(static_cast<std::uint8_t>(v >> 8));
}

// One colour index per byte, rows from the top, in the stream's row order.
std::vector<std::uint8_t> UnpackIndices(std::span<const std::uint8_t> dib, const DibLayout& layout, bool interlaced)
{
    const std::size_t width = layout.width;
    const auto height = static_cast<std::uint32_t>(layout.height);
    const unsigned depth = layout.header.biBitCount;
    std::vector<std::uint8_t> pixels(width * height);
    const std::vector<std::uint32_t> map = interlaced ? GifInterlaceMap(height) : std::vector<std::uint32_t>{};
    for (std::uint32_t r = 0; r < height; ++r) {
        const std::uint8_t* in = DibRowFromTop(dib, layout, r);
        std::uint8_t* out = pixels.data() + (interlaced ? map[r] : r) * width;
        if (depth == 8) {
            std::memcpy(out, in, width);
        } else if (depth == 4) {
            for (std::size_t x = 0; x < width; ++x)
                out[x] = (x & 1) ? (in[x / 2] & 0x0F) : (in[x / 2] >> 4);
        } else {
            for (std::size_t x = 0; x < width; ++x)
                out[x] = (in[x / 8] >> (7 - x % 8)) & 1;
        }
    }
    return pixels;
}

} // namespace

int WriteGifFile(std::string_view path, const GlobalBlock& packedDib)
{
    if (!packedDib) {
        CodecMessage("Keine DIB vorhanden!");
        return 0;
    }
    if (!WriteWholeFile(path, {})) {
        CodecMessage("can't create GIF-File!");
        return 0;
    }
    const auto& options = GifExportOptions;
    std::vector<std::uint8_t> file;
    if (options.version == 87 || options.version == 89) {
        const char* signature = options.version == 87 ? "GIF87a" : "GIF89a";
        file.assign(signature, signature + 6);
    } else {
        CodecMessage("Unknown GIF-format!");
        return 0;
    }

    // Compressed and 24-bit pictures are written from a converted copy.
    const GlobalBlock* source = &packedDib;
    GlobalBlock uncompressed;
    GlobalBlock reduced;
    if (DibIsCompressed(*source)) {
        uncompressed = ExpandRleDib(*source);
        source = &uncompressed;
    }
    if (DibBitCount(*source) == 24) {
        reduced = ReduceColors(*source, options.grayscale != 0);
        source = &reduced;
    }
    const std::span<const std::uint8_t> bytes = source->bytes();
    const auto dib = MeasureDib(bytes);
    if (!dib || (dib->header.biBitCount != 1 && dib->header.biBitCount != 4 && dib->header.biBitCount != 8) ||
        dib->width > 0xFFFF || dib->height > 0xFFFF) {
        // A picture that could not be converted, or one that a GIF cannot hold.
        CodecMessage("Error!");
        return 0;
    }
    const unsigned depth = dib->header.biBitCount;
    const bool global = options.globalColourTable != 0;

    AppendU16(file, static_cast<std::uint32_t>(dib->width));
    AppendU16(file, static_cast<std::uint32_t>(dib->height));
    file.push_back(static_cast<std::uint8_t>((global ? 0x80 : 0) + (depth - 1) * 16 + (depth - 1)));
    file.push_back(0); // background colour index
    file.push_back(0); // pixel aspect ratio
    if (global)
        AppendColourTable(file, bytes, *dib, depth);

    file.push_back(0x2C);
    AppendU16(file, 0);
    AppendU16(file, 0);
    AppendU16(file, static_cast<std::uint32_t>(dib->width));
    AppendU16(file, static_cast<std::uint32_t>(dib->height));
    file.push_back(static_cast<std::uint8_t>((global ? 0 : 0x80) + (options.interlaced ? 0x40 : 0) + (depth - 1)));
    if (!global)
        AppendColourTable(file, bytes, *dib, depth);

    const unsigned minCodeSize = depth == 1 ? 2 : depth;
    file.push_back(static_cast<std::uint8_t>(minCodeSize));
    const std::vector<std::uint8_t> pixels = UnpackIndices(bytes, *dib, options.interlaced != 0);
    GifCodeSink sink(file);
    GifImageEncoder encoder(minCodeSize, sink);
    encoder.Encode(pixels);

    file.push_back(0x3B);
    return WriteWholeFile(path, file) ? 1 : 0;
}
