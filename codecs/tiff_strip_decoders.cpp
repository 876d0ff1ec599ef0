#include "codecs/tiff_strip_decoders.h"

#include <algorithm>
#include <cstring>

#include "codecs/codec_message.h"
#include "codecs/tiff_format.h"
#include "platform/kernel/byte_reader.h"
#include "platform/kernel/endian.h"

namespace {

constexpr unsigned kMinWidth = 9;
constexpr unsigned kMaxWidth = 12;
constexpr std::uint32_t kTableSize = 4096;
constexpr std::uint32_t kNoPrevious = kTableSize;

// The codes of a strip, most significant bit first, read straight from the strip's bytes. A
// code is there only when all its bits are; four bytes are loaded at once while they lie
// inside the strip, the last few one by one.
class MsbCodes {
public:
    explicit MsbCodes(std::span<const std::uint8_t> in) : in_(in), bits_(std::uint64_t{in.size()} * 8) {}

    // The next code of width bits (at most 25), or -1 when the strip's bytes are used up.
    int Take(unsigned width)
    {
        if (bit_ + width > bits_)
            return -1;
        const std::size_t byte = static_cast<std::size_t>(bit_ >> 3);
        std::uint32_t window = 0;
        if (byte + 4 <= in_.size()) {
            window = LoadU32BE(in_.data() + byte);
        } else {
            for (std::size_t k = 0; k < 4; ++k)
                window = window << 8 | (byte + k < in_.size() ? in_[byte + k] : 0u);
        }
        const auto code = static_cast<int>((window << (bit_ & 7)) >> (32 - width));
        bit_ += width;
        return code;
    }

private:
    std::span<const std::uint8_t> in_;
    std::uint64_t bits_;
    std::uint64_t bit_ = 0;
};

// Strings of up to this many bytes are copied as one block, which may run past the string's
// end into output that later strings overwrite.
constexpr std::size_t kBlock = 16;

// The strings of the codes below 256, each with room for a block after it.
constexpr std::array<std::uint8_t, 256 + kBlock> kByteValues = [] {
    std::array<std::uint8_t, 256 + kBlock> values{};
    for (std::size_t i = 0; i < 256; ++i)
        values[i] = static_cast<std::uint8_t>(i);
    return values;
}();

} // namespace

TiffLzwStrings::TiffLzwStrings() : from{}, length{}
{
    for (std::size_t c = 0; c < 256; ++c) {
        from[c] = kByteValues.data() + c;
        length[c] = 1;
    }
}

std::size_t DecodeTiffLzw(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, TiffLzwStrings& strings)
{
    std::uint8_t* const base = out.data();
    const std::size_t size = out.size();
    MsbCodes codes(in);
    std::size_t pos = 0; // bytes decoded
    unsigned width = kMinWidth;
    std::uint32_t next = tiff::kLzwFirstFree;
    std::uint32_t previous = kNoPrevious;
    // Where the previous code's string was written, and its length.
    std::size_t previousStart = 0;
    std::size_t previousLength = 0;

    for (;;) {
        const int taken = codes.Take(width);
        if (taken < 0)
            return pos; // the strip's bytes are used up
        const auto code = static_cast<std::uint32_t>(taken);
        if (code == tiff::kLzwEnd)
            return pos;
        if (code == tiff::kLzwClear) {
            width = kMinWidth;
            next = tiff::kLzwFirstFree;
            previous = kNoPrevious;
            continue;
        }
        // The string of code, written at pos: a byte or an entry of the table, or (code ==
        // next) the previous string followed by its own first byte; cut at the end of out.
        std::size_t length = 0;
        const std::size_t room = size - std::min(pos, size);
        if (code < next && previous != kNoPrevious && room >= kBlock) {
            // The usual step, with room for a block: an entry's string lies before pos.
            length = strings.length[code];
            // A block may reach past pos into what it overwrites: memmove reads it first.
            if (length <= kBlock)
                std::memmove(base + pos, strings.from[code], kBlock);
            else
                std::memcpy(base + pos, strings.from[code], std::min(length, room));
        } else {
            // The first code after a clear has no previous string, so it must already be in the table.
            if (code > next || (previous == kNoPrevious && code == next)) {
                CodecMessage(CodecFormat("Wrong LZW-Code %d!", static_cast<int>(code)));
                return pos;
            }
            if (previous == kNoPrevious) {
                // A single byte (code is below 256); nothing is added to the table.
                previousStart = pos;
                previousLength = 1;
                if (room > 0)
                    base[pos++] = static_cast<std::uint8_t>(code);
                previous = code;
                continue;
            }
            if (room == 0)
                return pos; // full: the rest of the strip has nowhere to go
            if (code < next) {
                length = strings.length[code];
                std::memcpy(base + pos, strings.from[code], std::min(length, room));
            } else {
                length = previousLength + 1;
                std::memcpy(base + pos, base + previousStart, std::min(previousLength, room));
                if (previousLength < room)
                    base[pos + previousLength] = base[previousStart];
            }
        }
        // The new entry: the previous string and the first byte just written after it.
        if (next < kTableSize) {
            strings.from[next] = base + previousStart;
            strings.length[next] = static_cast<std::uint16_t>(previousLength + 1);
            ++next;
        }
        if (width < kMaxWidth && next == (1u << width) - 1)
            ++width;
        previous = code;
        previousStart = pos;
        previousLength = length;
        if (length >= room)
            return size;
        pos += length;
    }
}

std::size_t DecodePackBits(std::span<const std::uint8_t> in, std::span<std::uint8_t> out)
{
    std::size_t pos = 0;
    ByteReader reader(in);
    while (!reader.atEnd() && pos < out.size()) {
        const auto n = static_cast<std::int8_t>(*reader.u8());
        if (n == -128)
            continue;
        if (n < 0) {
            const auto value = reader.u8();
            if (!value)
                return pos;
            const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(1 - n), out.size() - pos);
            std::memset(out.data() + pos, *value, count);
            pos += count;
        } else {
            // The literal bytes the strip still holds, cut at the end of the output.
            const std::size_t available = std::min<std::size_t>(static_cast<std::size_t>(n) + 1, reader.remaining());
            const std::size_t count = std::min(available, out.size() - pos);
            const auto literal = in.subspan(reader.position(), count);
            std::memcpy(out.data() + pos, literal.data(), count);
            pos += count;
            if (available <= static_cast<std::size_t>(n))
                return pos; // the literal is cut by the end of the strip
            reader.skip(static_cast<std::size_t>(n) + 1);
        }
    }
    return pos;
}
