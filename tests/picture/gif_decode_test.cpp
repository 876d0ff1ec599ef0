#include "picture/gif_decode.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/kernel/dib_stride.h"
#include "tests/picture/lzw_encoder.h"

namespace {

// Decodes width × height values at the given depth; rows come back top row first, one byte
// per pixel, so that they compare with the input.
struct Decoded {
    int result;
    std::vector<std::uint8_t> pixels;
};

Decoded DecodeToValues(std::span<const std::uint8_t> data, int width, int height, int depth, bool interlaced)
{
    const auto stride =
        static_cast<std::uint32_t>(DibStride(static_cast<std::uint64_t>(width), static_cast<unsigned>(depth)));
    std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(height), 0xEE);
    CGifDecode decoder(data, rows, width, height, stride, interlaced, depth);
    Decoded out{decoder.Decode(), {}};
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* row = rows.data() + stride * static_cast<std::size_t>(y);
        for (int x = 0; x < width; ++x) {
            if (depth == 8)
                out.pixels.push_back(row[x]);
            else if (depth == 4)
                out.pixels.push_back((row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F);
            else
                out.pixels.push_back((row[x / 8] >> (7 - x % 8)) & 1);
        }
    }
    return out;
}

std::vector<std::uint8_t> Noise(std::size_t n, int modulo, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& p : v)
        p = static_cast<std::uint8_t>(random() % static_cast<unsigned>(modulo));
    return v;
}

TEST(GifDecode, DecodesAtEachDepth)
{
    struct Case {
        int depth;
        int minCodeSize;
        int values;
        int width;
    };
    // Widths that leave partial bytes at 1 and 4 bits, and noise that fills the string table
    // to 12 bits and forces clear codes.
    constexpr Case kCases[] = {{8, 8, 256, 301}, {4, 4, 16, 37}, {1, 2, 2, 45}, {8, 2, 4, 3000}};
    for (const auto& c : kCases) {
        const int height = 57;
        const auto pixels = Noise(static_cast<std::size_t>(c.width) * height, c.values, 7u + c.depth);
        const auto data = testing_lzw::Encode(pixels, c.minCodeSize);
        const auto decoded = DecodeToValues(data, c.width, height, c.depth, false);
        EXPECT_EQ(decoded.result, CGifDecode::kOk) << "depth " << c.depth << " width " << c.width;
        EXPECT_EQ(decoded.pixels, pixels) << "depth " << c.depth << " width " << c.width;
    }
}

TEST(GifDecode, InterlacedRowsAreReordered)
{
    const int width = 8;
    for (int height : {1, 2, 3, 5, 8, 13}) {
        // Row r of the picture holds the value r; the stream carries the rows pass by pass.
        std::vector<std::uint8_t> stream;
        constexpr int kStart[] = {0, 4, 2, 1};
        constexpr int kStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int r = kStart[pass]; r < height; r += kStep[pass])
                stream.insert(stream.end(), width, static_cast<std::uint8_t>(r));
        const auto decoded = DecodeToValues(testing_lzw::Encode(stream, 8), width, height, 8, true);
        ASSERT_EQ(decoded.result, CGifDecode::kOk) << "height " << height;
        for (int r = 0; r < height; ++r)
            EXPECT_EQ(decoded.pixels[static_cast<std::size_t>(r * width)], r) << "height " << height;
    }
}

TEST(GifDecode, DamagedStreamsFail)
{
    const auto pixels = Noise(64 * 16, 16, 3);
    const auto good = testing_lzw::Encode(pixels, 4);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
        int expected;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, CGifDecode::kDataEnded});
    cases.push_back({"code size 0", {0, 1, 0, 0}, CGifDecode::kCorrupt});
    cases.push_back({"code size 9", {9, 1, 0, 0}, CGifDecode::kCorrupt});
    auto truncated = good;
    truncated.resize(good.size() / 2);
    cases.push_back({"truncated", truncated, CGifDecode::kDataEnded});
    auto shortBlock = good;
    shortBlock[1] = 255; // a sub-block longer than the data
    shortBlock.resize(100);
    cases.push_back({"sub-block past the end", shortBlock, CGifDecode::kDataEnded});
    for (const auto& c : cases)
        EXPECT_EQ(DecodeToValues(c.data, 64, 16, 4, false).result, c.expected) << c.what;
}

TEST(GifDecode, GarbageNeverWritesOutsideThePixels)
{
    // Random code streams: every result is one of the three, and the rows are only written
    // inside their span (the sanitizers watch the rest).
    for (unsigned seed = 0; seed < 200; ++seed) {
        auto data = Noise(600, 256, seed);
        data[0] = static_cast<std::uint8_t>(2 + seed % 7);
        for (std::size_t i = 1; i < data.size(); i += 256)
            data[i] = 255;
        const int result = DecodeToValues(data, 9 + static_cast<int>(seed % 50), 7, 8, seed % 2 == 0).result;
        EXPECT_TRUE(result == CGifDecode::kOk || result == CGifDecode::kDataEnded || result == CGifDecode::kCorrupt);
    }
}

TEST(GifDecode, ExtraPixelsBeyondTheLastRowAreDropped)
{
    const auto pixels = Noise(10 * 6, 256, 11);
    const auto decoded = DecodeToValues(testing_lzw::Encode(pixels, 8), 10, 4, 8, false);
    EXPECT_EQ(decoded.result, CGifDecode::kOk);
    EXPECT_EQ(decoded.pixels, std::vector<std::uint8_t>(pixels.begin(), pixels.begin() + 40));
}

} // namespace
