/*
 * Checks the arithmetic that locates the parts of a packed DIB: the colour count gives the pixel
 * offset, and the row stride gives the image size. MeasureDib brings these together and refuses a
 * block that cannot hold its rows. Copying is tested on the same kind of small block from the
 * fixtures.
 */
#include "dib/packed_dib.h"

#include <gtest/gtest.h>

#include "dib_fixtures.h"

using namespace dibtest;

TEST(PackedDib, ColorCountFromClrUsedOrDepth)
{
    struct Case {
        WORD bitCount;
        DWORD clrUsed;
        DWORD expected;
    };
    // A biClrUsed other than 0 wins at 8 and 24 bits alike; with 0 the depth decides, 2 to the
    // power of the bit count up to 8 bits and no table at 24.
    constexpr Case kCases[] = {{8, 17, 17}, {1, 0, 2}, {4, 0, 16}, {8, 0, 256}, {24, 0, 0}, {24, 5, 5}};
    for (auto [bitCount, clrUsed, expected] : kCases) {
        const Bytes header = InfoHeader(Header(4, 4, bitCount, clrUsed));
        EXPECT_EQ(DibColorCount(header), expected) << bitCount << " bits, biClrUsed " << clrUsed;
    }
    const Bytes shortHeader(39, 0);
    EXPECT_EQ(DibColorCount(shortHeader), 0u);
}

TEST(PackedDib, PixelDataFollowsTheColorTable)
{
    GlobalBlock dib = Dib(Header(1, 1, 8, 2), Bytes(8, 0xEE), {7, 0, 0, 0});
    // 40 header bytes and two entries of 4 bytes.
    EXPECT_EQ(DibPixelOffset(dib.bytes()), 48u);
    const auto pixels = DibPixelData(std::as_const(dib).bytes());
    ASSERT_EQ(pixels.size(), 4u);
    EXPECT_EQ(pixels[0], 7);

    const Bytes shortHeader(20, 0);
    EXPECT_EQ(DibPixelOffset(shortHeader), std::nullopt);
    EXPECT_EQ(DibPixelData(std::span<const std::uint8_t>(shortHeader)).data(), nullptr);
    // biClrUsed says 300 entries, the block holds none of them.
    GlobalBlock damaged = Dib(Header(1, 1, 8, 300), {}, {});
    EXPECT_EQ(DibPixelData(std::as_const(damaged).bytes()).data(), nullptr);
}

TEST(PackedDib, StrideAndImageSize)
{
    struct Case {
        LONG width;
        LONG height;
        WORD bitCount;
        std::optional<DWORD> stride;
        std::optional<DWORD> image;
    };
    // Rows are padded to 4 bytes: 9 pixels at 4 bits fill 5 bytes and take 8, so three rows need
    // 24. The stride does not depend on the height, so a height of 0 or below leaves it valid and
    // only the image size is empty.
    const Case kCases[] = {
        {3, 2, 8, 4, 8},
        {9, 1, 1, 4, 4},
        {9, 3, 4, 8, 24},
        {1, 1, 24, 4, 4},
        {5, 2, 24, 16, 32},
        {0, 1, 8, std::nullopt, std::nullopt},
        {-3, 1, 8, std::nullopt, std::nullopt},
        {3, 0, 8, 4, std::nullopt},
        {3, -2, 8, 4, std::nullopt},
        {0x7FFFFFFF, 1, 24, std::nullopt, std::nullopt}, // stride beyond 32 bits
        {0x10000, 0x10000, 8, 0x10000, std::nullopt},    // product beyond 32 bits
        {0x8000, 0x8001, 8, 0x8000, std::nullopt},       // just above 1 GiB
        {0x8000, 0x8000, 8, 0x8000, 0x40000000},         // exactly 1 GiB
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(DibRowStride(c.width, c.bitCount), c.stride) << c.width << "x" << c.height << "x" << c.bitCount;
        EXPECT_EQ(DibImageSize(c.width, c.height, c.bitCount), c.image)
            << c.width << "x" << c.height << "x" << c.bitCount;
    }
}

TEST(PackedDib, BitCountAndCopy)
{
    EXPECT_EQ(DibBitCount(GlobalBlock{}), 0);
    EXPECT_FALSE(CopyDib(GlobalBlock{}));

    GlobalBlock dib = Dib(Header(3, 2, 8, 1), {1, 2, 3, 0}, {9, 8, 7, 0, 6, 5, 4, 0});
    EXPECT_EQ(DibBitCount(dib), 8);
    GlobalBlock copy = CopyDib(dib);
    ASSERT_EQ(copy.size(), dib.size());
    EXPECT_EQ(Block(copy), Block(dib));
    EXPECT_NE(copy.data(), dib.data());
    // Byte 44 is the first pixel, after the header and one table entry; writing it in the copy
    // must leave the 9 in the source.
    copy.data()[44] = 0x55;
    EXPECT_EQ(dib.data()[44], 9);
}

TEST(PackedDib, MeasureRefusesRowsOutsideTheBlock)
{
    const BITMAPINFOHEADER h = Header(3, 2, 8, 1);
    GlobalBlock whole = Dib(h, {0, 0, 0, 0}, Bytes(8, 0));
    const auto layout = MeasureDib(whole.bytes());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->pixelOffset, 44u);
    EXPECT_EQ(layout->stride, 4u);
    EXPECT_EQ(layout->imageSize, 8u);

    // The padding of the last row counts too: 7 bytes hold all six pixels, yet two rows of stride
    // 4 need 8.
    EXPECT_FALSE(MeasureDib(Dib(h, {0, 0, 0, 0}, Bytes(7, 0)).bytes())); // one byte short
    EXPECT_FALSE(MeasureDib(Dib(Header(3, 2, 8, 1, BI_RLE8), {0, 0, 0, 0}, Bytes(8, 0)).bytes()));
    EXPECT_FALSE(MeasureDib(Dib(Header(0, 2, 8, 1), {0, 0, 0, 0}, Bytes(8, 0)).bytes()));
    BITMAPINFOHEADER core = h;
    core.biSize = 12;
    EXPECT_FALSE(MeasureDib(Dib(core, {0, 0, 0, 0}, Bytes(8, 0)).bytes()));
}
