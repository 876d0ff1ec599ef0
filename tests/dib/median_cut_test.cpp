/*
 * Feeds hand-made colour histograms to the median cut and checks which palette colours come out,
 * and in what order. Cut spreads a short list of cells over the full histogram, runs
 * MedianCutPalette and returns the produced entries as Color values. The order counts, as the
 * vectors are compared element by element.
 */
#include "dib/median_cut.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct CellCount {
    int r5, g5, b5;
    std::uint32_t count;
};
struct Color {
    int r, g, b;
};

std::vector<Color> Cut(const std::vector<CellCount>& cells, unsigned k)
{
    std::vector<std::uint32_t> counts(kCellCount, 0);
    std::uint64_t n = 0;
    for (const auto& c : cells) {
        // Five bits per channel, red highest; a cell listed twice adds up, and n stays the sum of
        // the counts.
        counts[std::size_t(c.r5 << 10 | c.g5 << 5 | c.b5)] += c.count;
        n += c.count;
    }
    Palette palette{};
    const std::size_t produced = MedianCutPalette(std::span<const std::uint32_t, kCellCount>(counts.data(), kCellCount),
                                                  k, n, palette);
    std::vector<Color> out;
    for (std::size_t i = 0; i < produced; ++i)
        out.push_back({palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue});
    return out;
}

bool operator==(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
std::ostream& operator<<(std::ostream& os, const Color& c)
{
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

} // namespace

TEST(MedianCut, CellsOfColours)
{
    EXPECT_EQ(CellOf(255, 255, 255), 32767u);
    EXPECT_EQ(CellOf(0, 0, 0), 0u);
    EXPECT_EQ(CellOf(8, 0, 0), 1u << 10);
    // The low three bits of a channel drop out: 15 >> 3 is 1, while 7 >> 3 is 0.
    EXPECT_EQ(CellOf(0, 15, 0), 1u << 5);
    EXPECT_EQ(CellOf(0, 0, 7), 0u);
}

TEST(MedianCut, ProducesInCutOrder)
{
    struct Case {
        const char* what;
        std::vector<CellCount> cells;
        unsigned k;
        std::vector<Color> expected;
    };
    // Means are cut to whole levels before the scaling by 8: in the mean case red is 3 × 3 / 4 =
    // 2, giving 16, and green is 3 / 4 = 0.
    const Case kCases[] = {
        {"nothing to cut", {}, 256, {}},
        {"one colour", {{12, 18, 25, 6}}, 256, {{96, 144, 200}}},
        {"black and blue: red, green, then blue splits", {{0, 0, 0, 2}, {0, 0, 31, 2}}, 256, {{0, 0, 0}, {0, 0, 248}}},
        {"four reds, lower halves first",
         {{3, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {0, 0, 0, 1}},
         256,
         {{0, 0, 0}, {8, 0, 0}, {16, 0, 0}, {24, 0, 0}}},
        // One colour asked for: the mean, each channel (sum of count × level) / n × 8.
        {"mean of the box", {{0, 0, 0, 1}, {3, 1, 2, 3}}, 1, {{16, 0, 8}}},
        // Two colours: one red split; the heavy last slice alone is the upper half.
        {"last slice reaches half", {{0, 0, 0, 1}, {1, 0, 0, 1}, {31, 0, 0, 10}}, 2, {{0, 0, 0}, {248, 0, 0}}},
        {"k runs out inside a box", {{0, 0, 0, 1}, {2, 0, 0, 1}, {31, 0, 0, 10}}, 2, {{8, 0, 0}, {248, 0, 0}}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Cut(c.cells, c.k), c.expected) << c.what;
}
