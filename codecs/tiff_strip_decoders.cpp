/*
 * Expands the data of one strip, packed with LZW or PackBits, into a buffer of the caller. Both
 * decoders read until the input ends or the buffer is full and write through an output that drops
 * any excess. Neither reports how much it wrote, and bytes not reached keep their old value, so
 * the caller clears the buffer first. The LZW decoder works in a table lent by the caller and
 * refills its single-byte entries on each call, so one table can serve strip after strip.
 */
#include "codecs/tiff_strip_decoders.h"

#include <algorithm>

#include "codecs/codec_message.h"
#include "codecs/lzw_tables.h"
#include "codecs/tiff_format.h"
#include "platform/kernel/byte_reader.h"

namespace {

constexpr unsigned kMinWidth = 9;
constexpr unsigned kMaxWidth = 12;

// Output that drops what lies beyond its end.
class StripOutput {
public:
    explicit StripOutput(std::span<std::uint8_t> out) : out_(out) {}
    void Put(std::uint8_t b)
    {
        if (pos_ < out_.size())
            out_[pos_++] = b;
    }
    // Lets the decoders stop early instead of decoding bytes that would be dropped.
    bool full() const { return pos_ >= out_.size(); }

private:
    std::span<std::uint8_t> out_;
    std::size_t pos_ = 0;
};

} // namespace

void DecodeTiffLzw(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, LzwStringTable& table)
{
    for (std::uint16_t c = 0; c < tiff::kLzwClear; ++c) {
        table.suffix[c] = static_cast<std::uint8_t>(c);
        table.prefix[c] = kNoCode;
    }
    StripOutput output(out);
    LzwStack stack;
    unsigned width = kMinWidth;
    std::uint16_t next = tiff::kLzwFirstFree;
    std::uint16_t previous = kNoCode;
    std::uint8_t firstByte = 0;
    std::uint32_t accumulator = 0;
    unsigned held = 0;
    ByteReader reader(in);

    for (;;) {
        while (held < width) {
            const auto b = reader.u8();
            if (!b)
                return; // the strip's bytes are used up
            // Held bits sit at the top of the accumulator and a new byte goes right below them.
            // Bytes 0x80 and 0x00 make 0x80000000, whose top 9 bits are 256, the clear code; 7
            // bits stay held.
            accumulator |= static_cast<std::uint32_t>(*b) << (24 - held);
            held += 8;
        }
        std::uint16_t code = static_cast<std::uint16_t>(accumulator >> (32 - width));
        accumulator <<= width;
        held -= width;

        if (code == tiff::kLzwEnd)
            return;
        if (code == tiff::kLzwClear) {
            // Old strings need no erasing: with next back at 258, the range check below rejects
            // codes not yet defined again.
            width = kMinWidth;
            next = tiff::kLzwFirstFree;
            previous = kNoCode;
            continue;
        }
        // The first code after a clear has no previous string, so it must already be in the table.
        if (code > next || (previous == kNoCode && code == next)) {
            CodecMessage(CodecFormat("Wrong LZW-Code %d!", code));
            return;
        }
        if (previous == kNoCode) {
            // The code is below 258 and neither control code, so it is a plain byte and its suffix
            // is the whole string.
            firstByte = table.suffix[code];
            output.Put(firstByte);
            previous = code;
            continue;
        }
        // A code equal to next is allowed here: it names the string this very step defines, the
        // previous string followed by its own first byte.
        firstByte = LzwUnwind(table, stack, code, previous, firstByte, tiff::kLzwClear, next);
        // TIFF widens one code early: from 9 to 10 bits when next reaches 511, not 512. A later
        // switch would misread all codes that follow.
        if (width < kMaxWidth && next == (1u << width) - 1)
            ++width;
        previous = code;
        while (!stack.empty())
            output.Put(stack.pop());
        if (output.full())
            return;
    }
}

void DecodePackBits(std::span<const std::uint8_t> in, std::span<std::uint8_t> out)
{
    StripOutput output(out);
    ByteReader reader(in);
    while (!reader.atEnd() && !output.full()) {
        // The loop condition has ruled out the end of the data, so the value can be taken without
        // a test.
        const auto n = static_cast<std::int8_t>(*reader.u8());
        // This count is a filler without data bytes.
        if (n == -128)
            continue;
        if (n < 0) {
            const auto value = reader.u8();
            if (!value)
                return;
            // A count of -3 repeats the next byte 1 + 3 = 4 times.
            for (int i = 0; i < 1 - n; ++i)
                output.Put(*value);
        } else {
            // A count of 2 copies the next 3 bytes; data that end within the run keep what was
            // copied so far.
            for (int i = 0; i <= n; ++i) {
                const auto value = reader.u8();
                if (!value)
                    return;
                output.Put(*value);
            }
        }
    }
}
