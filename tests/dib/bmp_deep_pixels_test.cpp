// BMP files with the longer info headers, and 16- and 32-bit pixels read as 24 bits.
#include <gtest/gtest.h>

#include "dib/bmp_bitfields.h"
#include "dib/bmp_file.h"
#include "dib_fixtures.h"
#include "platform/kernel/dib_stride.h"

using namespace dibtest;

namespace {

BITMAPINFOHEADER HeaderOf(const GlobalBlock& dib) { return *LoadInfoHeader(dib.bytes()); }

// A BMP file with an info header of headerSize bytes (40, 52, 56, 108 or 124): the 40-byte
// fields of h, then the masks (at 52 bytes and more), the rest of the header zero, then
// `extra` (masks behind a 40-byte header), the table and the pixels.
Bytes LongHeaderFile(DWORD headerSize, BITMAPINFOHEADER h, const BmpChannelMasks& masks, const Bytes& extra,
                     const Bytes& table, const Bytes& pixels, std::uint32_t offBits = 0)
{
    h.biSize = headerSize;
    Bytes file = FileHeader(offBits);
    Append(file, InfoHeader(h));
    Bytes rest(headerSize - 40, 0);
    const DWORD fields[] = {masks.red, masks.green, masks.blue, masks.alpha};
    for (std::size_t i = 0; i < 4 && 4 * i + 4 <= rest.size(); ++i)
        StoreU32LE(rest.data() + 4 * i, fields[i]);
    Append(file, rest);
    Append(file, extra);
    Append(file, table);
    Append(file, pixels);
    return file;
}

Bytes Words(std::initializer_list<std::uint32_t> values, int bytesEach)
{
    Bytes out;
    for (std::uint32_t v : values)
        bytesEach == 2 ? AppendU16(out, static_cast<std::uint16_t>(v)) : AppendU32(out, v);
    return out;
}

const Bytes kTable2 = {0x10, 0x20, 0x30, 0x00, 0x40, 0x50, 0x60, 0x00};
const Bytes kPixels3x2 = {1, 0, 1, 0, 0, 1, 0, 0};

} // namespace

TEST(ReadBmpDeep, LongerHeadersReadAsTheFortyByteOne)
{
    const GlobalBlock reference = ReadBmpFromBytes(BmpFile(Header(3, 2, 8, 2), kTable2, kPixels3x2));
    ASSERT_TRUE(reference);
    const Bytes rgbPixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0};
    const GlobalBlock rgbReference = ReadBmpFromBytes(BmpFile(Header(3, 2, 24), {}, rgbPixels));
    for (DWORD size : {52u, 56u, 108u, 124u}) {
        GlobalBlock dib = ReadBmpFromBytes(LongHeaderFile(size, Header(3, 2, 8, 2), {}, {}, kTable2, kPixels3x2));
        ASSERT_TRUE(dib) << size;
        EXPECT_EQ(Block(dib), Block(reference)) << size;
        GlobalBlock rgb = ReadBmpFromBytes(LongHeaderFile(size, Header(3, 2, 24), {}, {}, {}, rgbPixels));
        ASSERT_TRUE(rgb) << size;
        EXPECT_EQ(Block(rgb), Block(rgbReference)) << size;
    }
}

