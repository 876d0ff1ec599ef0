// The full-size view's averaging: the factor for a shown scale, and blocks of rows and
// columns averaged into the smaller picture whatever the source depth and row order.
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

#include "dib/averaged_rows.h"
#include "platform/kernel/dib_stride.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ViewReductionFactor, TheLargestWholeFactorStillAtLeastTheShownSize)
{
    struct Case {
        int width, height;
        double scale;
        int expected;
    } cases[] = {
        {6000, 4000, 1024.0 / 6000, 5}, // 1024 x 683 shown: 1200 x 800
        {800, 600, 0.125, 8},           // exactly an eighth
        {800, 600, 0.126, 7},           // a hair more: 101 x 76 shown, 115 x 86 at 7
        {801, 601, 0.125, 8},           // sides rounded up: 101 x 76 at 8, as shown
        {800, 600, 0.5, 2},
        {800, 600, 0.51, 1},
        {800, 600, 1.0, 1},
        {800, 600, 3.0, 1},
        {800, 600, 0.0, 1},     // no scale: nothing to reduce for
        {3, 100000, 0.0001, 3}, // the narrow side decides
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewReductionFactor(c.width, c.height, c.scale), c.expected)
            << c.width << " x " << c.height << " at " << c.scale;
}

TEST(ViewReductionFactor, TakesTheScaleForTheUprightSize)
{
    // A stored 600 x 800 picture turned a quarter (orientation 6) is 800 x 600 upright.
    int askedCx = 0;
    int askedCy = 0;
    ReducedRead reduce{.box = {0, 0, 6}, .shownScale = [&](int cx, int cy) {
                           askedCx = cx;
                           askedCy = cy;
                           return 100.0 / cx; // fitted 100 pixels wide
                       }};
    // An eighth is exactly the shown 100 x 75.
    EXPECT_EQ(ViewReductionFactorFor(600, 800, &reduce), 8);
    EXPECT_EQ(askedCx, 800);
    EXPECT_EQ(askedCy, 600);
    // 120 pixels wide is no whole fraction: twice it is kept, a third (267 x 200).
    reduce.shownScale = [](int cx, int) { return 120.0 / cx; };
    EXPECT_EQ(ViewReductionFactorFor(600, 800, &reduce), 3);
    EXPECT_EQ(ViewReductionFactorFor(600, 800, nullptr), 1);
    ReducedRead thumbnail{.box = {80, 60, 1}};
    EXPECT_EQ(ViewReductionFactorFor(600, 800, &thumbnail), 1);
}

// The averaged picture of rows given in an order, as bytes of its DIB rows, top row first.
struct Averaged {
    int width = 0;
    int height = 0;
    std::vector<Bytes> rowsFromTop;
};
Averaged Average(int width, int height, int factor, int bitCount, std::vector<RGBQUAD> table,
                 const std::vector<Bytes>& rows, const std::vector<int>& order)
{
    const int outBits = bitCount == 8 && table.empty() ? 8 : 24;
    const int outCx = AveragedSide(width, factor);
    const int outCy = AveragedSide(height, factor);
    const std::size_t stride = DibStride(static_cast<std::uint64_t>(outCx), static_cast<unsigned>(outBits));
    Bytes pixels(stride * static_cast<std::size_t>(outCy), 0xEE);
    AveragedRows out(width, height, factor, bitCount, table, pixels.data(), stride);
    EXPECT_EQ(out.Width(), outCx);
    EXPECT_EQ(out.Height(), outCy);
    EXPECT_EQ(out.OutputBitCount(), outBits);
    for (const int y : order)
        out.PutRow(y, rows[static_cast<std::size_t>(y)].data());
    out.Finish();
    Averaged result{outCx, outCy, {}};
    const std::size_t used = static_cast<std::size_t>(outCx) * static_cast<std::size_t>(outBits / 8);
    for (int y = outCy - 1; y >= 0; --y) // DIB rows are stored bottom first
        result.rowsFromTop.emplace_back(pixels.begin() + static_cast<std::ptrdiff_t>(y * stride),
                                        pixels.begin() + static_cast<std::ptrdiff_t>(y * stride + used));
    return result;
}

TEST(AveragedRows, AveragesBlocksOfEveryDepthIncludingTheNarrowerLastOnes)
{
    const std::vector<RGBQUAD> blackWhite = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    const std::vector<RGBQUAD> four = {{0, 0, 0, 0}, {40, 80, 120, 0}, {200, 100, 0, 0}, {9, 9, 9, 0}};
    struct Case {
        const char* what;
        int width, height, factor, bitCount;
        std::vector<RGBQUAD> table;
        std::vector<Bytes> rows; // top first
        std::vector<Bytes> expected;
    } cases[] = {
        {"24-bit, 2 x 2 blocks",
         4,
         2,
         2,
         24,
         {},
         {{10, 20, 30, 20, 30, 40, 0, 0, 0, 255, 255, 255}, {30, 40, 50, 40, 50, 60, 0, 0, 0, 255, 255, 255}},
         {{25, 35, 45, 128, 128, 128}}},
        {"grey, 3 x 3 with a last block of 2 columns and 1 row",
         5,
         4,
         3,
         8,
         {},
         {{0, 3, 6, 100, 200}, {9, 12, 15, 100, 200}, {18, 21, 24, 100, 200}, {7, 7, 7, 1, 2}},
         {{12, 150}, {7, 2}}}, // (1 + 2) / 2 rounds up
        {"1 bit: a one-pixel line of every second column becomes half grey",
         16,
         2,
         2,
         1,
         blackWhite,
         {{0x55, 0x55}, {0x55, 0x55}},
         {Bytes(8 * 3, 128)}},
        {"4 bits through the table", 4, 1, 2, 4, four, {{0x01, 0x23}}, {{20, 40, 60, 105, 55, 5}}},
        {"8-bit indices through a short table: beyond it the first colour",
         2,
         1,
         2,
         8,
         {{100, 100, 100, 0}},
         {{0, 7}},
         {{100, 100, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> order;
        for (int y = 0; y < c.height; ++y)
            order.push_back(y);
        const Averaged forward = Average(c.width, c.height, c.factor, c.bitCount, c.table, c.rows, order);
        EXPECT_EQ(forward.rowsFromTop, c.expected);
        // Rows that come from the bottom up (as BMP files store them) give the same picture.
        std::reverse(order.begin(), order.end());
        EXPECT_EQ(Average(c.width, c.height, c.factor, c.bitCount, c.table, c.rows, order).rowsFromTop, c.expected);
    }
}

TEST(AveragedRows, AFileThatEndsEarlyAveragesTheRowsThatCameAndLeavesTheRest)
{
    // Three of the four rows of a 2 x 2 averaged grey picture: the first block from both its
    // rows, the second from its one row.
    const std::vector<Bytes> rows = {{10, 20}, {30, 40}, {50, 60}, {70, 80}};
    const Averaged got = Average(2, 4, 2, 8, {}, rows, {0, 1, 2});
    EXPECT_EQ(got.rowsFromTop, (std::vector<Bytes>{{25}, {55}}));
    // Blocks without any row keep what the DIB held.
    const Averaged none = Average(2, 4, 2, 8, {}, rows, {0, 1});
    EXPECT_EQ(none.rowsFromTop, (std::vector<Bytes>{{25}, {0xEE}}));
}

} // namespace
