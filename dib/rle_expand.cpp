#include "dib/rle_expand.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "dib/dib_header.h"
#include "dib/packed_dib.h"
#include "dib/row_reduction.h"
#include "platform/kernel/byte_reader.h"

namespace {

// Escape codes that follow a 0 count byte.
constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfBitmap = 1;
constexpr std::uint8_t kDelta = 2;

// Writes decoded pixels of Bits (4 or 8) bits into the bottom-up rows of the new DIB at the
// current position, dropping what falls outside the picture.
// With a reduction, the pixels are written into one row, whose kept columns go to the reduced
// picture when the writer leaves the row.
template <int Bits>
class RleWriter {
public:
    RleWriter(std::span<std::uint8_t> pixels, std::size_t stride, std::size_t width, std::size_t height,
              ReducedRows* reduced = nullptr)
        : pixels_(pixels), stride_(stride), width_(width), height_(height), reduced_(reduced)
    {
        if (reduced_)
            line_.assign(stride_, 0);
        SelectRow();
    }
    RleWriter(const RleWriter&) = delete;
    RleWriter& operator=(const RleWriter&) = delete;
    ~RleWriter() { LeaveRow(); }

    bool done() const { return row_ >= height_; }

    // n pixels: for 8 bits n times value; for 4 bits alternately its high and low nibble.
    void Run(std::size_t n, std::uint8_t value)
    {
        const std::size_t end = std::min(x_ + n, width_);
        if constexpr (Bits == 8) {
            if (x_ < end)
                std::fill(row_data_ + x_, row_data_ + end, value);
        } else {
            for (std::size_t x = x_, i = 0; x < end; ++x, ++i)
                Put(x, i % 2 == 0 ? value >> 4 : value & 0x0F);
        }
        x_ += n;
    }

    // n pixels stored in packed: bytes for 8 bits, two per byte (high nibble first) for 4.
    void Copy(std::size_t n, std::span<const std::uint8_t> packed)
    {
        const std::size_t end = std::min(x_ + n, width_);
        for (std::size_t x = x_, i = 0; x < end; ++x, ++i) {
            if constexpr (Bits == 8)
                row_data_[x] = packed[i];
            else
                Put(x, i % 2 == 0 ? packed[i / 2] >> 4 : packed[i / 2] & 0x0F);
        }
        x_ += n;
    }

    void EndLine()
    {
        LeaveRow();
        x_ = 0;
        ++row_;
        SelectRow();
    }

    void Move(std::size_t dx, std::size_t dy)
    {
        if (dy > 0)
            LeaveRow();
        x_ += dx;
        row_ += dy;
        SelectRow();
    }

private:
    // An even x writes the high nibble and clears the low one; an odd x keeps the high nibble.
    void Put(std::size_t x, int pixel)
    {
        std::uint8_t& target = row_data_[x / 2];
        if (x % 2 == 0)
            target = static_cast<std::uint8_t>(pixel << 4);
        else
            target = static_cast<std::uint8_t>((target & 0xF0) | pixel);
    }

    void SelectRow()
    {
        if (row_ < height_)
            row_data_ = reduced_ ? line_.data() : pixels_.data() + row_ * stride_;
    }

    // The reduced picture takes the row just written (rows count from the bottom here), and
    // the next row starts blank.
    void LeaveRow()
    {
        if (!reduced_ || row_ >= height_)
            return;
        const auto fromTop = static_cast<std::int64_t>(height_ - 1 - row_);
        if (reduced_->Keeps(fromTop))
            reduced_->PutRow(fromTop, line_.data());
        std::fill(line_.begin(), line_.end(), std::uint8_t{0});
    }

