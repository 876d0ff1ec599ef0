#include "codecs/tiff_strip_decoders.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "codecs/codec_message.h"
#include "codecs/tiff_format.h"
#include "platform/kernel/endian.h"

namespace {

constexpr unsigned kMinWidth = 9;
constexpr unsigned kMaxWidth = 12;
constexpr std::uint32_t kTableSize = 4096;
constexpr std::uint32_t kNoPrevious = kTableSize;
// Strings of up to this many bytes are copied as one block, which may run past the string's
// end into window bytes that later strings overwrite.
constexpr std::size_t kBlock = 16;
// The window starts with the 256 byte values (the strings of the codes below 256) and room for
// a block after the last; the decoded bytes follow.
constexpr std::size_t kOrigin = 256 + kBlock;
// No string of a table of 4096 entries is longer; no PackBits group either.
constexpr std::size_t kLongestString = kTableSize;
constexpr std::size_t kLongestGroup = 128;

// The next code of width bits, most significant bit first, from the strip's bytes at bit; -1
// when not all its bits are there. Four bytes are loaded at once while they lie inside the
// strip, the last few one by one.
int TakeCode(std::span<const std::uint8_t> in, std::uint64_t& bit, unsigned width)
{
    if (bit + width > std::uint64_t{in.size()} * 8)
        return -1;
    const auto byte = static_cast<std::size_t>(bit >> 3);
    std::uint32_t window = 0;
    if (byte + 4 <= in.size()) {
        window = LoadU32BE(in.data() + byte);
    } else {
        for (std::size_t k = 0; k < 4; ++k)
            window = window << 8 | (byte + k < in.size() ? in[byte + k] : 0u);
    }
    const auto code = static_cast<int>((window << (bit & 7)) >> (32 - width));
    bit += width;
    return code;
}

} // namespace

TiffStripDecoder::TiffStripDecoder(Compression compression, std::span<const std::uint8_t> in, std::size_t limit,
                                   TiffLzwStrings& strings, std::size_t windowBytes)
    : compression_(compression), in_(in), strings_(strings),
      window_(kOrigin + std::max(windowBytes, kLongestString + kBlock), 0), pos_(kOrigin), read_(kOrigin),
      limit_(kOrigin + std::min(limit, std::numeric_limits<std::size_t>::max() / 2)), width_(kMinWidth),
      next_(tiff::kLzwFirstFree), previous_(kNoPrevious)
{
    for (std::size_t c = 0; c < 256; ++c) {
        window_[c] = static_cast<std::uint8_t>(c);
        strings_.from[c] = c;
        strings_.length[c] = 1;
    }
}

std::span<const std::uint8_t> TiffStripDecoder::Next(std::size_t n)
{
    if (!ended_ && pos_ - read_ < n) {
        if (compression_ == Compression::kLzw)
            DecodeLzw(n);
        else
            DecodePackBits(n);
    }
    const std::size_t ready = std::min(n, pos_ - read_);
    const std::span<const std::uint8_t> bytes(window_.data() + read_, ready);
    read_ += ready;
    return bytes;
}

void TiffStripDecoder::Finish()
{
    while (!ended_)
        Next(window_.size() / 2);
}

void TiffStripDecoder::MakeRoom(std::size_t more)
{
    // What must stay: the bytes not yet taken, the previous string (the next entry starts with
    // it) and the strings of the table's entries, which lie together from entry 258 on.
    std::size_t keep = read_;
    if (previous_ != kNoPrevious)
        keep = std::min(keep, previousStart_);
    const bool entries = compression_ == Compression::kLzw && next_ > tiff::kLzwFirstFree;
    const std::size_t entriesBegin = entries ? strings_.from[tiff::kLzwFirstFree] : keep;
    const std::size_t entriesEnd = entries ? strings_.from[next_ - 1] + strings_.length[next_ - 1] : keep;
    std::uint8_t* const w = window_.data();
    auto moveEntries = [&](std::size_t shift) {
        for (std::uint32_t c = tiff::kLzwFirstFree; entries && c < next_; ++c)
            strings_.from[c] -= shift;
    };
    auto moveRest = [&](std::size_t shift) {
        read_ -= shift;
        pos_ -= shift;
        limit_ -= shift;
        if (previous_ != kNoPrevious)
            previousStart_ -= shift;
    };
    if (entriesEnd < keep) {
        // A full table's strings lie apart from what follows them: both go down, one after
        // the other.
        const std::size_t entryBytes = entriesEnd - entriesBegin;
        std::memmove(w + kOrigin, w + entriesBegin, entryBytes);
        moveEntries(entriesBegin - kOrigin);
        std::memmove(w + kOrigin + entryBytes, w + keep, pos_ - keep);
        moveRest(keep - kOrigin - entryBytes);
    } else {
        const std::size_t begin = std::min(entriesBegin, keep);
        std::memmove(w + kOrigin, w + begin, pos_ - begin);
        moveEntries(begin - kOrigin);
        moveRest(begin - kOrigin);
    }
    if (pos_ + more > window_.size())
        window_.resize(std::max(2 * window_.size(), pos_ + more));
}

