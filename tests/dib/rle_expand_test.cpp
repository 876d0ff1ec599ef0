/*
 * Expands RLE4 and RLE8 DIBs and compares the resulting rows byte by byte. RleDib wraps a
 * hand-written code stream in a header and table, ExpandRleDib makes a new uncompressed block from
 * it, and Rows cuts out its pixel bytes. Damaged streams must still give a picture, with the
 * pixels they do not reach left at 0, whereas a header that does not fit the compression gives no
 * block at all.
 */
#include "dib/rle_expand.h"

#include <gtest/gtest.h>

#include "dib/packed_dib.h"
#include "dib_fixtures.h"

using namespace dibtest;

namespace {

// A compressed DIB of width × height with a table of colors entries (entry i = (i, i, i, 0)).
GlobalBlock RleDib(LONG width, LONG height, WORD bits, const Bytes& data, DWORD colors = 2)
{
    Bytes table;
    for (DWORD i = 0; i < colors; ++i)
        Append(table, {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0});
    // biSizeImage is set to the length of the stream, since it bounds what the expander reads.
    return Dib(Header(width, height, bits, colors, bits == 8 ? BI_RLE8 : BI_RLE4, DWORD(data.size())), table, data);
}

// The uncompressed rows of an expanded DIB.
Bytes Rows(const GlobalBlock& dib)
{
    // The header is used unchecked, so callers with doubtful input assert the block first. The
    // result keeps the row padding and starts with the bottom row.
    const auto header = *LoadInfoHeader(dib.bytes());
    const auto pixels = DibPixelData(dib.bytes());
    return Bytes(pixels.begin(), pixels.begin() + header.biSizeImage);
}

} // namespace

TEST(ExpandRle, Rle8PictureBecomesUncompressed)
{
    // Bottom row: run of 3 × 5; top row: absolute run 7, 8, 9 (padded), then end of picture.
    const Bytes data = {3, 5, 0, 0, 0, 3, 7, 8, 9, 0, 0, 1};
    const GlobalBlock source = RleDib(3, 2, 8, data, 20);
    // Kept to show at the end that expanding does not write into the source.
    const Bytes before = Block(source);
    GlobalBlock dib = ExpandRleDib(source);
    ASSERT_TRUE(dib);
    const auto h = *LoadInfoHeader(dib.bytes());
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biCompression, BI_RGB);
    EXPECT_EQ(h.biSizeImage, 8u);
    EXPECT_EQ(h.biClrUsed, 20u);
    EXPECT_EQ(h.biXPelsPerMeter, 2953);
    EXPECT_EQ(h.biClrImportant, 0u);
    // Room of a full table is kept at the end of the block.
    EXPECT_EQ(dib.size(), 40u + 4u * 256u + 8u);
    // The 20 table entries take 80 bytes and are carried over unchanged. The pixels follow them
    // directly, at offset 120, not after the room for 256 entries.
    EXPECT_EQ(Bytes(dib.data() + 40, dib.data() + 40 + 80), Bytes(source.data() + 40, source.data() + 120));
    EXPECT_EQ(Rows(dib), (Bytes{5, 5, 5, 0, 7, 8, 9, 0}));
    EXPECT_EQ(Block(source), before);
}

