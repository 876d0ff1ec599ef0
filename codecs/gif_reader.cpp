// ReadGifFile: every image of the file is drawn into one bitmap the size of the logical
// screen; extension blocks are skipped.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "codecs/codec_message.h"
#include "codecs/dib_access.h"
#include "codecs/gif_codec.h"
#include "codecs/gif_interlace.h"
#include "codecs/lzw_tables.h"
#include "platform/kernel/byte_reader.h"
#include "platform/kernel/file_io.h"
#include "platform/user/dialogs/message_box.h"

namespace {

constexpr std::size_t kColourSlots = 256; // room for a full colour table at every depth

// The LZW decoder of one image: its registers, its string tables and the decode buffer.
class GifImageDecoder {
public:
    GifImageDecoder(ByteReader& in, std::span<std::uint8_t> out, std::size_t pixelCount)
        : in_(in), out_(out), pixelCount_(pixelCount)
    {
    }

    // Reads the minimum code size and the data sub-blocks; false when the image fails.
    bool Decode();

private:
    void Reset();
    bool Step(std::uint16_t code);
    void Put(std::uint8_t pixel)
    {
        if (written_ < pixelCount_)
            out_[written_] = pixel; // surplus pixels of a damaged stream are dropped
        ++written_;
    }

    ByteReader& in_;
    std::span<std::uint8_t> out_;
    std::size_t pixelCount_;
    std::size_t written_ = 0;

    LzwStringTable table_;
    LzwStack stack_;
    unsigned minCodeSize_ = 0;
    std::uint16_t clearCode_ = 0;
    std::uint16_t endCode_ = 0;
    std::uint16_t nextCode_ = 0;
    unsigned codeWidth_ = 0;
    std::uint32_t codeMask_ = 0;
    std::uint16_t previous_ = kNoCode;
    std::uint8_t firstByte_ = 0;
};

// Runs at the start and at each clear code. The string entries need no wiping: lowering nextCode_
// puts the old ones out of reach until they are entered anew. With a minimum code size of 8 the
// width becomes 9, the mask 511 and the first free code 258.
void GifImageDecoder::Reset()
{
    codeWidth_ = minCodeSize_ + 1;
    codeMask_ = (1u << codeWidth_) - 1;
    nextCode_ = static_cast<std::uint16_t>(clearCode_ + 2);
    previous_ = kNoCode;
}

// Takes one code, the end code excluded, and writes its string to the output; false after a
// message when the code cannot occur at this point.
bool GifImageDecoder::Step(std::uint16_t code)
{
    if (code == clearCode_) {
        Reset();
        return true;
    }
    // The first code after a clear has no previous string, so it must already be in the table.
    if (code > nextCode_ || (previous_ == kNoCode && code == nextCode_)) {
        CodecMessage(CodecFormat("Error: %d!", code));
        return false;
    }
    // The first code after a clear stands for a single pixel and enters no string, as there is no
    // previous one to extend.
    if (previous_ == kNoCode) {
        Put(table_.suffix[code]);
        firstByte_ = table_.suffix[code];
        previous_ = code;
        return true;
    }
    const std::uint16_t before = nextCode_;
    // A code equal to nextCode_ is only now being defined: it is the previous string plus that
    // string's own first pixel, which is why previous_ and firstByte_ are passed in.
    firstByte_ = LzwUnwind(table_, stack_, code, previous_, firstByte_, clearCode_, nextCode_);
    // The width grows when the next free code no longer fits: with 3-bit codes, nextCode_ 8 & 7 is
    // 0 and the width becomes 4. Once the table is full it stays as it is until a clear code.
    if (nextCode_ != before && nextCode_ < kLzwTableSize && (nextCode_ & codeMask_) == 0) {
        ++codeWidth_;
        codeMask_ = (1u << codeWidth_) - 1;
    }
    previous_ = code;
    while (!stack_.empty())
        Put(stack_.pop());
    return true;
}

bool GifImageDecoder::Decode()
{
    const auto size = in_.u8();
    if (!size || *size == 0 || *size > 8) {
        // Pixels are at most 8 bits, and no code size of none: the picture class refuses
        // these too.
        CodecMessage("Error!");
        return false;
    }
    minCodeSize_ = *size;
    clearCode_ = static_cast<std::uint16_t>(1u << minCodeSize_);
    endCode_ = static_cast<std::uint16_t>(clearCode_ + 1);
    for (std::uint16_t c = 0; c < clearCode_; ++c) {
        table_.suffix[c] = static_cast<std::uint8_t>(c);
        table_.prefix[c] = kNoCode;
    }
    Reset();

    bool failed = false;
    std::uint32_t accumulator = 0;
    unsigned held = 0;
    for (;;) {
        const std::size_t length = in_.u8().value_or(0);
        if (length == 0)
            break;
        const std::size_t available = std::min(length, in_.remaining());
        if (available < length)
            CodecMessage("Error!");
        const auto block = *in_.view(available);
        for (const auto byte : block) {
            if (failed)
                break;
            accumulator |= static_cast<std::uint32_t>(byte) << held;
            held += 8;
            while (held >= codeWidth_) {
                const auto code = static_cast<std::uint16_t>(accumulator & codeMask_);
                accumulator >>= codeWidth_;
                held -= codeWidth_;
                if (code == endCode_)
                    return true; // the rest of this sub-block is dropped
                if (!Step(code)) {
                    failed = true;
                    break;
                }
            }
        }
    }
    if (failed)
        return false;
    if (written_ != pixelCount_) {
        CodecMessage("Error!");
        return false;
    }
    return true;
}

// The state of one ReadGifFile call: the file in memory and the bitmap being drawn.
class GifReader {
public:
    explicit GifReader(std::span<const std::uint8_t> file) : in_(file) {}
    GlobalBlock Read();

private:
    bool ReadColourTable(std::size_t count);
    bool ReadImage();
    void Draw(std::span<const std::uint8_t> decoded, std::uint32_t left, std::uint32_t top, std::uint32_t width,
              std::uint32_t height, bool interlaced);
    void SkipExtension();
    // Offset 36 is biClrImportant in the stored header. It doubles as a flag: 0 means no colour
    // table has been announced yet, and ReadImage then refuses an image without its own.
    void SetClrImportant(std::uint32_t count) { StoreU32LE(dib_.data() + 36, count); }
    std::uint32_t ClrImportant() const { return LoadU32LE(dib_.data() + 36); }

