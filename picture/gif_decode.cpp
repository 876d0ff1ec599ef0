/*
 * Turns the LZW data of one GIF image into rows of 8, 4 or 1 bits a pixel, and steps over GIF
 * sub-blocks for callers that only need their end. Decode pulls variable-width codes from
 * ReadCode, unfolds each into a string of pixels and hands every full row to WriteRow. Rows go
 * straight into a bottom-up pixel buffer, through a scratch block that Reorder sorts when the
 * image is interlaced, or one by one to a row reducer. The constructor called settles which, and
 * the read cursor is not rewound, so an instance serves one decode.
 */
#include "picture/gif_decode.h"

#include <algorithm>

#include "codecs/gif_interlace.h"
#include "platform/kernel/dib_stride.h"
#include "platform/user/dialogs/message_box.h"

namespace {

// Indexed by code width: entry n keeps the low n bits, so entry 9 is 0x01FF.
constexpr std::array<std::uint16_t, 13> kMasks = {0x0000, 0x0001, 0x0003, 0x0007, 0x000F, 0x001F, 0x003F,
                                                  0x007F, 0x00FF, 0x01FF, 0x03FF, 0x07FF, 0x0FFF};

// Codes stop growing at 12 bits, which is what the 4096 table entries can number.
constexpr int kMaxCodeSize = 12;
constexpr int kTableSize = 4096;

} // namespace

CGifDecode::CGifDecode(std::span<const std::uint8_t> data, std::span<std::uint8_t> pixels, int width, int height,
                       std::uint32_t stride, bool interlaced, int depth)
    : data_(data), pixels_(pixels), width_(width), height_(height), stride_(stride), interlaced_(interlaced),
      depth_(depth)
{
    if (width_ > 0)
        rowBuffer_.resize(static_cast<std::size_t>(width_));
    if (interlaced_ && width_ > 0 && height_ > 0) {
        scratch_ = GlobalBlock::Allocate(std::size_t{stride_} * static_cast<std::size_t>(height_));
        if (!scratch_)
            MessageBox(nullptr, "Allocation error: CGifDecode::CGifDecode ()", "KALVER.DLL", MB_OK);
    }
}

// The decoder for reduced reading: no full picture is held, just one packed row that is reused for
// each row of the stream.
CGifDecode::CGifDecode(std::span<const std::uint8_t> data, ReducedRows& reduced, int width, int height, bool interlaced,
                       int depth)
    : data_(data), width_(width), height_(height), interlaced_(interlaced), depth_(depth)
{
    reduced_ = &reduced;
    if (width_ <= 0 || height_ <= 0)
        return;
    rowBuffer_.resize(static_cast<std::size_t>(width_));
    stride_ = static_cast<std::uint32_t>(DibStride(static_cast<std::uint64_t>(width_), static_cast<unsigned>(depth_)));
    packedRow_.assign(stride_, 0);
    if (interlaced_) {
        // The map gives the stream row of each picture row; it is inverted here because rows
        // arrive in stream order. With 8 rows the stream carries 0, 4, 2, 6, 1, 3, 5, 7, so stream
        // row 1 becomes picture row 4.
        const std::vector<std::uint32_t> places = GifInterlaceMap(static_cast<std::uint32_t>(height_));
        streamRowToPicture_.resize(places.size());
        for (std::size_t y = 0; y < places.size(); ++y)
            if (places[y] < places.size())
                streamRowToPicture_[places[y]] = static_cast<std::uint32_t>(y);
    }
}

// Codes are packed from the lowest bit up and may straddle bytes and sub-blocks. With 3-bit codes
// the byte 0x8C gives 4, then 1, and its last two bits wait for the next byte. At most 11 bits are
// waiting when a byte is added, so 32 bits suffice.
int CGifDecode::ReadCode()
{
    while (bitsLeft_ < codeSize_) {
        // A loop, since a length byte that is the last byte of the data gives a sub-block of 0
        // bytes; the next turn then finds the end.
        while (blockPos_ == blockLength_) {
            // The empty sub-block ends the data, as does the end of the file; a sub-block
            // that the file cuts short gives what it holds.
            if (cursor_ >= data_.size() || data_[cursor_] == 0)
                return kDataEnded;
            const std::size_t claimed = data_[cursor_++];
            blockLength_ = static_cast<int>(std::min(claimed, data_.size() - cursor_));
            blockPos_ = 0;
            std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(cursor_), blockLength_, block_.begin());
            cursor_ += static_cast<std::size_t>(blockLength_);
        }
        bitBuffer_ |= static_cast<std::uint32_t>(block_[static_cast<std::size_t>(blockPos_++)]) << bitsLeft_;
        bitsLeft_ += 8;
    }
    const int code = static_cast<int>(bitBuffer_ & kMasks[static_cast<std::size_t>(codeSize_)]);
    bitBuffer_ >>= codeSize_;
    bitsLeft_ -= codeSize_;
    return code;
}

