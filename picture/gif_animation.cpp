#include "picture/gif_animation.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "dib/packed_dib.h"
#include "picture/gif_decode.h"
#include "platform/kernel/byte_reader.h"

namespace {

constexpr std::uint8_t kExtension = 0x21;
constexpr std::uint8_t kImage = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kGraphicControl = 0xF9;
constexpr std::uint8_t kApplication = 0xFF;

enum class Disposal { kLeave, kBackground, kPrevious };

// The graphic control extension that precedes an image; without one an image is drawn whole,
// stays, and has a delay of 0.
struct GraphicControl {
    Disposal disposal = Disposal::kLeave;
    int delayMs = 0;
    std::optional<std::uint8_t> transparent;
};

// A frame's rectangle cut to the canvas.
struct Area {
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t right = 0;
    std::uint32_t bottom = 0;
};

using ColourTable = std::array<std::uint8_t, std::size_t{3} * 256>;

// A colour table of 2^bits entries; the entries beyond stay black.
bool ReadColourTable(ByteReader& in, unsigned bits, ColourTable& table)
{
    table.fill(0);
    return in.bytes({table.data(), std::size_t{3} << bits});
}

// The loop count of a NETSCAPE2.0 application extension, read from its identifier on;
// nothing for any other application or a block without the loop sub-block.
std::optional<std::uint16_t> ReadLoopCount(ByteReader& in)
{
    const auto size = in.u8();
    if (!size || *size != 11)
        return std::nullopt;
    const auto identifier = in.view(11);
    if (!identifier || std::memcmp(identifier->data(), "NETSCAPE2.0", 11) != 0)
        return std::nullopt;
    const auto length = in.u8();
    if (!length || *length < 3)
        return std::nullopt;
    const auto id = in.u8();
    const auto count = in.u16le();
    if (!id || *id != 1 || !count || !in.skip(*length - 3u))
        return std::nullopt;
    return count;
}

class GifAnimation final : public AnimationDecoder {
public:
    GifAnimation(std::vector<std::uint8_t> file, int width, int height, int plays, std::size_t firstBlock,
                 bool globalTable, const ColourTable& global)
        : AnimationDecoder(width, height, plays), file_(std::move(file)), in_(file_), firstBlock_(firstBlock),
          hasGlobalTable_(globalTable), globalTable_(global),
          pixels_(std::size_t{4} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    {
        canvas_ = pixels_;
        in_.seek(firstBlock_);
    }

    std::optional<int> Next() override;

private:
    std::optional<int> End(bool damaged)
    {
        ended_ = true;
        damaged_ = damaged;
        return std::nullopt;
    }
    // The start of the next play: the canvas clear, the first image next.
    void Rewind();
    bool ReadGraphicControl();
    // Draws the image whose descriptor follows; false when it is damaged.
    bool ComposeImage();
    // What the frame shown last asked to be done before the next one is drawn.
    void DisposeLast();

    std::vector<std::uint8_t> file_;
    ByteReader in_;
    std::size_t firstBlock_;
    bool hasGlobalTable_;
    ColourTable globalTable_;
    ColourTable localTable_{};
    std::vector<std::uint8_t> pixels_;    // the canvas
    std::vector<std::uint8_t> underLast_; // the canvas before the last frame, for disposal 3
    std::vector<std::uint8_t> indices_;   // the pixel values of the image being drawn
    GraphicControl control_;              // for the next image
    Disposal lastDisposal_ = Disposal::kLeave;
    Area lastArea_;
    int playsDone_ = 0;
    int framesThisPlay_ = 0;
    bool ended_ = false;
};

void GifAnimation::Rewind()
{
    std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
    lastDisposal_ = Disposal::kLeave;
    control_ = {};
    framesThisPlay_ = 0;
    in_.seek(firstBlock_);
}

std::optional<int> GifAnimation::Next()
{
    while (!ended_) {
        const auto introducer = in_.u8();
        // A file that ends where a block would begin has all its frames: it ends as at the
        // trailer.
        if (!introducer || *introducer == kTrailer) {
            ++playsDone_;
            if (framesThisPlay_ == 0)
                return End(true);
            if (Plays() != 0 && playsDone_ >= Plays())
                return End(false);
            Rewind();
            continue;
        }
        switch (*introducer) {
        case 0x00: // stray padding between blocks
            break;
        case kExtension:
            if (!ReadGraphicControl())
                return End(true);
            break;
        case kImage: {
            if (!ComposeImage())
                return End(true);
            ++framesThisPlay_;
            ++framesComposed_;
            const int delay = ShownFrameDelay(control_.delayMs);
            control_ = {};
            return delay;
        }
        default: return End(true);
        }
    }
    return std::nullopt;
}

bool GifAnimation::ReadGraphicControl()
{
    const auto label = in_.u8();
    if (!label)
        return false;
    if (*label == kGraphicControl) {
        const auto size = in_.u8();
        if (!size || *size < 4)
            return false;
        const auto packed = in_.u8();
        const auto delay = in_.u16le();
        const auto transparent = in_.u8();
        if (!packed || !delay || !transparent || !in_.skip(*size - 4u))
            return false;
        const unsigned method = (*packed >> 2) & 7;
        // The undefined methods 4 to 7 leave the frame, as 0 and 1 do.
        control_.disposal = method == 2 ? Disposal::kBackground : method == 3 ? Disposal::kPrevious : Disposal::kLeave;
        control_.delayMs = 10 * *delay;
        control_.transparent = (*packed & 1) ? std::optional<std::uint8_t>(*transparent) : std::nullopt;
    }
    return SkipGifSubBlocks(in_);
}

void GifAnimation::DisposeLast()
{
    const auto width = static_cast<std::size_t>(Width());
    if (lastDisposal_ == Disposal::kBackground) {
        for (std::uint32_t y = lastArea_.top; y < lastArea_.bottom; ++y) {
            std::uint8_t* row = pixels_.data() + 4 * (width * y + lastArea_.left);
            std::fill_n(row, 4 * std::size_t{lastArea_.right - lastArea_.left}, std::uint8_t{0});
        }
    } else if (lastDisposal_ == Disposal::kPrevious && underLast_.size() == pixels_.size()) {
        for (std::uint32_t y = lastArea_.top; y < lastArea_.bottom; ++y) {
            const std::size_t at = 4 * (width * y + lastArea_.left);
            std::copy_n(underLast_.data() + at, 4 * std::size_t{lastArea_.right - lastArea_.left}, pixels_.data() + at);
        }
    }
    lastDisposal_ = Disposal::kLeave;
}

bool GifAnimation::ComposeImage()
{
    const auto left = in_.u16le();
    const auto top = in_.u16le();
    const auto imageWidth = in_.u16le();
    const auto imageHeight = in_.u16le();
    const auto packed = in_.u8();
    if (!left || !top || !imageWidth || !imageHeight || !packed)
        return false;
    const bool local = (*packed & 0x80) != 0;
    if (local && !ReadColourTable(in_, (*packed & 7) + 1u, localTable_))
        return false;
    if (!local && !hasGlobalTable_)
        return false;
    const ColourTable& table = local ? localTable_ : globalTable_;

    // The image data: the code-size byte and the sub-blocks after it.
    const std::size_t dataStart = in_.position();
    if (!in_.skip(1) || !SkipGifSubBlocks(in_))
        return false;
    const std::span<const std::uint8_t> data = in_.data().subspan(dataStart, in_.position() - dataStart);
    const std::uint64_t pixels = std::uint64_t{*imageWidth} * *imageHeight;
    // Each image within the limits of a GIF picture: a side of at most 32767, its 8-bit
    // pixels within the largest DIB, and data that can fill it at all.
    if (*imageWidth > INT16_MAX || *imageHeight > INT16_MAX || pixels > kMaxDibImageSize ||
        !LzwCanFill(data.size(), pixels))
        return false;

    // Decoded first, so that a damaged image leaves the canvas as it was.
    indices_.assign(static_cast<std::size_t>(pixels), 0);
    if (pixels != 0) {
        CGifDecode decoder(data, indices_, *imageWidth, *imageHeight, *imageWidth, (*packed & 0x40) != 0, 8);
        if (decoder.Decode() != CGifDecode::kOk)
            return false;
    }

    DisposeLast();
    const std::uint32_t canvasWidth = static_cast<std::uint32_t>(Width());
    const std::uint32_t canvasHeight = static_cast<std::uint32_t>(Height());
    const Area area{std::min<std::uint32_t>(*left, canvasWidth), std::min<std::uint32_t>(*top, canvasHeight),
                    std::min<std::uint32_t>(std::uint32_t{*left} + *imageWidth, canvasWidth),
                    std::min<std::uint32_t>(std::uint32_t{*top} + *imageHeight, canvasHeight)};
    if (control_.disposal == Disposal::kPrevious)
        underLast_ = pixels_;
    else
        underLast_.clear();
    lastDisposal_ = control_.disposal;
    lastArea_ = area;
    // The decoder writes the rows bottom row first.
    const std::size_t stride = *imageWidth;
    for (std::uint32_t y = area.top; y < area.bottom; ++y) {
        const std::uint8_t* in = indices_.data() + (std::size_t{*imageHeight} - 1 - (y - *top)) * stride;
        std::uint8_t* out = pixels_.data() + 4 * (std::size_t{canvasWidth} * y + area.left);
        for (std::uint32_t x = area.left; x < area.right; ++x, out += 4) {
            const std::uint8_t index = in[x - *left];
            if (control_.transparent && index == *control_.transparent)
                continue;
            const std::size_t entry = std::size_t{3} * index;
            out[0] = table[entry + 2];
            out[1] = table[entry + 1];
            out[2] = table[entry];
            out[3] = 255;
        }
    }
    return true;
}

// Whether the blocks from the reader's place on hold a second image; the loop count of a
// NETSCAPE2.0 block among them goes to loops.
bool HasSecondImage(ByteReader in, std::optional<std::uint16_t>& loops)
{
    int images = 0;
    for (;;) {
        const auto introducer = in.u8();
        if (!introducer || *introducer == kTrailer)
            return false;
        if (*introducer == 0x00)
            continue;
        if (*introducer == kExtension) {
            const auto label = in.u8();
            if (!label)
                return false;
            if (*label == kApplication && !loops) {
                ByteReader block = in;
                loops = ReadLoopCount(block);
            }
            if (!SkipGifSubBlocks(in))
                return false;
            continue;
        }
        if (*introducer != kImage)
            return false;
        if (++images == 2)
            return true;
        const auto descriptor = in.view(9);
        if (!descriptor)
            return false;
        const std::uint8_t packed = (*descriptor)[8];
        if ((packed & 0x80) && !in.skip(std::size_t{3} << ((packed & 7) + 1)))
            return false;
        if (!in.skip(1) || !SkipGifSubBlocks(in))
            return false;
    }
}

} // namespace

std::unique_ptr<AnimationDecoder> OpenGifAnimation(std::vector<std::uint8_t> file)
{
    ByteReader in(file);
    const auto signature = in.view(6);
    if (!signature ||
        (std::memcmp(signature->data(), "GIF87a", 6) != 0 && std::memcmp(signature->data(), "GIF89a", 6) != 0))
        return nullptr;
    const auto width = in.u16le();
    const auto height = in.u16le();
    const auto packed = in.u8();
    if (!width || !height || !packed || !in.skip(2) || !CanvasFits(*width, *height))
        return nullptr;
    ColourTable global{};
    const bool hasGlobal = (*packed & 0x80) != 0;
    if (hasGlobal && !ReadColourTable(in, (*packed & 7) + 1u, global))
        return nullptr;
    std::optional<std::uint16_t> loops;
    if (!HasSecondImage(in, loops))
        return nullptr;
    // A loop count n repeats the animation n times after its first play, as browsers play it;
    // 0 loops for ever, and a file without the block plays once.
    const int plays = !loops ? 1 : *loops == 0 ? 0 : *loops + 1;
    const std::size_t firstBlock = in.position();
    return std::make_unique<GifAnimation>(std::move(file), *width, *height, plays, firstBlock, hasGlobal, global);
}