    ByteReader in_;
    GlobalBlock dib_;
    BITMAPINFOHEADER header_;
    std::size_t stride_ = 0;
    std::uint8_t* bits_ = nullptr;
    // The pixels of all images decoded so far, and how many may be: a small file of
    // thousands of large frames must not take minutes to draw.
    std::uint64_t decodedPixels_ = 0;
    std::uint64_t pixelBudget_ = 0;
    // Whether an image descriptor was met, and whether the data of the first image held it:
    // a file whose first image is damaged holds no picture, as the GIF picture class finds.
    bool imageMet_ = false;
    bool firstImageDecoded_ = false;
};

// The right and bottom edge of the file's first image (its left + width, top + height), read
// ahead from just behind the logical screen descriptor over the global colour table of
// `table` bytes and any extension blocks; nullopt when there is no image descriptor.
std::optional<std::pair<std::uint32_t, std::uint32_t>> FirstImageExtent(ByteReader in, std::size_t table)
{
    if (!in.skip(table))
        return std::nullopt;
    for (;;) {
        const auto introducer = in.u8();
        if (!introducer || *introducer == 0x3B)
            return std::nullopt;
        if (*introducer == 0x21) {
            if (!in.skip(1))
                return std::nullopt;
            for (auto length = in.u8(); length && *length != 0; length = in.u8())
                if (!in.skip(*length))
                    return std::nullopt;
            continue;
        }
        if (*introducer != 0x2C)
            return std::nullopt;
        const auto left = in.u16le();
        const auto top = in.u16le();
        const auto width = in.u16le();
        const auto height = in.u16le();
        if (!left || !top || !width || !height)
            return std::nullopt;
        return std::pair<std::uint32_t, std::uint32_t>{std::uint32_t{*left} + *width, std::uint32_t{*top} + *height};
    }
}

// Images are drawn until their pixels reach 16 screens or 256 megapixels, whichever is less.
constexpr std::uint64_t kScreensOfPixels = 16;
constexpr std::uint64_t kMostDecodedPixels = std::uint64_t{256} << 20;

GlobalBlock GifReader::Read()
{
    const auto signature = in_.view(6);
    if (!signature || std::memcmp(signature->data(), "GIF", 3) != 0) {
        CodecMessage("no GIF-File!");
        return {};
    }
    const char* version = reinterpret_cast<const char*>(signature->data() + 3);
    if (std::memcmp(version, "87a", 3) != 0 && std::memcmp(version, "89a", 3) != 0) {
        const std::string question = std::string("Unbekannte GIF-Version: ") + std::string(version, 3) + "\n\rWeiter?";
        if (MessageBox(nullptr, question, "System Error", MB_OKCANCEL | MB_ICONQUESTION | MB_TASKMODAL) != IDOK)
            return {};
    }

    const auto width = in_.u16le();
    const auto height = in_.u16le();
    const auto packed = in_.u8();
    const auto background = in_.u8();
    const auto aspect = in_.u8();
    if (!width || !height || !packed || !background || !aspect) {
        CodecMessage("End of GIF-File!");
        return {};
    }

    const unsigned tableBits = (*packed & 0x07) + 1;
    const WORD depth = tableBits == 1 ? 1 : tableBits <= 4 ? 4 : 8;
    // A screen of no width or height holds no picture; its first image gives it its size, as
    // the GIF picture class shows that image.
    std::uint32_t screenWidth = *width;
    std::uint32_t screenHeight = *height;
    if (screenWidth == 0 || screenHeight == 0) {
        const std::size_t table = (*packed & 0x80) ? 3 * (std::size_t{1} << tableBits) : 0;
        if (const auto extent = FirstImageExtent(in_, table)) {
            screenWidth = std::max(screenWidth, extent->first);
            screenHeight = std::max(screenHeight, extent->second);
        }
    }
    header_.biSize = kBitmapInfoHeaderSize;
    header_.biWidth = static_cast<LONG>(screenWidth);
    header_.biHeight = static_cast<LONG>(screenHeight);
    header_.biPlanes = 1;
    header_.biBitCount = depth;
    header_.biCompression = BI_RGB;
    stride_ = DibStride(screenWidth, depth);
    header_.biSizeImage = static_cast<DWORD>(stride_ * screenHeight);
    header_.biXPelsPerMeter = kDibPelsPerMeter;
    header_.biYPelsPerMeter = kDibPelsPerMeter;
    header_.biClrUsed = 1u << depth;
    header_.biClrImportant = 0;
    dib_ = AllocateDib(header_, kColourSlots);
    if (!dib_) {
        CodecMessage("Out of Memory!");
        return {};
    }
    bits_ = dib_.data() + kBitmapInfoHeaderSize + std::size_t{4} * header_.biClrUsed;
    pixelBudget_ = std::min(kScreensOfPixels * screenWidth * screenHeight, kMostDecodedPixels);

    if (*packed & 0x80) {
        const std::size_t count = std::size_t{1} << tableBits;
        ReadColourTable(count);
        SetClrImportant(static_cast<std::uint32_t>(count));
    }

    for (bool going = true; going;) {
        const auto introducer = in_.u8();
        if (!introducer) {
            CodecMessage("End of GIF-File!");
            break;
        }
        switch (*introducer) {
        case 0x00: break;
        case 0x21: SkipExtension(); break;
        case 0x2C: going = ReadImage(); break;
        case 0x3B: going = false; break;
        default:
            CodecMessage("corrupt GIF-File!");
            going = false;
            break;
        }
    }
    if (!firstImageDecoded_)
        return {};
    return std::move(dib_);
}

bool GifReader::ReadColourTable(std::size_t count)
{
    std::uint8_t* table = dib_.data() + kBitmapInfoHeaderSize;
    for (std::size_t i = 0; i < count; ++i) {
        std::array<std::uint8_t, 3> rgb{};
        if (!in_.bytes(rgb))
            return false;
        // GIF stores red, green, blue; a DIB entry is blue, green, red and a zero byte.
        table[4 * i + 0] = rgb[2];
        table[4 * i + 1] = rgb[1];
        table[4 * i + 2] = rgb[0];
        table[4 * i + 3] = 0;
    }
    return true;
}

void GifReader::SkipExtension()
{
    if (!in_.u8())
        return;
    for (;;) {
        const auto length = in_.u8();
        if (!length || *length == 0)
            return;
        if (!in_.skip(*length)) {
            // Moving to the end makes Read find no introducer and report the end of the file.
            in_.seek(in_.size());
            return;
        }
    }
}

bool GifReader::ReadImage()
{
    const bool first = !imageMet_;
    imageMet_ = true;
    const auto left = in_.u16le();
    const auto top = in_.u16le();
    const auto width = in_.u16le();
    const auto height = in_.u16le();
    const auto packed = in_.u8();
    if (!left || !top || !width || !height || !packed) {
        CodecMessage("End of GIF-File!");
        return false;
    }

    // An image without a colour table it can be drawn with is not drawn; the first one's
    // data are still decoded, since they tell whether the file holds a picture.
    bool drawn = true;
    if (*packed & 0x80) {
        const std::size_t count = std::size_t{1} << ((*packed & 0x07) + 1);
        if (count > (std::size_t{1} << header_.biBitCount)) {
            CodecMessage("Wrong color in Image Descriptor");
            if (!first || !in_.skip(3 * count))
                return false;
            drawn = false;
        } else {
            ReadColourTable(count);
            SetClrImportant(static_cast<std::uint32_t>(count));
        }
    } else if (ClrImportant() == 0) {
        CodecMessage("Error!");
        if (!first)
            return false;
        drawn = false;
    }

    const std::size_t pixels = std::size_t{*width} * *height;
    // The first image must be one its data can fill at all.
    if (first && (pixels == 0 || !LzwCanFill(in_.remaining(), pixels)))
        return false;
    auto buffer = GlobalBlock::Allocate(pixels + 256);
    if (!buffer) {
        CodecMessage("Error!");
        return false;
    }
    GifImageDecoder decoder(in_, buffer.bytes(), pixels);
    if (!decoder.Decode())
        return false;
    firstImageDecoded_ = true;
    if (!drawn)
        return false;

    Draw(buffer.bytes(), *left, *top, *width, *height, (*packed & 0x40) != 0);
    // The images after the budget are not read: the picture drawn so far stands, as at the
    // file's trailer (an animation of many frames is an ordinary file, worth no message).
    decodedPixels_ += pixels;
    return decodedPixels_ < pixelBudget_;
}

void GifReader::Draw(std::span<const std::uint8_t> decoded, std::uint32_t left, std::uint32_t top, std::uint32_t width,
                     std::uint32_t height, bool interlaced)
{
    const unsigned depth = header_.biBitCount;
    const std::uint32_t screenWidth = static_cast<std::uint32_t>(header_.biWidth);
    const std::uint32_t screenHeight = static_cast<std::uint32_t>(header_.biHeight);
    // The left edge falls on a whole byte of the bitmap row.
    if (depth == 1)
        left &= ~7u;
    else if (depth == 4)
        left &= ~1u;
    if (top >= screenHeight || left >= screenWidth)
        return;
    const std::uint32_t rows = std::min(height, screenHeight - top);
    const std::uint32_t columns = std::min(width, screenWidth - left);
    const std::vector<std::uint32_t> map = interlaced ? GifInterlaceMap(height) : std::vector<std::uint32_t>{};

    for (std::uint32_t r = 0; r < rows; ++r) {
        const std::uint32_t source = interlaced ? map[r] : r;
        const std::uint8_t* in = decoded.data() + std::size_t{source} * width;
        std::uint8_t* out = bits_ + (screenHeight - 1 - (top + r)) * stride_ + left * depth / 8;
        if (depth == 8) {
            std::memcpy(out, in, columns);
        } else if (depth == 4) {
            for (std::uint32_t x = 0; x < columns; x += 2) {
                const std::uint8_t high = in[x] & 0x0F;
                const std::uint8_t low = x + 1 < columns ? (in[x + 1] & 0x0F) : 0;
                out[x / 2] = static_cast<std::uint8_t>((high << 4) | low);
            }
        } else {
            for (std::uint32_t x = 0; x < columns; x += 8) {
                std::uint8_t byte = 0;
                for (std::uint32_t b = 0; b < 8 && x + b < columns; ++b)
                    byte |= static_cast<std::uint8_t>((in[x + b] & 1) << (7 - b));
                out[x / 8] = byte;
            }
        }
    }
}

} // namespace

GlobalBlock ReadGifFile(std::string_view path)
{
    const auto file = ReadFileToDecode(path);
    if (!file) {
        CodecMessage("can't read GIF-File!");
        return {};
    }
    GifReader reader(file->bytes);
    return reader.Read();
}
