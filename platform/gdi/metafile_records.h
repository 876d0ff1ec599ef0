// The parameters of a metafile record as 16-bit words, read with bounds checks. Most records
// store their arguments in reverse order (the last argument first).
#pragma once
#include <cstdint>
#include <span>

#include "platform/kernel/endian.h"
#include "platform/kernel/win_types.h"

class MetaParams {
public:
    explicit MetaParams(std::span<const BYTE> bytes) : bytes_(bytes) {}

    std::size_t Words() const { return bytes_.size() / 2; }
    bool Has(std::size_t words) const { return Words() >= words; }
    // Word i as unsigned and signed; 0 outside the parameters (callers check Has first).
    WORD U(std::size_t i) const { return i < Words() ? LoadU16LE(bytes_.data() + 2 * i) : 0; }
    std::int16_t S(std::size_t i) const { return static_cast<std::int16_t>(U(i)); }
    // Words i and i + 1 as one 32-bit value, low word first.
    DWORD U32(std::size_t i) const { return static_cast<DWORD>(U(i)) | (static_cast<DWORD>(U(i + 1)) << 16); }
    // The bytes from word i on.
    std::span<const BYTE> From(std::size_t i) const
    {
        return 2 * i <= bytes_.size() ? bytes_.subspan(2 * i) : std::span<const BYTE>{};
    }

private:
    std::span<const BYTE> bytes_;
};
