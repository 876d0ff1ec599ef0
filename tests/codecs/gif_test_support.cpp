/*
 * Builds GIF files byte by byte for the tests and reads the LZW codes back out of finished ones.
 * The builder's methods append to one buffer and return the builder, so the order of the calls is
 * the order of the blocks in the file, and nothing checks it. Packing in Data and unpacking in
 * GifCodes run the same width model, which is asked for the width before a code and told of the
 * code after it.
 */
#include "tests/codecs/gif_test_support.h"

namespace codec_test {

namespace {
// The code width the decoder uses, kept in step with the codes it has read.
class WidthModel {
public:
    explicit WidthModel(unsigned minCodeSize) : clear_(1 << minCodeSize), minCodeSize_(minCodeSize) { Reset(); }
    unsigned width() const { return width_; }
    void Saw(int code)
    {
        if (code == clear_) {
            Reset();
            return;
        }
        // The first code after a clear has no predecessor to pair with, so it adds no table entry.
        // With a minimum code size of 2 the width starts at 3 and next_ at 6: the second code
        // makes next_ 7, the third makes it 8, and the fourth is read at 4 bits.
        if (first_) {
            first_ = false;
            return;
        }
        // Once 4096 entries exist the table is full, and the width stays at 12 until the next
        // clear.
        if (next_ < 4096) {
            ++next_;
            if (next_ < 4096 && (next_ & ((1 << width_) - 1)) == 0)
                ++width_;
        }
    }

private:
    void Reset()
    {
        width_ = minCodeSize_ + 1;
        next_ = clear_ + 2;
        first_ = true;
    }
    int clear_;
    unsigned minCodeSize_;
    unsigned width_ = 0;
    int next_ = 0;
    bool first_ = true;
};
} // namespace

GifBuilder::GifBuilder(const std::string& version)
{
    const std::string sig = "GIF" + version;
    bytes_.assign(sig.begin(), sig.end());
}

void GifBuilder::U16(int v)
{
    bytes_.push_back(static_cast<std::uint8_t>(v));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
}

GifBuilder& GifBuilder::Screen(int width, int height, std::uint8_t packed)
{
    U16(width);
    U16(height);
    bytes_.push_back(packed);
    bytes_.push_back(0);
    bytes_.push_back(0);
    return *this;
}

GifBuilder& GifBuilder::Table(const std::vector<COLORREF>& colours)
{
    for (COLORREF c : colours) {
        bytes_.push_back(GetRValue(c));
        bytes_.push_back(GetGValue(c));
        bytes_.push_back(GetBValue(c));
    }
    return *this;
}

GifBuilder& GifBuilder::Image(int left, int top, int width, int height, std::uint8_t packed)
{
    bytes_.push_back(0x2C);
    U16(left);
    U16(top);
    U16(width);
    U16(height);
    bytes_.push_back(packed);
    return *this;
}

GifBuilder& GifBuilder::Data(unsigned minCodeSize, const std::vector<int>& codes, std::size_t blockSize)
{
    bytes_.push_back(static_cast<std::uint8_t>(minCodeSize));
    BitPacker packer(false);
    WidthModel model(minCodeSize);
    for (int c : codes) {
        packer.Put(static_cast<std::uint32_t>(c), model.width());
        model.Saw(c);
    }
    const Bytes data = packer.Finish();
    // blockSize must be 1 to 255: the count has to fit one byte, and 0 would never advance i.
    for (std::size_t i = 0; i < data.size(); i += blockSize) {
        const std::size_t n = std::min(blockSize, data.size() - i);
        bytes_.push_back(static_cast<std::uint8_t>(n));
        bytes_.insert(bytes_.end(), data.begin() + i, data.begin() + i + n);
    }
    bytes_.push_back(0);
    return *this;
}

GifBuilder& GifBuilder::Pixels(unsigned minCodeSize, const std::vector<std::uint8_t>& pixels)
{
    // Pixels must be below this value, or they would be taken for the clear code, the end code or
    // table entries.
    const int clear = 1 << minCodeSize;
    std::vector<int> codes = {clear};
    codes.insert(codes.end(), pixels.begin(), pixels.end());
    codes.push_back(clear + 1);
    return Data(minCodeSize, codes);
}

GifBuilder& GifBuilder::Extension(std::uint8_t label, const std::string& text)
{
    bytes_.push_back(0x21);
    bytes_.push_back(label);
    bytes_.push_back(static_cast<std::uint8_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
    return *this;
}

GifBuilder& GifBuilder::Byte(std::uint8_t b)
{
    bytes_.push_back(b);
    return *this;
}

std::vector<GifCode> GifCodes(const Bytes& file)
{
    // The signature takes 6 bytes and the screen descriptor 7. A table whose size bits are n takes
    // 3 * 2^(n+1) bytes, so a packed byte of 0xF7 puts the image at 13 + 768 = 781. The image must
    // follow directly, as extensions are not skipped.
    std::size_t pos = 13;
    if (file[10] & 0x80)
        pos += 3 * (std::size_t{1} << ((file[10] & 7) + 1));
    const std::uint8_t imagePacked = file[pos + 9];
    pos += 10;
    if (imagePacked & 0x80)
        pos += 3 * (std::size_t{1} << ((imagePacked & 7) + 1));
    const unsigned minCodeSize = file[pos++];
    Bytes data;
    while (pos < file.size() && file[pos] != 0) {
        const std::size_t n = file[pos];
        data.insert(data.end(), file.begin() + pos + 1, file.begin() + pos + 1 + n);
        pos += n + 1;
    }
    std::vector<GifCode> codes;
    WidthModel model(minCodeSize);
    std::uint64_t acc = 0;
    unsigned held = 0;
    for (std::uint8_t b : data) {
        acc |= static_cast<std::uint64_t>(b) << held;
        held += 8;
        // The width is asked for anew in each round, because the code just read may have changed
        // it.
        while (held >= model.width()) {
            const unsigned w = model.width();
            const int code = static_cast<int>(acc & ((1u << w) - 1));
            acc >>= w;
            held -= w;
            codes.push_back({code, w});
            if (code == (1 << minCodeSize) + 1)
                return codes;
            model.Saw(code);
        }
    }
    return codes;
}

} // namespace codec_test