TEST(ExpandRle, RunsAndEscapesOfBothDepths)
{
    struct Case {
        const char* what;
        LONG width;
        LONG height;
        WORD bits;
        Bytes data;
        Bytes rows;
    };
    // A run at 4 bits alternates its two nibbles: 3 of 0x12 gives 1, 2, 1, stored as 0x12, 0x10.
    // In the odd start case A fills pixel 0, then B, C, B go to pixels 1 to 3, giving 0xAB, 0xCB.
    // The RLE8 delta moves 2 right and 1 up from column 1, so the 9 lands in column 3 of the
    // second row.
    const Case kCases[] = {
        {"RLE4 run of 3 then end of line", 4, 2, 4, {3, 0x12, 0, 0, 0, 1}, {0x12, 0x10, 0, 0, 0, 0, 0, 0}},
        // Absolute run of 5 takes three bytes and one padding byte; the run of 2 that
        // follows shows where reading went on.
        {"RLE4 absolute run of 5", 8, 1, 4, {0, 5, 0x12, 0x34, 0x50, 0xFF, 2, 0x66, 0, 1}, {0x12, 0x34, 0x56, 0x60}},
        {"RLE4 absolute run of 3", 8, 1, 4, {0, 3, 0x12, 0x30, 1, 0x70, 0, 1}, {0x12, 0x37, 0, 0}},
        {"RLE8 absolute run of 3 padded", 5, 1, 8, {0, 3, 1, 2, 3, 0xFF, 1, 4, 0, 1}, {1, 2, 3, 4, 0, 0, 0, 0}},
        {"RLE8 absolute run of 4 not padded", 5, 1, 8, {0, 4, 1, 2, 3, 4, 1, 9, 0, 1}, {1, 2, 3, 4, 9, 0, 0, 0}},
        {"RLE8 delta leaves zeros", 4, 2, 8, {1, 7, 0, 2, 2, 1, 1, 9, 0, 1}, {7, 0, 0, 0, 0, 0, 0, 9}},
        {"RLE4 delta leaves zeros", 4, 2, 4, {1, 0x70, 0, 2, 2, 1, 1, 0x90, 0, 1}, {0x70, 0, 0, 0, 0x00, 0x09, 0, 0}},
        {"RLE4 odd start keeps the high nibble", 4, 1, 4, {1, 0xA0, 3, 0xBC, 0, 1}, {0xAB, 0xCB, 0, 0}},
    };
    for (const auto& c : kCases) {
        GlobalBlock dib = ExpandRleDib(RleDib(c.width, c.height, c.bits, c.data));
        // Stops here on a refusal, because Rows would dereference a missing header.
        ASSERT_TRUE(dib) << c.what;
        EXPECT_EQ(Rows(dib), c.rows) << c.what;
    }
}

TEST(ExpandRle, DamagedDataStaysInsideThePicture)
{
    struct Case {
        const char* what;
        LONG width;
        LONG height;
        WORD bits;
        Bytes data;
        Bytes rows;
    };
    // Pixels past the row end are dropped and do not wrap: after a run of 200 in a row of 3, the
    // following 6 is lost as well. An end of line returns to column 0 of the next row, so in the
    // case of the delta beyond the row the 6 is lost but the 7 lands at the start of row 1. A
    // stream that breaks off keeps what was written before: an absolute run of 5 with two bytes
    // left yields those two.
    const Case kCases[] = {
        {"RLE8 run past the row end", 3, 2, 8, {200, 4, 1, 6}, {4, 4, 4, 0, 0, 0, 0, 0}},
        {"RLE4 run past the row end", 3, 2, 4, {255, 0x12, 0, 0, 1, 0x30}, {0x12, 0x10, 0, 0, 0x30, 0, 0, 0}},
        {"RLE8 absolute run past the row end", 2, 1, 8, {0, 4, 1, 2, 3, 4}, {1, 2, 0, 0}},
        {"RLE4 absolute run past the row end", 3, 1, 4, {0, 6, 0x12, 0x34, 0x56, 0}, {0x12, 0x30, 0, 0}},
        {"row ends beyond the picture", 1, 2, 8, {1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0, 1, 4}, {1, 0, 0, 0, 2, 0, 0, 0}},
        {"delta beyond the picture", 2, 2, 8, {1, 5, 0, 2, 255, 255, 1, 6}, {5, 0, 0, 0, 0, 0, 0, 0}},
        {"delta beyond the row", 2, 2, 8, {0, 2, 255, 0, 1, 6, 0, 0, 1, 7}, {0, 0, 0, 0, 7, 0, 0, 0}},
        {"no end mark", 2, 2, 8, {2, 3}, {3, 3, 0, 0, 0, 0, 0, 0}},
        {"ends after a count", 2, 1, 8, {2, 3, 1}, {3, 3, 0, 0}},
        {"ends inside an escape", 2, 1, 8, {1, 3, 0}, {3, 0, 0, 0}},
        {"ends inside a delta", 2, 2, 8, {1, 3, 0, 2, 1}, {3, 0, 0, 0, 0, 0, 0, 0}},
        {"RLE8 ends inside an absolute run", 4, 1, 8, {0, 5, 1, 2}, {1, 2, 0, 0}},
        {"RLE4 ends inside an absolute run", 8, 1, 4, {0, 7, 0x12, 0x34}, {0x12, 0x34, 0, 0}},
        {"no data at all", 2, 1, 8, {}, {0, 0, 0, 0}},
    };
    for (const auto& c : kCases) {
        GlobalBlock dib = ExpandRleDib(RleDib(c.width, c.height, c.bits, c.data));
        ASSERT_TRUE(dib) << c.what;
        EXPECT_EQ(Rows(dib), c.rows) << c.what;
    }
}

