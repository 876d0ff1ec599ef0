/*
 * Reduces small 24-bit DIBs to 8 bits, either to a palette cut from the picture's own colours with
 * error diffusion or to grey levels, and checks the table and the indices apart. The helpers rely
 * on one result layout: 40 bytes of header, always 256 table entries, then padded rows. Pixels and
 * expected indices are listed in pixel-data order, bottom row first, so the row above a pixel
 * comes later in a list. Sources are compared before and after where the reduction must leave them
 * untouched.
 */
#include "dib/color_reduction.h"

#include <gtest/gtest.h>

#include "dib/packed_dib.h"
#include "dib_fixtures.h"
#include "platform/kernel/dib_stride.h"

using namespace dibtest;

namespace {

// Red comes first here, but last in the bytes of a DIB; TrueColorDib turns the order round.
struct Rgb {
    std::uint8_t r, g, b;
};

// A 24-bit DIB; pixels listed row by row in pixel-data order (bottom row first).
GlobalBlock TrueColorDib(LONG width, LONG height, const std::vector<Rgb>& pixels)
{
    // Width must be positive, and pixels may hold at most width × height entries, since each is
    // written at a place worked out from its index. At width 3 the stride is 12, so pixel 4 goes
    // to row 1, column 1, at byte 15.
    const std::size_t stride = *DibRowStride(width, 24);
    Bytes rows(stride * std::size_t(height), 0);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        std::uint8_t* p = rows.data() + (i / std::size_t(width)) * stride + (i % std::size_t(width)) * 3;
        p[0] = pixels[i].b;
        p[1] = pixels[i].g;
        p[2] = pixels[i].r;
    }
    return Dib(Header(width, height, 24), {}, rows);
}

// The bytes come back as stored: blue, green, red and the unused fourth. Expected entries are
// written in that order.
Bytes TableEntry(const GlobalBlock& dib, std::size_t i)
{
    return Bytes(dib.data() + 40 + 4 * i, dib.data() + 44 + 4 * i);
}

// The 8-bit rows of a result without their padding.
Bytes Indices(const GlobalBlock& dib)
{
    // Valid only for a result with the full table, as the rows are taken from offset 1064.
    // ExpectResultHeader checks that layout.
    const auto h = *LoadInfoHeader(dib.bytes());
    const std::size_t stride = *DibRowStride(h.biWidth, 8);
    Bytes out;
    for (LONG y = 0; y < h.biHeight; ++y)
        for (LONG x = 0; x < h.biWidth; ++x)
            out.push_back(dib.data()[40 + 1024 + std::size_t(y) * stride + std::size_t(x)]);
    return out;
}

void ExpectResultHeader(const GlobalBlock& dib, LONG width, LONG height)
{
    const auto h = *LoadInfoHeader(dib.bytes());
    // For 3 × 2 pixels this is 4 × 2 = 8 bytes, and the whole block is then 1072 bytes.
    const DWORD sizeImage = DWORD(DibStride(static_cast<std::uint64_t>(width), 8) * static_cast<std::uint64_t>(height));
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, width);
    EXPECT_EQ(h.biHeight, height);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biCompression, BI_RGB);
    EXPECT_EQ(h.biSizeImage, sizeImage);
    EXPECT_EQ(h.biXPelsPerMeter, 2953);
    EXPECT_EQ(h.biYPelsPerMeter, 2953);
    EXPECT_EQ(h.biClrUsed, 256u);
    EXPECT_EQ(h.biClrImportant, 0u);
    EXPECT_EQ(dib.size(), 40u + 1024u + sizeImage);
}

} // namespace