void CGifDecode::WriteRow()
{
    // Pixels beyond the last row of the picture are dropped.
    if (rowsWritten_ >= height_) {
        surplus_ = true;
        return;
    }
    std::uint8_t* row;
    if (reduced_)
        row = packedRow_.data();
    else if (interlaced_)
        row = scratch_.data() + std::size_t{stride_} * static_cast<std::size_t>(rowsWritten_);
    else
        row = pixels_.data() + std::size_t{stride_} * static_cast<std::size_t>(height_ - rowsWritten_ - 1);
    const std::size_t count = rowBuffer_.size();
    switch (depth_) {
    case 8: std::copy_n(rowBuffer_.begin(), count, row); break;
    case 4:
        // The left pixel takes the high half and its assignment clears the low one: pixels 3 and
        // 10 give 0x3A.
        for (std::size_t i = 0; i < count; ++i) {
            const auto v = static_cast<std::uint8_t>(rowBuffer_[i] & 0x0F);
            row[i / 2] = (i % 2 == 0) ? static_cast<std::uint8_t>(v << 4) : static_cast<std::uint8_t>(row[i / 2] | v);
        }
        break;
    case 1:
        for (std::size_t i = 0; i < count; ++i) {
            // Bits are only ever set below, so each byte is cleared first; the reduced path would
            // otherwise keep bits of the row before.
            if (i % 8 == 0)
                row[i / 8] = 0;
            if (rowBuffer_[i] & 1)
                row[i / 8] = static_cast<std::uint8_t>(row[i / 8] | (0x80 >> (i % 8)));
        }
        break;
    default: break;
    }
    if (reduced_) {
        const auto y = interlaced_ ? streamRowToPicture_[static_cast<std::size_t>(rowsWritten_)]
                                   : static_cast<std::uint32_t>(rowsWritten_);
        // An interlaced image delivers its rows here out of picture order, each with its row
        // number from the top.
        reduced_->PutRow(y, row);
    }
    ++rowsWritten_;
}

void CGifDecode::Reorder()
{
    // Picture row r (from the top) is the stream's row placeOf[r].
    const std::vector<std::uint32_t> placeOf = GifInterlaceMap(static_cast<std::uint32_t>(height_));
    for (int r = 0; r < height_; ++r)
        std::copy_n(scratch_.data() + std::size_t{stride_} * placeOf[static_cast<std::size_t>(r)], stride_,
                    pixels_.data() + std::size_t{stride_} * static_cast<std::size_t>(height_ - r - 1));
}

