// The GIF writer's LZW data is compared byte for byte with a plain reference: the codes from
// a map of (prefix code, byte) to code, written out step by step, packed with the decoders'
// width rule by the test's own GIF builder. The fast encoder must produce exactly these bytes
// for every input, since files already written, tests and other programs compare them.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "codecs/gif_codec.h"
#include "codecs/gif_lzw_encoder.h"
#include "tests/codecs/codec_test_support.h"
#include "tests/codecs/gif_test_support.h"

using namespace codec_test;

namespace {

// The codes of one image: a clear code, the strings, a clear code and a new table whenever
// the table is full at 4096 codes, the end code.
std::vector<int> ReferenceGifCodes(unsigned minCodeSize, const Bytes& pixels)
{
    const int clear = 1 << minCodeSize;
    std::map<std::pair<int, int>, int> table;
    int next = clear + 2;
    int current = -1;
    std::vector<int> codes = {clear};
    for (std::uint8_t a : pixels) {
        if (current < 0) {
            current = a;
            continue;
        }
        const auto found = table.find({current, a});
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        codes.push_back(current);
        if (next == 4096) {
            codes.push_back(clear);
            table.clear();
            next = clear + 2;
        } else {
            table[{current, a}] = next++;
        }
        current = a;
    }
    if (current >= 0)
        codes.push_back(current);
    codes.push_back(clear + 1);
    return codes;
}

// The minimum code size byte, the sub-blocks and the terminator of the reference.
Bytes ReferenceImageData(unsigned minCodeSize, const Bytes& pixels)
{
    return GifBuilder().Data(minCodeSize, ReferenceGifCodes(minCodeSize, pixels)).bytes();
}

// What the builder writes before any block: the signature and nothing else of use here.
std::size_t BuilderPrefix() { return GifBuilder().bytes().size(); }

Bytes EncoderImageData(unsigned minCodeSize, const Bytes& pixels)
{
    Bytes data = {static_cast<std::uint8_t>(minCodeSize)};
    EncodeGifImageData(minCodeSize, pixels, data);
    return data;
}

struct Case {
    const char* name;
    unsigned minCodeSize;
    Bytes pixels;
};

std::vector<Case> Pictures()
{
    std::vector<Case> cases;
    cases.push_back({"empty", 8, {}});
    cases.push_back({"one pixel", 2, {1}});
    cases.push_back({"two equal pixels", 4, {7, 7}});
    cases.push_back({"all 256 indices", 8, [] {
                         Bytes b;
                         for (int i = 0; i < 256; ++i)
                             b.push_back(static_cast<std::uint8_t>(i));
                         return b;
                     }()});
    // One long run: strings grow by one byte per code, the table fills slowly.
    cases.push_back({"zeros", 8, Bytes(300000, 0)});
    // Every code gets all its extensions: more children than any short list holds.
    cases.push_back({"two-colour noise", 2, NoiseBytes(200000, 5, 1)});
    cases.push_back({"sixteen-colour noise", 4, NoiseBytes(120000, 3, 4)});
    // The table fills and is cleared again and again.
    cases.push_back({"byte noise", 8, NoiseBytes(90000, 99, 8)});
    cases.push_back({"short repeated pattern", 8, [] {
                         Bytes b;
                         for (int i = 0; i < 50000; ++i)
                             b.push_back(static_cast<std::uint8_t>("abcabcabd"[i % 9]));
                         return b;
                     }()});
    // Bytes of a photo-like picture: the strings a colour-reduced photo gives.
    cases.push_back({"photo", 8, PhotoLikeRows(640, 70)});
    cases.push_back({"stripes at 4 bits", 4, [] {
                         Bytes b;
                         for (int i = 0; i < 40000; ++i)
                             b.push_back(static_cast<std::uint8_t>((i / 13) % 3 ? 15 : i % 5));
                         return b;
                     }()});
    return cases;
}

} // namespace

TEST(GifLzw, SameBytesAsTheReferenceEncoder)
{
    for (const auto& c : Pictures()) {
        const Bytes expected = ReferenceImageData(c.minCodeSize, c.pixels);
        const Bytes reference(expected.begin() + static_cast<std::ptrdiff_t>(BuilderPrefix()), expected.end());
        const Bytes coded = EncoderImageData(c.minCodeSize, c.pixels);
        EXPECT_EQ(coded.size(), reference.size()) << c.name;
        EXPECT_TRUE(coded == reference) << c.name;
    }
}

TEST(GifLzw, EncoderAppendsToWhatIsThere)
{
    Bytes file = {0x47, 0x49};
    EncodeGifImageData(8, PhotoLikeRows(50, 20), file);
    ASSERT_GT(file.size(), 2u);
    EXPECT_EQ(file[0], 0x47);
    EXPECT_EQ(file[1], 0x49);
    EXPECT_EQ(file.back(), 0); // the block terminator
}

TEST(GifLzw, WrittenFilesHoldTheReferenceData)
{
    // Pictures of each depth through the writer: the image data after the headers and the
    // global table is the reference coding of the indices, rows from the top.
    TempDir dir;
    for (int bits : {1, 4, 8}) {
        const int width = 333;
        const int height = 97;
        std::vector<COLORREF> palette;
        for (int i = 0; i < (1 << bits); ++i)
            palette.push_back(RGB(i, 255 - i, i / 2));
        std::uint32_t seed = static_cast<std::uint32_t>(bits);
        const GlobalBlock dib = MakeDib(width, height, bits, palette, [&](int x, int y) {
            seed = seed * 1103515245 + 12345;
            const std::uint32_t smooth = static_cast<std::uint32_t>(x / 11 + y / 7);
            return (smooth + ((seed >> 16) & 1)) % (1u << bits);
        });
        Bytes indices;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                indices.push_back(static_cast<std::uint8_t>(PixelValue(dib, x, y)));
        {
            MessageLog quiet;
            ASSERT_EQ(WriteGifFile(dir.Path("w.gif"), dib, GifExportSettings{}), 1) << bits;
        }
        const Bytes file = ReadBytes(dir.Path("w.gif"));
        const std::size_t dataStart = 13 + 3 * (std::size_t{1} << bits) + 10;
        ASSERT_GT(file.size(), dataStart + 1) << bits;
        const unsigned minCodeSize = bits == 1 ? 2 : static_cast<unsigned>(bits);
        const Bytes expected = ReferenceImageData(minCodeSize, indices);
        const Bytes data(file.begin() + static_cast<std::ptrdiff_t>(dataStart), file.end() - 1);
        EXPECT_TRUE(data == Bytes(expected.begin() + static_cast<std::ptrdiff_t>(BuilderPrefix()), expected.end()))
            << bits << " bits";
        EXPECT_EQ(file.back(), 0x3B);
    }
}