TEST(QuantizeDib, SingleColourBecomesEntryZeroRoundedDown)
{
    // Each channel falls to a multiple of 8, the lower edge of its cell: red 100 becomes 96, green
    // 150 becomes 144 and blue 201 becomes 200.
    struct Case {
        Rgb color;
        Bytes entry;
    };
    const Case kCases[] = {
        {{100, 150, 201}, {200, 144, 96, 0}},
        {{255, 255, 255}, {248, 248, 248, 0}}, // white: cell 32767
        {{7, 8, 250}, {248, 8, 0, 0}},
    };
    for (const auto& [color, entry] : kCases) {
        const GlobalBlock source = TrueColorDib(3, 2, std::vector<Rgb>(6, color));
        // A copy of the source, to show at the end that diffusing errors does not write into the
        // caller's pixels.
        const Bytes before = Block(source);
        GlobalBlock dib = QuantizeDib(source);
        ASSERT_TRUE(dib);
        ExpectResultHeader(dib, 3, 2);
        EXPECT_EQ(TableEntry(dib, 0), entry);
        for (std::size_t i = 1; i < 256; ++i)
            ASSERT_EQ(TableEntry(dib, i), Bytes(4, 0)) << "entry " << i;
        // The rounding errors are spread here too, but with a single entry in use every pixel
        // still has to land on index 0.
        EXPECT_EQ(Indices(dib), Bytes(6, 0));
        EXPECT_EQ(Block(source), before);
    }
}