void TiffStripDecoder::DecodeLzw(std::size_t n)
{
    while (pos_ - read_ < n) {
        if (pos_ + kLongestString + kBlock > window_.size())
            MakeRoom(kLongestString + kBlock);
        std::uint8_t* const base = window_.data();
        const int taken = TakeCode(in_, bit_, width_);
        if (taken < 0 || taken == tiff::kLzwEnd) {
            ended_ = true; // the strip's bytes are used up, or its end code
            return;
        }
        const auto code = static_cast<std::uint32_t>(taken);
        if (code == tiff::kLzwClear) {
            width_ = kMinWidth;
            next_ = tiff::kLzwFirstFree;
            previous_ = kNoPrevious;
            continue;
        }
        // The string of code, written at pos_: a byte or an entry of the table, or (code ==
        // next) the previous string followed by its own first byte; cut at the limit.
        std::size_t length = 0;
        const std::size_t room = limit_ - pos_;
        if (code < next_ && previous_ != kNoPrevious && room >= kBlock) {
            // The usual step: an entry's string lies before pos_. A block may reach past pos_
            // into what it overwrites: memmove reads it first.
            length = strings_.length[code];
            if (length <= kBlock)
                std::memmove(base + pos_, base + strings_.from[code], kBlock);
            else
                std::memcpy(base + pos_, base + strings_.from[code], std::min(length, room));
        } else {
            // The first code after a clear has no previous string, so it must already be in the table.
            if (code > next_ || (previous_ == kNoPrevious && code == next_)) {
                CodecMessage(CodecFormat("Wrong LZW-Code %d!", static_cast<int>(code)));
                ended_ = true;
                return;
            }
            if (previous_ == kNoPrevious) {
                // A single byte (code is below 256); nothing is added to the table.
                previousStart_ = pos_;
                previousLength_ = 1;
                if (room > 0)
                    base[pos_++] = static_cast<std::uint8_t>(code);
                previous_ = code;
                continue;
            }
            if (room == 0) {
                ended_ = true; // the limit is reached: the rest of the strip has nowhere to go
                return;
            }
            if (code < next_) {
                length = strings_.length[code];
                std::memcpy(base + pos_, base + strings_.from[code], std::min(length, room));
            } else {
                length = previousLength_ + 1;
                std::memcpy(base + pos_, base + previousStart_, std::min(previousLength_, room));
                if (previousLength_ < room)
                    base[pos_ + previousLength_] = base[previousStart_];
            }
        }
        // The new entry: the previous string and the first byte just written after it.
        if (next_ < kTableSize) {
            strings_.from[next_] = previousStart_;
            strings_.length[next_] = static_cast<std::uint16_t>(previousLength_ + 1);
            ++next_;
        }
        if (width_ < kMaxWidth && next_ == (1u << width_) - 1)
            ++width_;
        previous_ = code;
        previousStart_ = pos_;
        previousLength_ = length;
        if (length >= room) {
            pos_ = limit_;
            ended_ = true;
            return;
        }
        pos_ += length;
    }
}

void TiffStripDecoder::DecodePackBits(std::size_t n)
{
    while (pos_ - read_ < n) {
        if (pos_ >= limit_ || at_ >= in_.size()) {
            ended_ = true;
            return;
        }
        if (pos_ + kLongestGroup > window_.size())
            MakeRoom(kLongestGroup);
        std::uint8_t* const out = window_.data() + pos_;
        const auto control = static_cast<std::int8_t>(in_[at_++]);
        if (control == -128)
            continue;
        if (control < 0) {
            if (at_ >= in_.size()) {
                ended_ = true;
                return;
            }
            const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(1 - control), limit_ - pos_);
            std::memset(out, in_[at_++], count);
            pos_ += count;
        } else {
            // The literal bytes the strip still holds, cut at the limit.
            const auto group = static_cast<std::size_t>(control) + 1;
            const std::size_t available = std::min(group, in_.size() - at_);
            const std::size_t count = std::min(available, limit_ - pos_);
            std::memcpy(out, in_.data() + at_, count);
            pos_ += count;
            if (available < group) {
                ended_ = true; // the literal is cut by the end of the strip
                return;
            }
            at_ += group;
        }
    }
}
