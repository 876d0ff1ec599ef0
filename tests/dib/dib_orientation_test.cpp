// Turning a packed DIB upright for each of the eight orientations a camera records.
#include "dib/dib_orientation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dib/dib_header.h"
#include "dib/packed_dib.h"
#include "tests/dib/dib_fixtures.h"
#include "tests/support/dib_pixels.h"

namespace {

using Grid = std::vector<std::vector<std::uint32_t>>; // rows from the top

// dib_pixels covers 1 to 24 bits; 16- and 32-bit pixels are little-endian words here.
void Put(std::uint8_t* row, int x, int bitCount, std::uint32_t v)
{
    if (bitCount == 16)
        StoreU16LE(row + 2 * x, static_cast<std::uint16_t>(v));
    else if (bitCount == 32)
        StoreU32LE(row + 4 * x, v);
    else
        dib_pixels::WritePixel(row, x, bitCount, v);
}
std::uint32_t Get(const std::uint8_t* row, int x, int bitCount)
{
    if (bitCount == 16)
        return LoadU16LE(row + 2 * x);
    if (bitCount == 32)
        return LoadU32LE(row + 4 * x);
    return dib_pixels::ReadPixel(row, x, bitCount);
}

GlobalBlock DibOf(const Grid& grid, int bitCount)
{
    const auto height = static_cast<LONG>(grid.size());
    const auto width = static_cast<LONG>(grid.front().size());
    const DWORD colours = bitCount <= 8 ? 1u << bitCount : 0;
    const std::size_t stride = *DibRowStride(width, static_cast<WORD>(bitCount));
    GlobalBlock dib = GlobalBlock::Allocate(40 + 4 * colours + stride * static_cast<std::size_t>(height));
    BITMAPINFOHEADER header = MakeInfoHeader(width, height, static_cast<WORD>(bitCount), 0, colours);
    header.biXPelsPerMeter = 100;
    header.biYPelsPerMeter = 200;
    StoreInfoHeader(dib.bytes(), header);
    for (DWORD i = 0; i < colours; ++i)
        StoreDibColor(dib.bytes(), i, RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), 7, 0});
    for (LONG y = 0; y < height; ++y) {
        std::uint8_t* row = dib.data() + 40 + 4 * colours + stride * static_cast<std::size_t>(height - 1 - y);
        for (LONG x = 0; x < width; ++x)
            Put(row, x, bitCount, grid[y][x]);
    }
    return dib;
}

Grid GridOf(const GlobalBlock& dib)
{
    const auto layout = MeasureDib(dib.bytes());
    if (!layout)
        return {};
    Grid grid(layout->height, std::vector<std::uint32_t>(layout->width));
    for (std::size_t y = 0; y < layout->height; ++y) {
        const std::uint8_t* row = dib.data() + layout->pixelOffset + layout->stride * (layout->height - 1 - y);
        for (std::size_t x = 0; x < layout->width; ++x)
            grid[y][x] = Get(row, static_cast<int>(x), layout->header.biBitCount);
    }
    return grid;
}

// The stored picture
//   a b c
//   d e f
// as each orientation shows it upright.
constexpr std::uint32_t a = 1, b = 2, c = 3, d = 4, e = 5, f = 6;
const Grid kStored = {{a, b, c}, {d, e, f}};
const Grid kUpright[9] = {
    {},
    {{a, b, c}, {d, e, f}},   // 1 as stored
    {{c, b, a}, {f, e, d}},   // 2 mirrored left to right
    {{f, e, d}, {c, b, a}},   // 3 upside down
    {{d, e, f}, {a, b, c}},   // 4 mirrored top to bottom
    {{a, d}, {b, e}, {c, f}}, // 5 stored row 0 is the left side, column 0 the top
    {{d, a}, {e, b}, {f, c}}, // 6 row 0 is the right side, column 0 the top
    {{f, c}, {e, b}, {d, a}}, // 7 row 0 is the right side, column 0 the bottom
    {{c, f}, {b, e}, {a, d}}, // 8 row 0 is the left side, column 0 the bottom
};

TEST(DibOrientation, EachOrientationComesOutUpright)
{
    for (int bitCount : {8, 24, 32, 16}) {
        for (int o = 2; o <= 8; ++o) {
            const GlobalBlock upright = OrientDib(DibOf(kStored, bitCount).bytes(), o);
            ASSERT_TRUE(upright) << bitCount << " bits, orientation " << o;
            EXPECT_EQ(GridOf(upright), kUpright[o]) << bitCount << " bits, orientation " << o;
            const auto header = LoadInfoHeader(upright.bytes());
            EXPECT_EQ(header->biSizeImage, MeasureDib(upright.bytes())->imageSize);
            // The resolutions go with the sides.
            EXPECT_EQ(header->biXPelsPerMeter, o >= 5 ? 200 : 100) << o;
        }
    }
}

// At 1 and 4 bits several pixels share a byte: each lands on its own place, as at 8 bits.
TEST(DibOrientation, PixelsSmallerThanAByteKeepTheirNeighbours)
{
    for (int bitCount : {1, 4}) {
        Grid grid(5, std::vector<std::uint32_t>(11));
        for (std::size_t y = 0; y < grid.size(); ++y)
            for (std::size_t x = 0; x < grid[y].size(); ++x)
                grid[y][x] = static_cast<std::uint32_t>((x * 7 + y * 3 + x * y) % (1u << bitCount));
        for (int o = 2; o <= 8; ++o) {
            const Grid want = GridOf(OrientDib(DibOf(grid, 8).bytes(), o));
            const GlobalBlock upright = OrientDib(DibOf(grid, bitCount).bytes(), o);
            ASSERT_TRUE(upright);
            EXPECT_EQ(GridOf(upright), want) << bitCount << " bits, orientation " << o;
            // The colour table comes along.
            EXPECT_EQ(LoadDibColor(upright.bytes(), 1).rgbRed, 7);
        }
    }
}

TEST(DibOrientation, NothingToDoOrNothingThatCanBeTurned)
{
    const GlobalBlock dib = DibOf(kStored, 24);
    // 1, and the values damaged files hold, leave the picture as it is.
    for (int o : {1, 0, 9, -1, 255})
        EXPECT_FALSE(OrientDib(dib.bytes(), o)) << o;
    EXPECT_EQ(NormalOrientation(0), 1);
    EXPECT_EQ(NormalOrientation(9), 1);
    EXPECT_EQ(NormalOrientation(6), 6);
    EXPECT_TRUE(OrientationSwapsSides(5));
    EXPECT_FALSE(OrientationSwapsSides(4));
    EXPECT_FALSE(OrientationSwapsSides(9));
    // A DIB cut short, a compressed one and none at all.
    EXPECT_FALSE(OrientDib(dib.bytes().first(dib.size() - 1), 6));
    GlobalBlock rle = DibOf(kStored, 8);
    BITMAPINFOHEADER header = *LoadInfoHeader(rle.bytes());
    header.biCompression = BI_RLE8;
    StoreInfoHeader(rle.bytes(), header);
    EXPECT_FALSE(OrientDib(rle.bytes(), 3));
    EXPECT_FALSE(OrientDib({}, 3));
}

} // namespace