TEST(ReadBmpDeep, SixteenAndThirtyTwoBitPixelsBecomeTwentyFourBits)
{
    struct Case {
        const char* what;
        DWORD headerSize;
        WORD bits;
        DWORD compression;
        BmpChannelMasks masks; // in the header (52 bytes and more) or behind it
        Bytes pixels;          // one row of two pixels
        Bytes expected;        // blue, green, red of both pixels
    };
    const BmpChannelMasks k565{0xF800, 0x07E0, 0x001F, 0};
    const BmpChannelMasks k8888{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    const Case kCases[] = {
        // 5-5-5: red 31, green 1, blue 16 → 255, 8, 132 (the bits repeated into the low bits).
        {"555 BI_RGB", 40, 16, BI_RGB, {}, Words({0x7C00 | 0x0020 | 0x0010, 0x0000}, 2), {132, 8, 255, 0, 0, 0}},
        // 5-6-5: red 1, green 63, blue 31; green 33 → 134.
        {"565 behind a 40-byte header",
         40,
         16,
         BI_BITFIELDS,
         k565,
         Words({0x0800 | 0x07E0 | 0x1F, 33 << 5}, 2),
         {255, 255, 8, 0, 134, 0}},
        {"565 in a 56-byte header",
         56,
         16,
         BI_BITFIELDS,
         k565,
         Words({0x0800 | 0x07E0 | 0x1F, 33 << 5}, 2),
         {255, 255, 8, 0, 134, 0}},
        {"32 bits BI_RGB ignores the fourth byte",
         40,
         32,
         BI_RGB,
         {},
         Words({0x00123456, 0x80FFFFFF}, 4),
         {0x56, 0x34, 0x12, 255, 255, 255}},
        // Alpha 0x80 over white: 0 × 128 + 255 × 127 → 127; full alpha keeps the colour.
        {"32 bits with alpha in a 124-byte header",
         124,
         32,
         BI_BITFIELDS,
         k8888,
         Words({0x80000000, 0xFF102030}, 4),
         {127, 127, 127, 0x30, 0x20, 0x10}},
        {"32 bits with alpha in a 108-byte header",
         108,
         32,
         BI_BITFIELDS,
         k8888,
         Words({0x00FFFFFF, 0xFF102030}, 4),
         {255, 255, 255, 0x30, 0x20, 0x10}},
        {"alpha bit fields behind a 40-byte header",
         40,
         32,
         BI_ALPHABITFIELDS,
         k8888,
         Words({0x00000000, 0xFF0000FF}, 4),
         {255, 255, 255, 0xFF, 0, 0}},
        // Masks in another order, blue in the top byte.
        {"32 bits, blue high",
         40,
         32,
         BI_BITFIELDS,
         {0x0000FF00, 0x00FF0000, 0xFF000000, 0},
         Words({0x11223344, 0}, 4),
         {0x11, 0x22, 0x33, 0, 0, 0}},
    };
    for (const auto& c : kCases) {
        Bytes extra;
        if (c.headerSize == 40 && c.compression != BI_RGB) {
            extra = Words({c.masks.red, c.masks.green, c.masks.blue}, 4);
            if (c.compression == BI_ALPHABITFIELDS)
                AppendU32(extra, c.masks.alpha);
        }
        Bytes pixels = c.pixels;
        pixels.resize(DibStride(2, c.bits), 0);
        GlobalBlock dib = ReadBmpFromBytes(
            LongHeaderFile(c.headerSize, Header(2, 1, c.bits, 0, c.compression), c.masks, extra, {}, pixels));
        ASSERT_TRUE(dib) << c.what;
        const auto h = HeaderOf(dib);
        EXPECT_EQ(h.biSize, 40u) << c.what;
        EXPECT_EQ(h.biBitCount, 24) << c.what;
        EXPECT_EQ(h.biCompression, BI_RGB) << c.what;
        EXPECT_EQ(h.biClrUsed, 0u) << c.what;
        EXPECT_EQ(h.biSizeImage, 8u) << c.what;
        ASSERT_EQ(dib.size(), 48u) << c.what;
        EXPECT_EQ(Bytes(dib.data() + 40, dib.data() + 46), c.expected) << c.what;
    }
}

TEST(ReadBmpDeep, TopDownShortAndPlacedPixels)
{
    // 1 × 3 at 32 bits, top-down: the first row of the file (blue) is the top row.
    const Bytes rows = Words({0x000000FF, 0x0000FF00, 0x00FF0000}, 4);
    GlobalBlock dib = ReadBmpFromBytes(BmpFile(Header(1, -3, 32), {}, rows));
    ASSERT_TRUE(dib);
    EXPECT_EQ(HeaderOf(dib).biHeight, 3);
    // Bottom row first: red, green, blue.
    EXPECT_EQ(Bytes(dib.data() + 40, dib.data() + 52), (Bytes{0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0}));

    // A file that ends after the bottom row leaves the missing rows black.
    Bytes cut = BmpFile(Header(1, 3, 32), {}, rows);
    cut.resize(cut.size() - 8);
    dib = ReadBmpFromBytes(cut);
    ASSERT_TRUE(dib);
    EXPECT_EQ(Bytes(dib.data() + 40, dib.data() + 52), (Bytes{255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // bfOffBits places the pixels, also behind a 124-byte header.
    dib = ReadBmpFromBytes(BmpFile(Header(1, 1, 16), Bytes(6, 0xEE), Words({0x001F, 0}, 2), 54 + 6));
    ASSERT_TRUE(dib);
    EXPECT_EQ(Bytes(dib.data() + 40, dib.data() + 43), (Bytes{255, 0, 0}));
    dib = ReadBmpFromBytes(
        LongHeaderFile(124, Header(1, 1, 16), {}, {}, Bytes(10, 0xEE), Words({0x03E0, 0}, 2), 14 + 124 + 10));
    ASSERT_TRUE(dib);
    EXPECT_EQ(Bytes(dib.data() + 40, dib.data() + 43), (Bytes{0, 255, 0}));
}
