// TIFF files built in the tests: a header, data blocks after it and one IFD at the end, in
// either byte order; and the reading of a written file's IFD.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "tests/codecs/codec_test_support.h"

namespace codec_test {

class TiffBuilder {
public:
    explicit TiffBuilder(bool bigEndian = false);
    // Appends data after what is there; returns its offset in the file.
    std::uint32_t Append(const Bytes& data);
    // An entry whose value field holds value (a SHORT in its first two bytes).
    TiffBuilder& Entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value);
    TiffBuilder& Short(std::uint16_t tag, std::uint16_t value) { return Entry(tag, 3, 1, value); }
    TiffBuilder& Long(std::uint16_t tag, std::uint32_t value) { return Entry(tag, 4, 1, value); }
    // SHORT or LONG values, held in the entry when they fit, else appended.
    TiffBuilder& Shorts(std::uint16_t tag, const std::vector<std::uint16_t>& values);
    TiffBuilder& Longs(std::uint16_t tag, const std::vector<std::uint32_t>& values);
    TiffBuilder& Rational(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator);
    Bytes Build() const;

    Bytes U16(std::uint16_t v) const;
    Bytes U32(std::uint32_t v) const;

private:
    struct RawEntry {
        std::uint16_t tag, type;
        std::uint32_t count;
        Bytes value; // 4 bytes
    };
    bool bigEndian_;
    Bytes bytes_;
    std::vector<RawEntry> entries_;
};

// A simple image as strips of uncompressed rows: width, length, the tags of its kind.
struct TiffEntryValue {
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::uint32_t value = 0;
};
// The entries of the first IFD of a little-endian file, in file order, by tag.
std::vector<std::pair<std::uint16_t, TiffEntryValue>> TiffEntries(const Bytes& file);
std::uint16_t LoadLe16(const Bytes& file, std::size_t at);
std::uint32_t LoadLe32(const Bytes& file, std::size_t at);

// TIFF LZW codes packed most significant bit first, the width following the reader's rule.
Bytes PackTiffLzw(const std::vector<int>& codes);

} // namespace codec_test