int CGifDecode::Decode()
{
    if (width_ <= 0 || height_ <= 0 || (depth_ != 1 && depth_ != 4 && depth_ != 8))
        return kCorrupt;
    // The stride must hold the row's bits rounded up to bytes: 10 pixels of 4 bits need 5.
    if (!reduced_ && (pixels_.size() < std::size_t{stride_} * static_cast<std::size_t>(height_) ||
                      stride_ < (static_cast<std::uint32_t>(width_) * static_cast<std::uint32_t>(depth_) + 7) / 8))
        return kCorrupt;
    // A failed scratch allocation in the constructor surfaces here, before WriteRow could use the
    // block.
    if (!reduced_ && interlaced_ && !scratch_)
        return kCorrupt;
    if (reduced_ && (reduced_->Plan().sourceWidth != width_ || reduced_->Plan().sourceHeight != height_))
        return kCorrupt;
    rowsWritten_ = 0;

    if (data_.empty())
        return kDataEnded;
    const int c = data_[cursor_++];
    if (c == 0 || c > 8)
        return kCorrupt;
    // With c = 8 the pixels are codes 0 to 255, clear is 256, end is 257, the first string is 258
    // and codes start at 9 bits.
    clearCode_ = 1 << c;
    endCode_ = clearCode_ + 1;
    firstFree_ = nextFree_ = clearCode_ + 2;
    codeSize_ = c + 1;
    currentMax_ = 1 << (c + 1);
    bitBuffer_ = 0;
    bitsLeft_ = 0;
    blockLength_ = blockPos_ = 0;

    int oldCode = 0;
    int firstPixel = 0;
    std::size_t sp = 0;
    std::size_t rowPos = 0;
    pixelsLeft_ = width_;
    surplus_ = false;
    // The first code of the stream has no string before it, as after a clear code.
    bool afterClear = true;

    for (;;) {
        int code = ReadCode();
        // Data that end without the end code hold the image only when they hold exactly
        // its pixels.
        if (code < 0) {
            if (rowsWritten_ == height_ && rowPos == 0 && !surplus_)
                break;
            return kDataEnded;
        }
        // The end code is accepted at whatever row it comes, so kOk does not promise that all rows
        // were written; an unfinished row is dropped.
        if (code == endCode_)
            break;
        if (code == clearCode_) {
            codeSize_ = c + 1;
            // Old entries need no wiping: codes above nextFree_ are refused until the table has
            // grown over them again.
            nextFree_ = firstFree_;
            currentMax_ = 1 << (c + 1);
            afterClear = true;
            continue;
        }
        if (afterClear) {
            // A string of one pixel; a code beyond it is damaged data.
            if (code >= nextFree_)
                return kCorrupt;
            afterClear = false;
            oldCode = firstPixel = code;
            stack_[sp++] = static_cast<std::uint8_t>(code);
        } else {
            // Only the next free code may follow the table (the last string and its own
            // first pixel); a code beyond it is damaged data.
            if (code > nextFree_)
                return kCorrupt;
            const int readCode = code;
            int current = code;
            // The code names the entry about to be made. After code 65, code 258 with c = 8 means
            // 65 followed by its own first pixel: two pixels of 65.
            if (current == nextFree_) {
                stack_[sp++] = static_cast<std::uint8_t>(firstPixel);
                current = oldCode;
            }
            // The chain runs from the last pixel to the first, hence the stack, which turns it
            // round.
            while (current >= firstFree_) {
                // A chain longer than the table can only come from a damaged stream.
                if (sp >= stack_.size())
                    return kCorrupt;
                stack_[sp++] = suffix_[static_cast<std::size_t>(current)];
                current = prefix_[static_cast<std::size_t>(current)];
                if (current > kTableSize - 2)
                    return kCorrupt;
            }
            if (sp >= stack_.size())
                return kCorrupt;
            stack_[sp++] = static_cast<std::uint8_t>(current);
            // The new entry is the previous string plus the first pixel of this one: codes 65, 66
            // make 258 from prefix 65 and suffix 66. Once 4096 entries exist nothing is added, and
            // 12-bit codes go on until a clear code.
            if (nextFree_ < currentMax_) {
                firstPixel = current;
                suffix_[static_cast<std::size_t>(nextFree_)] = static_cast<std::uint8_t>(current);
                prefix_[static_cast<std::size_t>(nextFree_)] = static_cast<std::uint16_t>(oldCode);
                ++nextFree_;
                oldCode = readCode;
            }
            // Adding entry 511 brings nextFree_ to 512, so the very next code is read with 10
            // bits. Widening a code earlier or later would misread all that follows.
            if (nextFree_ >= currentMax_ && codeSize_ < kMaxCodeSize) {
                currentMax_ *= 2;
                ++codeSize_;
            }
        }

        // A string may cross row ends, so rows are cut by pixel count. The stack is empty again
        // before the next code.
        while (sp > 0) {
            rowBuffer_[rowPos++] = stack_[--sp];
            if (--pixelsLeft_ == 0) {
                WriteRow();
                rowPos = 0;
                pixelsLeft_ = width_;
            }
        }
    }

    // Reached only on success, so a failed interlaced decode leaves pixels_ untouched.
    if (interlaced_ && !reduced_)
        Reorder();
    return kOk;
}

// On success the reader stands just past the empty sub-block: 2, a, b, 0 consumes four bytes.
// Unlike ReadCode, it treats data that stop without that terminator as a failure.
bool SkipGifSubBlocks(ByteReader& in)
{
    for (;;) {
        const auto n = in.u8();
        if (!n)
            return false;
        if (*n == 0)
            return true;
        if (!in.skip(*n))
            return false;
    }
}
