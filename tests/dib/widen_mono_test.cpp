/*
 * Converts small packed DIBs with WidenMonoDib and checks the 4-bit copy byte for byte, then
 * checks that a block which is no plain 1-bit DIB gives an empty result.
 */
#include "dib/widen_mono.h"

#include <gtest/gtest.h>

#include "dib/packed_dib.h"
#include "dib_fixtures.h"

using namespace dibtest;

TEST(WidenMono, EachBitBecomesOneNibble)
{
    // Width 9, two rows: bytes 0xA0 0x80 and 0xFF 0x00, each row padded to 4 bytes.
    BITMAPINFOHEADER h = Header(9, 2, 1, 2);
    h.biXPelsPerMeter = 1000;
    h.biYPelsPerMeter = 2000;
    const Bytes table = {1, 2, 3, 0, 4, 5, 6, 0};
    const GlobalBlock source = Dib(h, table, {0xA0, 0x80, 0xEE, 0xEE, 0xFF, 0x00, 0xEE, 0xEE});
    const Bytes before = Block(source);

    GlobalBlock dib = WidenMonoDib(source);
    ASSERT_TRUE(dib);
    const auto w = *LoadInfoHeader(dib.bytes());
    EXPECT_EQ(w.biSize, 40u);
    EXPECT_EQ(w.biWidth, 9);
    EXPECT_EQ(w.biHeight, 2);
    EXPECT_EQ(w.biPlanes, 1);
    EXPECT_EQ(w.biBitCount, 4);
    EXPECT_EQ(w.biCompression, BI_RGB);
    EXPECT_EQ(w.biSizeImage, 16u);
    EXPECT_EQ(w.biXPelsPerMeter, 1000);
    EXPECT_EQ(w.biYPelsPerMeter, 2000);
    EXPECT_EQ(w.biClrUsed, 16u);
    EXPECT_EQ(w.biClrImportant, 2u);
    // The pixels start at 40 header bytes + 16 colours of 4 bytes = 104. A row of 9 nibbles is 36
    // bits, padded to 8 bytes, so two rows take 16.
    ASSERT_EQ(dib.size(), 104u + 16u);
    Bytes wideTable = table;
    wideTable.resize(64, 0);
    EXPECT_EQ(Bytes(dib.data() + 40, dib.data() + 104), wideTable);
    // 0xA0 is 1010 0000 and gives 10 10 00 00; the top bit of 0x80 gives the ninth pixel, 0x10.
    // The 0xEE padding of the source must not show up.
    EXPECT_EQ(Bytes(dib.data() + 104, dib.data() + 120),
              (Bytes{0x10, 0x10, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x11, 0x11, 0x11, 0x11, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Block(source), before);
}

TEST(WidenMono, RefusesWhatIsNotAOneBitDib)
{
    BITMAPINFOHEADER core = Header(8, 1, 1, 2);
    core.biSize = 12;
    // Each case spoils one property; two rows, for example, need 8 bytes of pixels where the block
    // has 4.
    NamedDib cases[] = {
        {"empty", GlobalBlock{}},
        {"4 bits", Dib(Header(8, 1, 4, 2), Bytes(8, 0), Bytes(4, 0))},
        {"header not 40 bytes", Dib(core, Bytes(8, 0), Bytes(4, 0))},
        {"compressed", Dib(Header(8, 1, 1, 2, BI_RLE4), Bytes(8, 0), Bytes(4, 0))},
        {"rows outside the block", Dib(Header(8, 2, 1, 2), Bytes(8, 0), Bytes(4, 0))},
        {"17 colours", Dib(Header(8, 1, 1, 17), Bytes(68, 0), Bytes(4, 0))},
    };
    for (auto& c : cases)
        EXPECT_FALSE(WidenMonoDib(c.dib)) << c.what;
}
