// The string tables shared by the LZW coders of GIF and TIFF. A decoder keeps one set for
// the whole operation; nothing is allocated per code.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr std::uint16_t kLzwTableSize = 4096;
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

// The encoders' child table: for each code, up to 12 codes that extend it by one byte, so
// that most string look-ups take at most 12 probes. Extensions of codes whose 12 slots are
// taken are kept in a hashed overflow, which finds the same entry the table search would.
class LzwChildTable {
public:
    static constexpr int kSlots = 12;

    LzwChildTable() : slots_(std::size_t{kLzwTableSize} * kSlots, kNoCode), overflow_(kOverflowSize) { Clear(); }
    void Clear()
    {
        std::fill(slots_.begin(), slots_.end(), kNoCode);
        std::fill(overflow_.begin(), overflow_.end(), Overflow{});
    }
    std::uint16_t* SlotsOf(std::uint16_t code) { return slots_.data() + std::size_t{code} * kSlots; }

    // The code of `current` followed by `byte` among the overflow, kNoCode when not there.
    std::uint16_t FindOverflow(std::uint16_t current, std::uint8_t byte) const;
    void AddOverflow(std::uint16_t current, std::uint8_t byte, std::uint16_t code);

private:
    static constexpr std::size_t kOverflowSize = 8192; // twice the table: probes stay short
    struct Overflow {
        std::uint32_t key = kNoKey;
        std::uint16_t code = kNoCode;
    };
    static constexpr std::uint32_t kNoKey = 0xFFFFFFFF;

    std::vector<std::uint16_t> slots_;
    std::vector<Overflow> overflow_;
};

// Finds the code for the string `current` followed by `byte`: first among the child slots
// of `current`, then, when all of them are taken, among the extensions beyond them (the
// entries the table search from the first free code on would find). kNoCode when the string
// is not in the table.
std::uint16_t LzwFindString(const LzwStringTable& table, LzwChildTable& children, std::uint16_t current,
                            std::uint8_t byte);

// Enters `code` (the string `current` followed by `byte`) as an extension of `current`: in
// the first empty child slot, or in the overflow when all 12 are taken.
void LzwAddChild(LzwChildTable& children, std::uint16_t current, std::uint8_t byte, std::uint16_t code);
