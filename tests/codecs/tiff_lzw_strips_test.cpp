// The TIFF LZW strips are compared byte for byte with a plain reference encoder: a map from
// (prefix code, byte) to code, written out step by step. The fast encoder must produce
// exactly its bytes for every input, since files already written, tests and other programs
// compare them.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "codecs/tiff_strip_encoders.h"
#include "codecs/tiff_writer.h"
#include "tests/codecs/codec_test_support.h"
#include "tests/codecs/tiff_test_support.h"

using namespace codec_test;

namespace {

Bytes ReferenceTiffLzw(const Bytes& in)
{
    Bytes out;
    std::uint32_t acc = 0;
    unsigned held = 0;
    auto putCode = [&](int code, unsigned width) {
        acc = (acc << width) | static_cast<std::uint32_t>(code);
        held += width;
        while (held >= 8) {
            out.push_back(static_cast<std::uint8_t>(acc >> (held - 8)));
            held -= 8;
        }
        acc &= (1u << held) - 1;
    };
    std::map<std::pair<int, int>, int> table;
    int next = 258;
    unsigned width = 9;
    int current = -1;
    putCode(256, width);
    for (std::uint8_t a : in) {
        if (current < 0) {
            current = a;
            continue;
        }
        const auto found = table.find({current, a});
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        if (next == 4094) {
            putCode(current, width);
            putCode(256, width);
            table.clear();
            next = 258;
            width = 9;
            current = a;
            continue;
        }
        table[{current, a}] = next;
        putCode(current, width);
        ++next;
        width = next >= 2048 ? 12 : next >= 1024 ? 11 : next >= 512 ? 10 : 9;
        current = a;
    }
    if (current >= 0)
        putCode(current, width);
    putCode(257, width);
    if (held > 0)
        out.push_back(static_cast<std::uint8_t>(acc << (8 - held)));
    return out;
}

struct Case {
    const char* name;
    Bytes data;
};

std::vector<Case> Pictures()
{
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"one byte", {0x41}});
    cases.push_back({"two equal bytes", {7, 7}});
    cases.push_back({"all 256 byte values", [] {
                         Bytes b;
                         for (int i = 0; i < 256; ++i)
                             b.push_back(static_cast<std::uint8_t>(i));
                         return b;
                     }()});
    // One long run: strings grow by one byte per code, chains far longer than any slot list.
    cases.push_back({"zeros", Bytes(300000, 0)});
    // Many extensions of the same few codes: more than twelve children per code.
    cases.push_back({"four-bit noise", NoiseBytes(60000, 3, 4)});
    // The table fills and is cleared again and again.
    cases.push_back({"byte noise", NoiseBytes(90000, 99, 8)});
    cases.push_back({"short repeated pattern", [] {
                         Bytes b;
                         for (int i = 0; i < 50000; ++i)
                             b.push_back(static_cast<std::uint8_t>("abcabcabd"[i % 9]));
                         return b;
                     }()});
    cases.push_back({"photo strip", PhotoLikeRows(1024, 3)});
    cases.push_back({"photo, many rows", PhotoLikeRows(640, 120)});
    cases.push_back({"1-bit-like", [] {
                         Bytes b;
                         for (int i = 0; i < 40000; ++i)
                             b.push_back((i / 17) % 3 ? 0xFF : static_cast<std::uint8_t>(0x0F << (i % 5)));
                         return b;
                     }()});
    return cases;
}

} // namespace

TEST(TiffLzwStrips, SameBytesAsTheReferenceEncoder)
{
    for (const auto& c : Pictures()) {
        const Bytes expected = ReferenceTiffLzw(c.data);
        Bytes coded = {0x5A}; // the encoder appends to what is there
        const std::size_t produced = EncodeTiffLzw(c.data, coded);
        ASSERT_EQ(coded.front(), 0x5A) << c.name;
        EXPECT_EQ(produced, expected.size()) << c.name;
        EXPECT_TRUE(std::equal(coded.begin() + 1, coded.end(), expected.begin(), expected.end())) << c.name;
    }
}

TEST(TiffLzwStrips, OneEncoderServesManyStrips)
{
    // Strips one after the other through one encoder: nothing of a strip leaks into the next.
    TiffLzwEncoder encoder;
    for (int round = 0; round < 2; ++round)
        for (const auto& c : Pictures()) {
            Bytes coded;
            encoder.Encode(c.data, coded);
            EXPECT_EQ(coded, ReferenceTiffLzw(c.data)) << c.name << " round " << round;
        }
}

TEST(TiffLzwStrips, WrittenFileHoldsTheReferenceStrips)
{
    // A 24-bit picture of several strips: each strip is the reference coding of its rows
    // (red, green, blue from the DIB's blue, green, red; rows from the top).
    TempDir dir;
    const int width = 300;
    const int height = 70;
    const GlobalBlock dib = MakeDib(width, height, 24, {}, [](int x, int y) {
        return static_cast<std::uint32_t>(((x * 3 + y) % 256) << 16 | ((y * 7) % 256) << 8 | ((x / 5) % 256));
    });
    TiffExportSettings options;
    options.compression = 5;
    options.stripSize = 10;
    {
        MessageLog quiet;
        ASSERT_EQ(WriteTiffFile(dir.Path("lzw.tif"), dib, options), 1);
    }
    const Bytes file = ReadBytes(dir.Path("lzw.tif"));
    std::map<std::uint16_t, TiffEntryValue> tags;
    for (const auto& [tag, value] : TiffEntries(file))
        tags[tag] = value;
    const std::size_t rowsPerStrip = tags[278].value;
    const std::size_t strips = tags[273].count;
    ASSERT_EQ(rowsPerStrip, 10u * 1024 / (width * 3));
    ASSERT_EQ(strips, (height + rowsPerStrip - 1) / rowsPerStrip);
    ASSERT_GT(strips, 1u);
    for (std::size_t s = 0; s < strips; ++s) {
        Bytes raw;
        for (std::size_t y = s * rowsPerStrip; y < std::min<std::size_t>(height, (s + 1) * rowsPerStrip); ++y)
            for (int x = 0; x < width; ++x) {
                // PixelValue gives 0xRRGGBB of the picture's row y from the top.
                const std::uint32_t v = PixelValue(dib, x, static_cast<int>(y));
                raw.insert(raw.end(), {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                                       static_cast<std::uint8_t>(v)});
            }
        const std::uint32_t offset = LoadLe32(file, tags[273].value + 4 * s);
        const std::uint32_t count = LoadLe32(file, tags[279].value + 4 * s);
        ASSERT_LE(std::size_t{offset} + count, file.size());
        EXPECT_EQ(Bytes(file.begin() + offset, file.begin() + offset + count), ReferenceTiffLzw(raw)) << "strip " << s;
    }
}