    std::span<std::uint8_t> pixels_;
    std::size_t stride_;
    std::size_t width_;
    std::size_t height_;
    ReducedRows* reduced_;
    std::vector<std::uint8_t> line_;
    std::size_t row_ = 0;
    std::size_t x_ = 0;
    std::uint8_t* row_data_ = nullptr;
};

// Bytes that hold n pixels of an absolute run.
template <int Bits>
constexpr std::size_t PackedSize(std::size_t n)
{
    return Bits == 8 ? n : (n + 1) / 2;
}

// Decodes the BMP run-length encoding (encoded runs, end of line, end of bitmap, delta,
// absolute runs padded to a 16-bit boundary) until the end mark, the end of the data or the
// top of the picture.
template <int Bits>
void DecodeRle(ByteReader data, RleWriter<Bits>& out)
{
    while (!out.done()) {
        const auto count = data.u8();
        const auto code = data.u8();
        if (!count || !code)
            return;
        if (*count > 0) {
            out.Run(*count, *code);
            continue;
        }
        switch (*code) {
        case kEndOfLine: out.EndLine(); break;
        case kEndOfBitmap: return;
        case kDelta: {
            const auto dx = data.u8();
            const auto dy = data.u8();
            if (!dx || !dy)
                return;
            out.Move(*dx, *dy);
            break;
        }
        default: {
            const std::size_t packed = PackedSize<Bits>(*code);
            const auto run = data.view(packed);
            if (!run) {
                // The data ends inside the run: keep the pixels that are there.
                const std::size_t have = data.remaining();
                out.Copy(Bits == 8 ? have : 2 * have, *data.view(have));
                return;
            }
            out.Copy(*code, *run);
            if (packed % 2 != 0 && !data.skip(1))
                return;
        }
        }
    }
}

} // namespace

GlobalBlock ExpandRleDib(const GlobalBlock& source) { return ExpandRleDib(source, nullptr); }

GlobalBlock ExpandRleDib(const GlobalBlock& source, const RowReduction* plan)
{
    const auto src = source.bytes();
    const auto header = LoadInfoHeader(src);
    if (!header || header->biSize != kBitmapInfoHeaderSize || header->biCompression == BI_RGB)
        return {};
    // RLE8 codes 8-bit pixels and RLE4 4-bit ones; any other pairing is a damaged header.
    const WORD bits = header->biBitCount;
    const bool rle8 = header->biCompression == BI_RLE8 && bits == 8;
    const bool rle4 = header->biCompression == BI_RLE4 && bits == 4;
    if (!rle8 && !rle4)
        return {};
    const DWORD colors = DibColorCount(*header);
    const std::size_t fullTable = std::size_t{1} << bits;
    const std::size_t tableEnd = kBitmapInfoHeaderSize + 4 * std::size_t{colors};
    if (colors > fullTable || tableEnd > src.size())
        return {};

    // Image size of the uncompressed picture, or of its reduced copy. The reduced block has
    // no room beyond its rows: the whole one's colour table room is not needed there.
    if (plan && (plan->sourceWidth != header->biWidth || plan->sourceHeight != header->biHeight))
        return {};
    const LONG width = plan ? plan->Width() : header->biWidth;
    const LONG height = plan ? plan->Height() : header->biHeight;
    const auto imageSize = DibImageSize(width, height, bits);
    if (!imageSize || !DibImageSize(header->biWidth, header->biHeight, bits))
        return {};

    GlobalBlock dib = GlobalBlock::Allocate(plan ? tableEnd + *imageSize
                                                 : kBitmapInfoHeaderSize + 4 * fullTable + *imageSize);
    if (!dib)
        return {};
    StoreInfoHeader(dib.bytes(), MakeInfoHeader(width, height, bits, *imageSize, colors));
    std::copy(src.begin() + kBitmapInfoHeaderSize, src.begin() + static_cast<std::ptrdiff_t>(tableEnd),
              dib.data() + kBitmapInfoHeaderSize);

    const auto data = src.subspan(tableEnd, std::min<std::size_t>(header->biSizeImage, src.size() - tableEnd));
    const auto pixels = dib.bytes().subspan(tableEnd, *imageSize);
    const std::size_t stride = *DibRowStride(header->biWidth, bits);
    const auto sourceWidth = static_cast<std::size_t>(header->biWidth);
    const auto sourceHeight = static_cast<std::size_t>(header->biHeight);
    std::optional<ReducedRows> reduced;
    if (plan)
        reduced.emplace(*plan, bits, pixels.data(), *DibRowStride(width, bits));
    if (rle8) {
        RleWriter<8> out(pixels, stride, sourceWidth, sourceHeight, reduced ? &*reduced : nullptr);
        DecodeRle(ByteReader(data), out);
    } else {
        RleWriter<4> out(pixels, stride, sourceWidth, sourceHeight, reduced ? &*reduced : nullptr);
        DecodeRle(ByteReader(data), out);
    }
    return dib;
}
