// Camera RAW files built in the tests: a little-endian DNG (a TIFF file) whose first IFD holds
// the camera's preview (an RGB bitmap or a JPEG stream, or none) and names the raw IFD, a
// 16-bit red-green-green-blue mosaic of 12-bit samples, as a sub-IFD. The same layout with
// another camera's make and model and without the DNG tags stands for that camera's file.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dng_test {

using Bytes = std::vector<std::uint8_t>;

// What BuildRaw writes. The defaults give an uncompressed DNG of 64 x 48 with a bitmap preview of
// 32 x 24.
struct RawFile {
    int width = 64; // the raw mosaic
    int height = 48;
    int orientation = 1; // TIFF tag 274
    enum class Preview { kNone, kBitmap, kJpeg } preview = Preview::kBitmap;
    int previewWidth = 32;
    int previewHeight = 24;
    // May stay empty for a bitmap, and BuildRaw then draws the pattern of PreviewRgb. For a JPEG
    // the bytes are written as given, and previewWidth and previewHeight go into the tags without
    // being compared with the stream.
    Bytes previewBytes; // RGB rows for a bitmap, a JPEG stream for a JPEG
    std::string make = "Vellumi";
    std::string model = "Test";
    bool dng = true;        // the DNG tags (version, colour matrix, neutral)
    // Changes the compression tag only; the mosaic is written as plain 16-bit samples whatever the
    // value.
    int rawCompression = 1; // 1 uncompressed; another value claims the camera's own coding
};

// The preview's RGB rows: a left third of red, a top half of green, a blue ramp.
inline Bytes PreviewRgb(int width, int height)
{
    // At 32 x 24 the integer divisions make columns 0 to 9 red and rows 0 to 11 green. The blue
    // ramp wraps at 256: at x 31, y 23 it is 217 + 69 = 286, stored as 30.
    Bytes rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            rgb.push_back(x < width / 3 ? 230 : 30);
            rgb.push_back(y < height / 2 ? 200 : 40);
            rgb.push_back(static_cast<std::uint8_t>((x * 7 + y * 3) & 255));
        }
    return rgb;
}

