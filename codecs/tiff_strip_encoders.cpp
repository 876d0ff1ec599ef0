#include "codecs/tiff_strip_encoders.h"

#include "codecs/lzw_tables.h"
#include "codecs/tiff_format.h"

namespace {

constexpr std::uint16_t kTableLimit = 4094; // the table is cleared before code 4094 is used
constexpr int kMaxGroup = 128;

// Testing from the top bit down is enough because next stays at or below 4094. Once code 511 has
// been added, next is 512 and the following code has 10 bits.
unsigned WidthFor(std::uint32_t next)
{
    if (next & 0x800)
        return 12;
    if (next & 0x400)
        return 11;
    if (next & 0x200)
        return 10;
    return 9;
}

} // namespace

TiffLzwEncoder::TiffLzwEncoder() = default;

std::size_t TiffLzwEncoder::Encode(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out)
{
    strings_.Clear();
    const std::size_t start = out.size();
    // Every byte adds at most one code of at most 12 bits, and each clear one more code after
    // at least 3836 codes: the room needed is bounded before coding starts.
    out.resize(start + in.size() + in.size() / 2 + in.size() / 256 + 16);
    std::uint8_t* const base = out.data() + start;
    std::uint8_t* put = base;
    std::uint64_t accumulator = 0;
    unsigned held = 0;
    // Codes go just below the bits already held, most significant bit first.
    auto putCode = [&](std::uint32_t code, unsigned width) {
        accumulator = (accumulator << width) | code;
        held += width;
        while (held >= 8) {
            held -= 8;
            *put++ = static_cast<std::uint8_t>(accumulator >> held);
        }
    };
    unsigned width = 9;
    std::uint32_t next = tiff::kLzwFirstFree;
    putCode(tiff::kLzwClear, width);
    if (!in.empty()) {
        std::uint32_t current = in[0];
        for (std::size_t i = 1; i < in.size(); ++i) {
            const std::uint8_t a = in[i];
            const LzwStringHash::Probe probe = strings_.Find(current, a);
            if (probe.code != kNoCode) {
                current = probe.code;
                continue;
            }
            putCode(current, width);
            if (next == kTableLimit) {
                putCode(tiff::kLzwClear, width);
                strings_.Clear();
                next = tiff::kLzwFirstFree;
                width = 9;
            } else {
                strings_.Add(probe, static_cast<std::uint16_t>(next));
                ++next;
                width = WidthFor(next);
            }
            current = a;
        }
        putCode(current, width);
        // A decoder adds a string for the last code too, and may widen its codes for that:
        // the end code goes at the width the decoder then reads.
        width = WidthFor(next + 1);
    }
    putCode(tiff::kLzwEnd, width);
    // A partly filled last byte belongs to the output.
    if (held > 0)
        *put++ = static_cast<std::uint8_t>(accumulator << (8 - held));
    const auto produced = static_cast<std::size_t>(put - base);
    out.resize(start + produced);
    return produced;
}

std::size_t EncodeTiffLzw(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out)
{
    TiffLzwEncoder encoder;
    return encoder.Encode(in, out);
}

void EncodePackBitsRow(std::span<const std::uint8_t> row, std::vector<std::uint8_t>& out)
{
    enum class Group { None, Literal, Run };
    Group group = Group::None;
    std::size_t start = 0; // first byte of the pending group
    int length = 0;
    auto writeLiteral = [&](std::size_t from, int n) {
        if (n <= 0)
            return;
        out.push_back(static_cast<std::uint8_t>(n - 1));
        out.insert(out.end(), row.begin() + static_cast<std::ptrdiff_t>(from),
                   row.begin() + static_cast<std::ptrdiff_t>(from + n));
    };
    // Three bytes give 1 − 3 = −2, stored as 254. A single byte left after a full run gives 0,
    // which a decoder reads as a literal of one byte.
    auto writeRun = [&](std::uint8_t value, int n) {
        out.push_back(static_cast<std::uint8_t>(1 - n));
        out.push_back(value);
    };
    // The row 7 7 7 9 gives 254 7 for the run, then 0 9 for the literal pending at the end. An
    // empty row writes nothing.
    for (std::size_t i = 0; i < row.size(); ++i) {
        const std::uint8_t b = row[i];
        if (group == Group::None) {
            group = Group::Literal;
            start = i;
            length = 1;
        } else if (group == Group::Literal) {
            if (b == row[i - 1]) {
                // The previous byte becomes the first of the run, so the literal gives it up; if
                // it held nothing else, no literal is written.
                writeLiteral(start, length - 1);
                group = Group::Run;
                start = i - 1;
                length = 2;
            } else if (length == kMaxGroup) {
                writeLiteral(start, length);
                start = i;
                length = 1;
            } else {
                ++length;
            }
        } else if (b == row[start]) {
            if (length == kMaxGroup) {
                writeRun(row[start], length);
                start = i;
                length = 1;
            } else {
                ++length;
            }
        } else {
            writeRun(row[start], length);
            group = Group::Literal;
            start = i;
            length = 1;
        }
    }
    if (group == Group::Literal)
        writeLiteral(start, length);
    else if (group == Group::Run)
        writeRun(row[start], length);
}
