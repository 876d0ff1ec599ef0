// The string tables shared by the LZW coders of GIF and TIFF. A decoder keeps one set for
// the whole operation; nothing is allocated per code.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr std::uint16_t kLzwTableSize = 4096;

// Whether LZW data of dataBytes bytes can hold pixels pixels at all: each code takes at least
// two bits and stands for at most 4096 pixels. Lets a reader refuse an image that its data
// cannot fill before it takes memory for it.
constexpr bool LzwCanFill(std::size_t dataBytes, std::uint64_t pixels)
{
    return pixels <= (std::uint64_t{dataBytes} * 4 + 4) * 4096;
}
inline constexpr std::uint16_t kNoCode = 4096; // no prefix, no previous code, empty slot

struct LzwStringTable {
    std::array<std::uint16_t, kLzwTableSize> prefix{};
    std::array<std::uint8_t, kLzwTableSize> suffix{};
};

// The output stack a string is unwound onto, last byte first. It cannot overflow: a chain
// holds at most one byte per table entry plus the repeated first byte.
class LzwStack {
public:
    void push(std::uint8_t b)
    {
        if (size_ < bytes_.size())
            bytes_[size_++] = b;
    }
    bool empty() const { return size_ == 0; }
    std::uint8_t pop() { return bytes_[--size_]; }
    std::size_t size() const { return size_; }

private:
    std::array<std::uint8_t, kLzwTableSize + 1> bytes_{};
    std::size_t size_ = 0;
};

// One decoding step after the first code: unwinds the string of `code` onto the stack (the
// next free code stands for the previous string followed by its own first byte), and enters
// the previous string followed by the first byte of this one at `next`, while the table has
// room. Returns that first byte; `next` is advanced past a new entry.
std::uint8_t LzwUnwind(LzwStringTable& table, LzwStack& stack, std::uint16_t code, std::uint16_t previous,
                       std::uint8_t firstByte, std::uint16_t clearCode, std::uint16_t& next);

// The encoders' string table: the code of each string of the table, looked up by the code of
// the string without its last byte (the prefix) and that byte, in an open-addressed hash of
// 16384 slots for at most 4096 strings, so that a look-up takes one or two probes. Clear
// resets only the slots filled since the last clear, so that one table serves many images
// or strips without being allocated again.
class LzwStringHash {
public:
    // The outcome of a look-up: the string's code, or kNoCode and the slot where Add enters it.
    struct Probe {
        std::uint32_t code;
        std::uint32_t key;
        std::uint32_t slot;
    };

    LzwStringHash() : slots_(kSlots, kEmptySlot) { used_.reserve(kLzwTableSize); }

    Probe Find(std::uint32_t prefix, std::uint8_t byte) const
    {
        const std::uint32_t key = prefix << 8 | byte;
        std::uint32_t slot = (key * 2654435761u) >> (32 - kHashBits);
        for (;;) {
            const std::uint32_t entry = slots_[slot];
            if (entry == kEmptySlot)
                return {kNoCode, key, slot};
            if (entry >> 12 == key)
                return {entry & 0xFFF, key, slot};
            slot = (slot + 1) & (kSlots - 1);
        }
    }
    // Enters the string of a failed look-up under code (below 4096); nothing may be added in
    // between, since that could take the slot.
    void Add(const Probe& probe, std::uint16_t code)
    {
        slots_[probe.slot] = probe.key << 12 | code;
        used_.push_back(static_cast<std::uint16_t>(probe.slot));
    }
    void Clear()
    {
        for (std::uint16_t slot : used_)
            slots_[slot] = kEmptySlot;
        used_.clear();
    }

private:
    static constexpr unsigned kHashBits = 14;
    static constexpr std::uint32_t kSlots = 1u << kHashBits;
    // A slot holds (prefix << 8 | byte) << 12 | code. All ones is no entry: it would be the
    // code 4095 for a string of prefix 4095, and a code is always above its prefix.
    static constexpr std::uint32_t kEmptySlot = 0xFFFFFFFF;

    std::vector<std::uint32_t> slots_;
    std::vector<std::uint16_t> used_; // the slots filled since the last clear
};