// Builds the file from the inside out: the mosaic, the raw IFD that points to it, the preview,
// then the first IFD that points to both. Each block is appended before the entry naming its
// offset is made, so only the header has to be filled in afterwards.
inline Bytes BuildRaw(const RawFile& f)
{
    // The TIFF header: "II" for little-endian, the number 42, and four bytes for the offset of the
    // first IFD, zero until the end.
    Bytes out{'I', 'I', 42, 0, 0, 0, 0, 0};
    auto u16 = [](std::uint32_t v) { return Bytes{std::uint8_t(v), std::uint8_t(v >> 8)}; };
    auto u32 = [](std::uint32_t v) {
        return Bytes{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
    };
    // Returns the offset where the block starts. The padding byte keeps each start even, as TIFF
    // asks of offsets: "Test" with its closing zero is 5 bytes and takes up 6.
    auto append = [&out](const Bytes& b) {
        const auto at = static_cast<std::uint32_t>(out.size());
        out.insert(out.end(), b.begin(), b.end());
        if (out.size() % 2)
            out.push_back(0);
        return at;
    };
    // The count is in units of the type, not in bytes, and value holds the bytes already in file
    // order.
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t count;
        Bytes value;
    };
    auto ifd = [&](std::vector<Entry> entries) {
        // TIFF wants the entries in ascending order of tag, so callers may list them in any order.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
        Bytes body = u16(static_cast<std::uint32_t>(entries.size()));
        for (Entry& e : entries) {
            const Bytes head = [&] {
                Bytes h = u16(e.tag);
                const Bytes t = u16(e.type), c = u32(e.count);
                h.insert(h.end(), t.begin(), t.end());
                h.insert(h.end(), c.begin(), c.end());
                return h;
            }();
            body.insert(body.end(), head.begin(), head.end());
            Bytes value = e.value;
            // A value of up to 4 bytes sits in the entry itself, padded with zeros; a longer one
            // is appended to the file and the entry holds its offset. The two shorts {2, 2} fit,
            // the three of {8, 8, 8} do not. The IFD is collected in body meanwhile, so such
            // values land before it.
            if (value.size() > 4)
                value = u32(append(value));
            value.resize(4, 0);
            body.insert(body.end(), value.begin(), value.end());
        }
        // A next offset of zero ends the chain, so the raw IFD is reached only through tag 330 of
        // the first one.
        const Bytes next = u32(0);
        body.insert(body.end(), next.begin(), next.end());
        return append(body);
    };
    auto shorts = [&](std::initializer_list<std::uint32_t> values) {
        Bytes b;
        for (auto v : values) {
            const Bytes s = u16(v);
            b.insert(b.end(), s.begin(), s.end());
        }
        return b;
    };
    auto text = [](const std::string& s) {
        Bytes b(s.begin(), s.end());
        b.push_back(0);
        return b;
    };
    // The mosaic: red rises to the right, blue downwards, green stays in the middle.
    Bytes raw;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            // Site 0 is red, 1 and 2 are green, 3 is blue, which has to agree with the pattern 0,
            // 1, 1, 2 in tag 33422.
            const int site = (y % 2) * 2 + (x % 2);
            // Dividing by the size keeps samples below the white level of 4095 in tag 50717: at
            // width 64 the last red column, x 62, gives 3967.
            const std::uint32_t v = site == 0 ? x * 4095 / f.width : site == 3 ? y * 4095 / f.height : 2000;
            const Bytes s = u16(v);
            raw.insert(raw.end(), s.begin(), s.end());
        }
    const std::uint32_t rawAt = append(raw);
    const auto w = static_cast<std::uint32_t>(f.width), h = static_cast<std::uint32_t>(f.height);
    // The whole mosaic is one strip: rows per strip equal the height, so one offset and one byte
    // count are enough.
    const std::uint32_t rawIfd = ifd({{254, 4, 1, u32(0)},
                                      {256, 4, 1, u32(w)},
                                      {257, 4, 1, u32(h)},
                                      {258, 3, 1, u16(16)},
                                      {259, 3, 1, u16(static_cast<std::uint32_t>(f.rawCompression))},
                                      {262, 3, 1, u16(32803)},
                                      {273, 4, 1, u32(rawAt)},
                                      {277, 3, 1, u16(1)},
                                      {278, 4, 1, u32(h)},
                                      {279, 4, 1, u32(static_cast<std::uint32_t>(raw.size()))},
                                      {284, 3, 1, u16(1)},
                                      {33421, 3, 2, shorts({2, 2})},
                                      {33422, 1, 4, Bytes{0, 1, 1, 2}},
                                      {50717, 3, 1, u16(4095)}});
    // The text counts include the zero that text() adds. Tag 254 is 1 here, a reduced image,
    // against 0 in the raw IFD.
    std::vector<Entry> first = {{271, 2, static_cast<std::uint32_t>(f.make.size() + 1), text(f.make)},
                                {272, 2, static_cast<std::uint32_t>(f.model.size() + 1), text(f.model)},
                                {274, 3, 1, u16(static_cast<std::uint32_t>(f.orientation))},
                                {330, 4, 1, u32(rawIfd)},
                                {254, 4, 1, u32(1)}};
    if (f.dng) {
        Bytes matrix, neutral;
        // Each number is a numerator and a denominator. Indices 0, 4 and 8 are the diagonal, so
        // the matrix is the identity, 10000/10000 or 0/10000.
        for (int i = 0; i < 9; ++i) {
            const Bytes n = u32(i % 4 == 0 ? 10000 : 0), d = u32(10000);
            matrix.insert(matrix.end(), n.begin(), n.end());
            matrix.insert(matrix.end(), d.begin(), d.end());
        }
        for (int i = 0; i < 3; ++i) {
            const Bytes one = u32(1);
            neutral.insert(neutral.end(), one.begin(), one.end());
            neutral.insert(neutral.end(), one.begin(), one.end());
        }
        first.push_back({50706, 1, 4, Bytes{1, 4, 0, 0}});
        // The 13 is the 12 characters and the closing zero, and has to change with the text.
        first.push_back({50708, 2, 13, text("Vellumi Test")});
        first.push_back({50721, 10, 9, matrix});
        first.push_back({50728, 5, 3, neutral});
        first.push_back({50778, 3, 1, u16(21)});
    }
    if (f.preview != RawFile::Preview::kNone) {
        const Bytes preview = f.preview == RawFile::Preview::kBitmap && f.previewBytes.empty()
                                  ? PreviewRgb(f.previewWidth, f.previewHeight)
                                  : f.previewBytes;
        const std::uint32_t at = append(preview);
        const bool jpeg = f.preview == RawFile::Preview::kJpeg;
        const auto pw = static_cast<std::uint32_t>(f.previewWidth), ph = static_cast<std::uint32_t>(f.previewHeight);
        first.insert(first.end(), {{256, 4, 1, u32(pw)},
                                   {257, 4, 1, u32(ph)},
                                   {258, 3, 3, shorts({8, 8, 8})},
                                   {259, 3, 1, u16(jpeg ? 7 : 1)},
                                   {262, 3, 1, u16(jpeg ? 6 : 2)},
                                   {273, 4, 1, u32(at)},
                                   {277, 3, 1, u16(3)},
                                   {278, 4, 1, u32(ph)},
                                   {279, 4, 1, u32(static_cast<std::uint32_t>(preview.size()))},
                                   {284, 3, 1, u16(1)}});
    }
    const std::uint32_t firstIfd = ifd(first);
    // The offset of the first IFD is known only now and goes into bytes 4 to 7 of the header.
    const Bytes at = u32(firstIfd);
    std::copy(at.begin(), at.end(), out.begin() + 4);
    return out;
}

} // namespace dng_test
