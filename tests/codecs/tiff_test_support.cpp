/*
 * Builds small TIFF files byte by byte for the tests and reads back the directory of a
 * little-endian one. A builder grows two lists: the file bytes, starting with the 8-byte header,
 * and the directory entries, which stay apart until Build joins them. Values too long for an entry
 * go into the bytes at once, so that the entry can hold their offset. Build works on a copy, so it
 * can be called again after more is added.
 */
#include "tests/codecs/tiff_test_support.h"

namespace codec_test {

TiffBuilder::TiffBuilder(bool bigEndian) : bigEndian_(bigEndian)
{
    bytes_ = bigEndian ? Bytes{'M', 'M', 0, 42} : Bytes{'I', 'I', 42, 0};
    bytes_.insert(bytes_.end(), 4, 0); // IFD offset, set by Build
}

Bytes TiffBuilder::U16(std::uint16_t v) const
{
    return bigEndian_ ? Bytes{static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)}
                      : Bytes{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
}

Bytes TiffBuilder::U32(std::uint32_t v) const
{
    Bytes b(4);
    for (int i = 0; i < 4; ++i)
        b[bigEndian_ ? 3 - i : i] = static_cast<std::uint8_t>(v >> (8 * i));
    return b;
}

std::uint32_t TiffBuilder::Append(const Bytes& data)
{
    const auto at = static_cast<std::uint32_t>(bytes_.size());
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return at;
}

TiffBuilder& TiffBuilder::Entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value)
{
    // A lone SHORT is padded after its two bytes: in big-endian order 5 becomes 00 05 00 00, where
    // U32 would give 00 00 00 05.
    Bytes v = type == 3 && count == 1 ? U16(static_cast<std::uint16_t>(value)) : U32(value);
    v.resize(4, 0);
    entries_.push_back({tag, type, count, v});
    return *this;
}

TiffBuilder& TiffBuilder::Shorts(std::uint16_t tag, const std::vector<std::uint16_t>& values)
{
    Bytes data;
    for (auto v : values) {
        const Bytes b = U16(v);
        data.insert(data.end(), b.begin(), b.end());
    }
    // Two SHORTs fill the 4-byte field exactly; three make 6 bytes and are appended, the field
    // then holding their offset.
    if (data.size() <= 4) {
        data.resize(4, 0);
        entries_.push_back({tag, 3, static_cast<std::uint32_t>(values.size()), data});
    } else {
        entries_.push_back({tag, 3, static_cast<std::uint32_t>(values.size()), U32(Append(data))});
    }
    return *this;
}

TiffBuilder& TiffBuilder::Longs(std::uint16_t tag, const std::vector<std::uint32_t>& values)
{
    if (values.size() == 1)
        return Entry(tag, 4, 1, values[0]);
    Bytes data;
    for (auto v : values) {
        const Bytes b = U32(v);
        data.insert(data.end(), b.begin(), b.end());
    }
    entries_.push_back({tag, 4, static_cast<std::uint32_t>(values.size()), U32(Append(data))});
    return *this;
}

TiffBuilder& TiffBuilder::Rational(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator)
{
    Bytes data = U32(numerator);
    const Bytes d = U32(denominator);
    data.insert(data.end(), d.begin(), d.end());
    entries_.push_back({tag, 5, 1, U32(Append(data))});
    return *this;
}

Bytes TiffBuilder::Build() const
{
    Bytes file = bytes_;
    // TIFF wants the IFD at an even offset: 3 data bytes after the header end at 11, so one fill
    // byte moves it to 12. The entries follow in the order of the calls, unsorted.
    if (file.size() % 2)
        file.push_back(0);
    const Bytes ifd = U32(static_cast<std::uint32_t>(file.size()));
    std::copy(ifd.begin(), ifd.end(), file.begin() + 4);
    const Bytes n = U16(static_cast<std::uint16_t>(entries_.size()));
    file.insert(file.end(), n.begin(), n.end());
    for (const auto& e : entries_) {
        for (const Bytes& part : {U16(e.tag), U16(e.type), U32(e.count), e.value})
            file.insert(file.end(), part.begin(), part.end());
    }
    file.insert(file.end(), 4, 0);
    return file;
}

std::uint16_t LoadLe16(const Bytes& f, std::size_t at)
{
    // at() throws std::out_of_range when the file is too short, so a wrong offset fails the test
    // instead of reading past the end.
    return static_cast<std::uint16_t>(f.at(at) | (f.at(at + 1) << 8));
}

std::uint32_t LoadLe32(const Bytes& f, std::size_t at)
{
    return LoadLe16(f, at) | (static_cast<std::uint32_t>(LoadLe16(f, at + 2)) << 16);
}

std::vector<std::pair<std::uint16_t, TiffEntryValue>> TiffEntries(const Bytes& file)
{
    std::vector<std::pair<std::uint16_t, TiffEntryValue>> entries;
    const std::uint32_t ifd = LoadLe32(file, 4);
    const std::uint16_t count = LoadLe16(file, ifd);
    for (std::size_t i = 0; i < count; ++i) {
        // The 2-byte count comes first, then 12 bytes per entry: tag at 0, type at 2, count at 4,
        // value or offset at 8.
        const std::size_t e = ifd + 2 + 12 * i;
        entries.push_back({LoadLe16(file, e), {LoadLe16(file, e + 2), LoadLe32(file, e + 4), LoadLe32(file, e + 8)}});
    }
    return entries;
}

Bytes PackTiffLzw(const std::vector<int>& codes)
{
    BitPacker packer(true);
    unsigned width = 9;
    int next = 258;
    bool first = true;
    for (int c : codes) {
        packer.Put(static_cast<std::uint32_t>(c), width);
        if (c == 256) {
            width = 9;
            next = 258;
            first = true;
            continue;
        }
        if (first) {
            first = false;
            continue;
        }
        if (next < 4096)
            ++next;
        // The first code after a clear adds no table entry, the later ones do. From 258 it takes
        // 253 of those to reach 511, so the 254th code after a clear is the last one written with
        // 9 bits.
        if (width < 12 && next == (1 << width) - 1)
            ++width;
    }
    return packer.Finish();
}

} // namespace codec_test
