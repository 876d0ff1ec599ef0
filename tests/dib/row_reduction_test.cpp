// The second copy a reduced read serves: its size, and its pixels averaged from the picked
// columns and rows of DIBs of every depth.
#include "dib/row_reduction.h"

#include <gtest/gtest.h>

#include "dib_fixtures.h"
#include "dib/packed_dib.h"

using namespace dibtest;

namespace {

// The blue, green and red of pixel x of row y (from the bottom) of a 24-bit packed DIB.
Bytes PixelOf(const GlobalBlock& dib, std::size_t x, std::size_t y)
{
    const auto layout = MeasureDib(dib.bytes());
    if (!layout || layout->header.biBitCount != 24 || x >= layout->width || y >= layout->height)
        return {};
    const std::uint8_t* p = dib.data() + layout->pixelOffset + y * layout->stride + 3 * x;
    return {p[0], p[1], p[2]};
}

} // namespace

TEST(SecondCopy, IsFittedIntoItsSizeOrKeepsASmallerPicture)
{
    struct Case {
        int width, height, size;
        int expectedWidth, expectedHeight;
    };
    const Case kCases[] = {
        {640, 480, 128, 128, 96}, {163, 241, 128, 86, 128}, {4000, 3000, 256, 256, 192},
        {100, 80, 128, 100, 80},  {128, 20, 128, 128, 20}, // not larger: its own size
        {10000, 10, 128, 128, 1},                          // a side that would round to nothing keeps one pixel
    };
    for (const Case& c : kCases) {
        const ReducedSize size = SecondCopySize(c.width, c.height, c.size);
        EXPECT_EQ(size.width, c.expectedWidth) << c.width << " x " << c.height;
        EXPECT_EQ(size.height, c.expectedHeight) << c.width << " x " << c.height;
    }
}

TEST(SecondCopy, AveragesTheCellsOfTheChosenPixelsAtEveryDepth)
{
    // 24 bits, 4 x 2: each new pixel of 2 x 1 the rounded mean of a 2 x 2 cell.
    const Bytes rows24 = {10, 20, 30, 12, 22, 32, 100, 0,  0,  0,  100, 0,   // bottom row
                          30, 40, 50, 32, 42, 52, 50,  50, 50, 51, 51,  51}; // top row
    const GlobalBlock deep = Dib(Header(4, 2, 24), {}, rows24);
    const GlobalBlock averaged = AveragedCopy(deep.bytes(), std::vector{0, 1, 2, 3}, std::vector{0, 1}, {2, 1});
    ASSERT_TRUE(averaged);
    EXPECT_EQ(PixelOf(averaged, 0, 0), (Bytes{21, 31, 41}));
    EXPECT_EQ(PixelOf(averaged, 1, 0), (Bytes{50, 50, 25})); // 201 / 4, 201 / 4, 101 / 4 rounded
    // Only the chosen row (the top one) and uneven cells: 3 picks for 2 pixels give 1 and 2.
    const GlobalBlock top = AveragedCopy(deep.bytes(), std::vector{0, 2, 3}, std::vector{1}, {2, 1});
    EXPECT_EQ(PixelOf(top, 0, 0), (Bytes{30, 40, 50}));
    EXPECT_EQ(PixelOf(top, 1, 0), (Bytes{51, 51, 51})); // (50 + 51) / 2 rounded half up

    // 1 bit, the leftmost pixel in the high bit: 1 0 1 1 over black and white.
    const Bytes mono = {0, 0, 0, 0, 255, 255, 255, 0};
    const GlobalBlock bits = Dib(Header(4, 1, 1), mono, {0xB0, 0, 0, 0});
    const GlobalBlock grey = AveragedCopy(bits.bytes(), std::vector{0, 1, 2, 3}, std::vector{0}, {2, 1});
    EXPECT_EQ(PixelOf(grey, 0, 0), (Bytes{128, 128, 128}));
    EXPECT_EQ(PixelOf(grey, 1, 0), (Bytes{255, 255, 255}));

    // 4 bits, the high nibble first; index 2 lies beyond a table of two and counts as black.
    const Bytes two = {0, 0, 200, 0, 0, 100, 0, 0};
    const GlobalBlock nibbles = Dib(Header(2, 1, 4, 2), two, {0x12, 0, 0, 0});
    const GlobalBlock picked = AveragedCopy(nibbles.bytes(), std::vector{0}, std::vector{0}, {1, 1});
    EXPECT_EQ(PixelOf(picked, 0, 0), (Bytes{0, 100, 0}));
    const GlobalBlock beyond = AveragedCopy(nibbles.bytes(), std::vector{0, 1}, std::vector{0}, {1, 1});
    EXPECT_EQ(PixelOf(beyond, 0, 0), (Bytes{0, 50, 0}));

    // 8 bits through the palette.
    const Bytes palette = {1, 2, 3, 0, 201, 202, 203, 0};
    const GlobalBlock indexed = Dib(Header(2, 2, 8, 2), palette, {0, 1, 0, 0, 1, 1, 0, 0});
    const GlobalBlock mean = AveragedCopy(indexed.bytes(), std::vector{0, 1}, std::vector{0, 1}, {1, 1});
    EXPECT_EQ(PixelOf(mean, 0, 0), (Bytes{151, 152, 153})); // three of 201..203, one of 1..3
}

TEST(SecondCopy, RefusesPicksOutsideThePictureOrTooFewOfThem)
{
    const GlobalBlock dib = Dib(Header(4, 2, 24), {}, Bytes(24, 7));
    EXPECT_FALSE(AveragedCopy(dib.bytes(), std::vector{0, 4}, std::vector{0}, {1, 1}));
    EXPECT_FALSE(AveragedCopy(dib.bytes(), std::vector{0}, std::vector{-1}, {1, 1}));
    EXPECT_FALSE(AveragedCopy(dib.bytes(), std::vector{0}, std::vector{0, 1}, {2, 1}));
    EXPECT_FALSE(AveragedCopy(dib.bytes(), std::vector{0, 1}, std::vector{0}, {0, 1}));
    // A 16-bit DIB is none the copy reads.
    const GlobalBlock shallow = Dib(Header(2, 1, 16), {}, Bytes(4, 0));
    EXPECT_FALSE(AveragedCopy(shallow.bytes(), std::vector{0}, std::vector{0}, {1, 1}));
    EXPECT_TRUE(AveragedCopy(dib.bytes(), std::vector{3}, std::vector{1}, {1, 1}));
}