TEST(ExpandRle, DataIsBoundedByTheImageSizeAndTheBlock)
{
    // biSizeImage says 2 bytes: the run behind them is not read.
    GlobalBlock shortSize = Dib(Header(2, 1, 8, 2, BI_RLE8, 2), Bytes(8, 0), {1, 4, 1, 5});
    EXPECT_EQ(Rows(ExpandRleDib(shortSize)), (Bytes{4, 0, 0, 0}));
    // biSizeImage says more than the block holds: the block's end is the data's end.
    GlobalBlock longSize = Dib(Header(2, 1, 8, 2, BI_RLE8, 1000), Bytes(8, 0), {1, 4, 1, 5});
    // Only 4 of the claimed 1000 bytes exist, and both runs in them are expanded.
    EXPECT_EQ(Rows(ExpandRleDib(longSize)), (Bytes{4, 5, 0, 0}));
}

TEST(ExpandRle, RefusesWhatItCannotExpand)
{
    BITMAPINFOHEADER core = Header(2, 1, 8, 2, BI_RLE8, 2);
    core.biSize = 12;
    // The depth must match the compression: 8 bits for RLE8, 4 bits for RLE4. The 17 colours do
    // lie inside their block, 68 bytes, so that case is refused for exceeding the 16 a 4-bit pixel
    // can address. The 200 entries would need 800 bytes where only 10 follow the header.
    NamedDib cases[] = {
        {"empty", GlobalBlock{}},
        {"uncompressed", Dib(Header(2, 1, 8, 2), Bytes(8, 0), {1, 2, 0, 0})},
        {"header not 40 bytes", Dib(core, Bytes(8, 0), {1, 4})},
        {"24 bits", Dib(Header(2, 1, 24, 0, BI_RLE8, 2), {}, {1, 4})},
        {"1 bit", Dib(Header(2, 1, 1, 2, BI_RLE4, 2), Bytes(8, 0), {1, 4})},
        {"RLE4 at 8 bits", Dib(Header(2, 1, 8, 2, BI_RLE4, 2), Bytes(8, 0), {1, 4})},
        {"RLE8 at 4 bits", Dib(Header(2, 1, 4, 2, BI_RLE8, 2), Bytes(8, 0), {1, 4})},
        {"unknown compression at 8 bits", Dib(Header(2, 1, 8, 2, 7, 2), Bytes(8, 0), {1, 4})},
        {"more colours than the depth", Dib(Header(2, 1, 4, 17, BI_RLE4, 2), Bytes(68, 0), {1, 4})},
        {"table outside the block", Dib(Header(2, 1, 8, 200, BI_RLE8, 2), Bytes(8, 0), {1, 4})},
        {"width 0", Dib(Header(0, 1, 8, 2, BI_RLE8, 2), Bytes(8, 0), {1, 4})},
        {"negative height", Dib(Header(2, -1, 8, 2, BI_RLE8, 2), Bytes(8, 0), {1, 4})},
        {"above the size limit", Dib(Header(0x10000, 0x10000, 8, 2, BI_RLE8, 2), Bytes(8, 0), {1, 4})},
        {"too short for a header", GlobalBlock::Allocate(39)},
    };
    for (auto& c : cases)
        EXPECT_FALSE(ExpandRleDib(c.dib)) << c.what;
}