TEST(QuantizeDib, BlackAndBlueGiveTwoEntriesInCutOrder)
{
    const Rgb black{0, 0, 0};
    const Rgb blue{0, 0, 255};
    const GlobalBlock source = TrueColorDib(2, 2, {black, blue, blue, black});
    GlobalBlock dib = QuantizeDib(source);
    ASSERT_TRUE(dib);
    EXPECT_EQ(TableEntry(dib, 0), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(TableEntry(dib, 1), (Bytes{248, 0, 0, 0}));
    for (std::size_t i = 2; i < 256; ++i)
        ASSERT_EQ(TableEntry(dib, i), Bytes(4, 0)) << "entry " << i;
    // The error of each blue pixel (255 - 248) spreads to black neighbours without moving
    // them out of the black cell.
    EXPECT_EQ(Indices(dib), (Bytes{0, 1, 1, 0}));
}

TEST(QuantizeDib, ErrorDiffusionPushesPixelsIntoTheNextEntry)
{
    // Blues only. The cut makes entry 0 = 96 (cell 12, five pixels) and entry 1 = 104 (cell 13,
    // one pixel). A 103 maps to 96 and hands 3 × 7 / 8 = 2 to its right and upper neighbours
    // and 7 / 4 = 1 diagonally; that lifts the 103 to its right to 105, the 102 above to 104
    // and the 103 diagonally above to 104, all of which then map to 104.
    auto blue = [](std::uint8_t b) { return Rgb{0, 0, b}; };
    // The bottom row is 103, 103, 104 and the top row 102, 103, 96. Without diffusion the indices
    // would be 0, 0, 1, 0, 0, 0. The 105 maps to 104 with an error of 1, whose shares 3 × 1 / 8
    // and 1 / 4 both drop to 0, so nothing spreads further.
    const std::vector<Rgb> pixels = {blue(103), blue(103), blue(104), blue(102), blue(103), blue(96)};
    GlobalBlock dib = QuantizeDib(TrueColorDib(3, 2, pixels));
    ASSERT_TRUE(dib);
    EXPECT_EQ(TableEntry(dib, 0), (Bytes{96, 0, 0, 0}));
    EXPECT_EQ(TableEntry(dib, 1), (Bytes{104, 0, 0, 0}));
    EXPECT_EQ(TableEntry(dib, 2), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Indices(dib), (Bytes{0, 1, 1, 1, 1, 0}));
}

TEST(QuantizeDib, EquallyNearEntriesGoToTheFirst)
{
    // Entries 96 (entry 0) and 112 (entry 1). The first 103 lifts its neighbour to 105, whose
    // cell (104) is as near to 96 as to 112: entry 0 wins.
    const std::vector<Rgb> pixels = {{0, 0, 103}, {0, 0, 103}, {0, 0, 112}};
    GlobalBlock dib = QuantizeDib(TrueColorDib(3, 1, pixels));
    ASSERT_TRUE(dib);
    EXPECT_EQ(TableEntry(dib, 0), (Bytes{96, 0, 0, 0}));
    EXPECT_EQ(TableEntry(dib, 1), (Bytes{112, 0, 0, 0}));
    // The 105 sent to 96 passes 3 × 9 / 8 = 3 on, which lifts the 112 to 115. That stays in the
    // cell from 112 to 119, hence index 1.
    EXPECT_EQ(Indices(dib), (Bytes{0, 0, 1}));
}

TEST(GreyDib, LevelsFromTheWeightedSum)
{
    struct Case {
        Rgb color;
        std::uint8_t grey;
    };
    // The three pure colours add up to 253 while white gives 255, so the rounding belongs after
    // the sum and not on each channel.
    const Case kCases[] = {{{255, 0, 0}, 76},      {{0, 255, 0}, 150}, {{0, 0, 255}, 27},
                           {{255, 255, 255}, 255}, {{0, 0, 0}, 0},     {{10, 20, 30}, 18}};
    std::vector<Rgb> pixels;
    Bytes expected;
    for (const auto& [color, grey] : kCases) {
        pixels.push_back(color);
        expected.push_back(grey);
    }
    // The six cases fill 3 × 2 pixels exactly; a further case needs a larger picture here and in
    // the header check below.
    const GlobalBlock source = TrueColorDib(3, 2, pixels);
    const Bytes before = Block(source);
    GlobalBlock dib = ReduceColors(source, true);
    ASSERT_TRUE(dib);
    ExpectResultHeader(dib, 3, 2);
    // Entry i is grey level i, which lets the indices be compared directly with the expected
    // levels.
    for (std::size_t i = 0; i < 256; ++i) {
        const auto level = std::uint8_t(i);
        ASSERT_EQ(TableEntry(dib, i), (Bytes{level, level, level, 0})) << i;
    }
    EXPECT_EQ(Indices(dib), expected);
    EXPECT_EQ(Block(source), before);
}

TEST(ReduceColors, ChoosesByTheGreyFlag)
{
    // Red tells the two ways apart: the palette gives index 0, grey gives index 76.
    const GlobalBlock source = TrueColorDib(2, 1, {{255, 0, 0}, {255, 0, 0}});
    EXPECT_EQ(Block(ReduceColors(source, false)), Block(QuantizeDib(source)));
    EXPECT_EQ(Block(ReduceColors(source, true)), Block(GreyDib(source)));
}

TEST(ReduceColors, RefusesWhatIsNotAnUncompressedTrueColourDib)
{
    BITMAPINFOHEADER core = Header(2, 1, 24);
    // Only the size field changes; the block still carries 40 bytes of header.
    core.biSize = 12;
    NamedDib cases[] = {
        {"empty", GlobalBlock{}},
        {"8 bits", Dib(Header(2, 1, 8, 2), Bytes(8, 0), {1, 0, 0, 0})},
        {"header not 40 bytes", Dib(core, {}, Bytes(8, 0))},
        {"compressed", Dib(Header(2, 1, 24, 0, BI_RLE8, 8), {}, Bytes(8, 0))},
        {"rows outside the block", Dib(Header(2, 2, 24), {}, Bytes(8, 0))},
        {"width 0", Dib(Header(0, 1, 24), {}, Bytes(8, 0))},
        {"negative height", Dib(Header(2, -1, 24), {}, Bytes(8, 0))},
    };
    // Every case goes through ReduceColors with both flags and through both reductions directly,
    // so each entry point has to refuse by itself. In the case with rows outside the block, two
    // rows of 8 bytes are named and only one is there.
    for (auto& c : cases) {
        EXPECT_FALSE(ReduceColors(c.dib, false)) << c.what;
        EXPECT_FALSE(ReduceColors(c.dib, true)) << c.what;
        EXPECT_FALSE(QuantizeDib(c.dib)) << c.what;
        EXPECT_FALSE(GreyDib(c.dib)) << c.what;
    }
}
