/*
 * Builds small BMP files in memory, reads them and compares the resulting packed DIB byte by byte:
 * a 40-byte header, the colour table, then the rows bottom first. Many cases vary one 3 × 2
 * picture at 8 bits with two colours, so that its table lies at offset 40 of the DIB and its rows
 * at offset 48. Headers and pixel offsets that cannot be followed must give an empty block. Files
 * that merely end early, after a full info header, must give a DIB with zeros for what is missing.
 * Only the last test goes through real files.
 */
#include "dib/bmp_file.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include "dib/packed_dib.h"
#include "dib_fixtures.h"
#include "platform/kernel/file_io.h"

using namespace dibtest;

namespace {

// The block must hold a whole info header, which is why the tests assert the DIB before they call
// this.
BITMAPINFOHEADER HeaderOf(const GlobalBlock& dib) { return *LoadInfoHeader(dib.bytes()); }

// A 3 × 2 picture at 8 bits with a two-entry table, rows padded to 4 bytes.
const Bytes kTable2 = {0x10, 0x20, 0x30, 0x00, 0x40, 0x50, 0x60, 0x00};
// The bottom row 1 0 1 comes first, then 0 1 0; every fourth byte is padding.
const Bytes kPixels3x2 = {1, 0, 1, 0, 0, 1, 0, 0};

} // namespace

TEST(ReadBmp, RefusesWhatIsNotABmpFile)
{
    // The unchanged file has to be accepted first, so that each refusal below comes from its one
    // change.
    Bytes valid = BmpFile(Header(3, 2, 8, 2), kTable2, kPixels3x2);
    ASSERT_TRUE(ReadBmpFromBytes(valid));

    Bytes wrongSignature = valid;
    wrongSignature[1] = 'A';
    Bytes littleSwapped = valid;
    std::swap(littleSwapped[0], littleSwapped[1]); // "MB"
    // One byte less than the 14-byte file header and the 40-byte info header together.
    const Bytes tooShort(valid.begin(), valid.begin() + 53);
    const Bytes onlyFileHeader(valid.begin(), valid.begin() + 14);
    for (const Bytes& bytes : {wrongSignature, littleSwapped, tooShort, onlyFileHeader, Bytes{}})
        EXPECT_FALSE(ReadBmpFromBytes(bytes)) << bytes.size() << " bytes";
}

TEST(ReadBmp, CoreHeaderIsWidenedWithItsTripleTable)
{
    // 12-byte header, 2 × 1 at 1 bit, triples (blue, green, red), one row.
    Bytes file = FileHeader(0);
    // The core header is a 32-bit size followed by width, height, planes and bit count at 16 bits
    // each.
    AppendU32(file, 12);
    AppendU16(file, 2);
    AppendU16(file, 1);
    AppendU16(file, 1);
    AppendU16(file, 1);
    Append(file, {0x01, 0x02, 0x03, 0xF1, 0xF2, 0xF3});
    Append(file, {0x80, 0x00, 0x00, 0x00});
    // Brings the 36 bytes so far to 56. The size check below shows that this filler does not reach
    // the DIB.
    Append(file, Bytes(20, 0xCC)); // so that the file holds 54 bytes and more

    GlobalBlock dib = ReadBmpFromBytes(file);
    ASSERT_TRUE(dib);
    const auto h = HeaderOf(dib);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 2);
    EXPECT_EQ(h.biHeight, 1);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 1);
    EXPECT_EQ(h.biCompression, BI_RGB);
    // The core header stores no image size, resolution or colour count, so the reader supplies
    // them: one row of 4 bytes, and two colours for 1 bit.
    EXPECT_EQ(h.biSizeImage, 4u);
    EXPECT_EQ(h.biXPelsPerMeter, 2953);
    EXPECT_EQ(h.biYPelsPerMeter, 2953);
    EXPECT_EQ(h.biClrUsed, 2u);
    EXPECT_EQ(h.biClrImportant, 0u);
    // The table grows from 6 to 8 bytes, since each triple gains a zero fourth byte.
    ASSERT_EQ(dib.size(), 40u + 8u + 4u);
    const Bytes table(dib.data() + 40, dib.data() + 48);
    EXPECT_EQ(table, (Bytes{0x01, 0x02, 0x03, 0x00, 0xF1, 0xF2, 0xF3, 0x00}));
    // The pixel data follows the 6 bytes of triples directly.
    EXPECT_EQ(dib.data()[48], 0x80);
}

TEST(ReadBmp, SizeImageOfUncompressedFilesIsComputed)
{
    // Three pixels pad to a row of 4 bytes, and two rows make 8, whether the file says nothing,
    // something wrong or the right size.
    for (DWORD stored : {0u, 100u, 8u}) {
        GlobalBlock dib = ReadBmpFromBytes(BmpFile(Header(3, 2, 8, 2, BI_RGB, stored), kTable2, kPixels3x2));
        ASSERT_TRUE(dib) << stored;
        EXPECT_EQ(HeaderOf(dib).biSizeImage, 8u) << stored;
        EXPECT_EQ(dib.size(), 40u + 8u + 8u) << stored;
        EXPECT_EQ(Bytes(dib.data() + 48, dib.data() + 56), kPixels3x2);
    }
    // A compressed file keeps its stored size; 0 becomes the uncompressed size.
    const Bytes rle = {0x03, 0x01, 0x00, 0x00, 0x00, 0x01};
    // Run-length data has no size that follows from the picture's sides, so the stored 6 has to be
    // kept for the data to be found whole.
    GlobalBlock kept = ReadBmpFromBytes(BmpFile(Header(3, 2, 8, 2, BI_RLE8, 6), kTable2, rle));
    ASSERT_TRUE(kept);
    EXPECT_EQ(HeaderOf(kept).biSizeImage, 6u);
    EXPECT_EQ(Bytes(kept.data() + 48, kept.data() + 54), rle);
    GlobalBlock computed = ReadBmpFromBytes(BmpFile(Header(3, 2, 8, 2, BI_RLE8, 0), kTable2, rle));
    ASSERT_TRUE(computed);
    EXPECT_EQ(HeaderOf(computed).biSizeImage, 8u);
}

TEST(ReadBmp, ColorTableSizeFollowsTheDepth)
{
    // A colour count of 0 at 8 bits means the full 256 entries, so the rows start at 40 + 1024 =
    // 1064.
    GlobalBlock eight = ReadBmpFromBytes(BmpFile(Header(3, 2, 8, 0), Bytes(1024, 0x11), kPixels3x2));
    ASSERT_TRUE(eight);
    EXPECT_EQ(HeaderOf(eight).biClrUsed, 256u);
    EXPECT_EQ(eight.size(), 40u + 1024u + 8u);
    EXPECT_EQ(Bytes(eight.data() + 1064, eight.data() + 1072), kPixels3x2);

    // At 24 bits there is no table: the rows follow the header, two pixels of 3 bytes padded to 8.
    const Bytes pixels24 = {1, 2, 3, 4, 5, 6, 0, 0};
    GlobalBlock deep = ReadBmpFromBytes(BmpFile(Header(2, 1, 24, 0), {}, pixels24));
    ASSERT_TRUE(deep);
    EXPECT_EQ(HeaderOf(deep).biClrUsed, 0u);
    EXPECT_EQ(deep.size(), 40u + 8u);
    EXPECT_EQ(Bytes(deep.data() + 40, deep.data() + 48), pixels24);
}

TEST(ReadBmp, ShortFileLeavesMissingRowsZero)
{
    // Only 5 of the 8 pixel bytes are there; the second row keeps its first byte and ends in
    // zeros.
    Bytes file = BmpFile(Header(3, 2, 8, 2), kTable2, {5, 6, 7, 0, 9});
    GlobalBlock dib = ReadBmpFromBytes(file);
    ASSERT_TRUE(dib);
    EXPECT_EQ(Bytes(dib.data() + 48, dib.data() + 56), (Bytes{5, 6, 7, 0, 9, 0, 0, 0}));

    // A file that ends inside its colour table: the rest of the table and all rows are 0.
    file.resize(14 + 40 + 4 + 2);
    // The 54 bytes are the two headers, below which the file would be refused outright. The 60
    // bytes kept here hold one whole table entry and half of the second.
    file.resize(std::max<std::size_t>(file.size(), 54));
    GlobalBlock cut = ReadBmpFromBytes(file);
    ASSERT_TRUE(cut);
    EXPECT_EQ(Bytes(cut.data() + 40, cut.data() + 56),
              (Bytes{0x10, 0x20, 0x30, 0, 0x40, 0x50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ReadBmp, PixelOffsetZeroMeansBehindTheTableOtherwiseItIsFollowed)
{
    GlobalBlock direct = ReadBmpFromBytes(BmpFile(Header(3, 2, 8, 2), kTable2, kPixels3x2, 0));
    ASSERT_TRUE(direct);
    EXPECT_EQ(Bytes(direct.data() + 48, direct.data() + 56), kPixels3x2);

    // Pixel data 6 bytes behind the table, after a gap of junk.
    Bytes gap = {0xDE, 0xAD, 0xBE, 0xEF, 0xDE, 0xAD};
    Append(gap, kPixels3x2);
    GlobalBlock moved = ReadBmpFromBytes(BmpFile(Header(3, 2, 8, 2), kTable2, gap, 14 + 40 + 8 + 6));
    ASSERT_TRUE(moved);
    EXPECT_EQ(Bytes(moved.data() + 48, moved.data() + 56), kPixels3x2);

    // An offset at the very end of the file gives zero rows, one beyond it gives nothing.
    const Bytes file = BmpFile(Header(3, 2, 8, 2), kTable2, kPixels3x2);
    // The file is 14 + 40 + 8 + 8 = 70 bytes long, so offset 70 is still accepted and 71 is not.
    GlobalBlock atEnd = ReadBmpFromBytes(BmpFile(Header(3, 2, 8, 2), kTable2, kPixels3x2, std::uint32_t(file.size())));
    ASSERT_TRUE(atEnd);
    EXPECT_EQ(Bytes(atEnd.data() + 48, atEnd.data() + 56), Bytes(8, 0));
    EXPECT_FALSE(ReadBmpFromBytes(BmpFile(Header(3, 2, 8, 2), kTable2, kPixels3x2, std::uint32_t(file.size() + 1))));
}

TEST(ReadBmp, TopDownFileBecomesBottomUp)
{
    // Whole rows change places, while the pixels and the padding inside a row keep their order.
    const Bytes topDown = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
    GlobalBlock dib = ReadBmpFromBytes(BmpFile(Header(3, -3, 8, 2), kTable2, topDown));
    ASSERT_TRUE(dib);
    EXPECT_EQ(HeaderOf(dib).biHeight, 3);
    EXPECT_EQ(Bytes(dib.data() + 48, dib.data() + 60), (Bytes{7, 8, 9, 0, 4, 5, 6, 0, 1, 2, 3, 0}));
}

TEST(ReadBmp, AbsurdHeadersGiveNothing)
{
    struct Case {
        const char* what;
        BITMAPINFOHEADER header;
    };
    BITMAPINFOHEADER odd = Header(3, 2, 8, 2);
    odd.biSize = 100;
    // Several cases sit just past a limit. 0x10000 × 0x10000 is exactly 2^32, which wraps to 0 in
    // 32 bits. 0x8000 × 0x8001 is one row above 1 GiB. The 16-bit picture takes about 716 MB as
    // stored, but 49152 × 21846 = 1073774592 bytes at 24 bits, so the limit has to hold for the
    // converted size. INT32_MIN has no positive counterpart in 32 bits.
    const Case kCases[] = {
        {"header of 100 bytes", odd},
        {"embedded JPEG", Header(3, 2, 24, 0, 4)},
        {"embedded PNG", Header(3, 2, 24, 0, 5)},
        {"bit fields at 8 bits", Header(3, 2, 8, 2, 3)},
        {"RLE8 at 16 bits", Header(3, 2, 16, 0, BI_RLE8)},
        {"width 0", Header(0, 2, 8, 2)},
        {"negative width", Header(-3, 2, 8, 2)},
        {"height 0", Header(3, 0, 8, 2)},
        {"lowest height", Header(3, INT32_MIN, 8, 2)},
        {"top-down RLE8", Header(3, -2, 8, 2, BI_RLE8, 6)},
        {"16 bits beyond 1 GiB as 24 bits", Header(0x4000, 0x5556, 16)},
        {"0 bits", Header(3, 2, 0, 2)},
        {"2 bits", Header(3, 2, 2, 2)},
        {"stride beyond 32 bits", Header(0x7FFFFFFF, 1, 24)},
        {"image beyond 32 bits", Header(0x10000, 0x10000, 8, 2)},
        {"image above 1 GiB", Header(0x8000, 0x8001, 8, 2)},
        {"RLE size above 1 GiB", Header(3, 2, 8, 2, BI_RLE8, 0x40000001)},
        {"three colours at 1 bit", Header(3, 2, 1, 3)},
        {"17 colours at 4 bits", Header(3, 2, 4, 17)},
        {"257 colours at 8 bits", Header(3, 2, 8, 257)},
        {"257 colours at 24 bits", Header(3, 2, 24, 257)},
        {"huge colour count", Header(3, 2, 8, 0xFFFFFFFF)},
    };
    for (const auto& [what, header] : kCases)
        EXPECT_FALSE(ReadBmpFromBytes(BmpFile(header, kTable2, kPixels3x2))) << what;
}

TEST(ReadBmp, ReadsFilesLikeBytes)
{
    const Bytes file = BmpFile(Header(3, 2, 8, 2), kTable2, kPixels3x2);
    // The process id in the name keeps test runs at the same time from sharing a file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("vellumi-bmp-" + std::to_string(::getpid()) + ".bmp")).string();
    ASSERT_TRUE(WriteWholeFile(path, file));
    GlobalBlock fromFile = ReadBmpFile(path);
    // Removed before the assertion, which would leave the test early and the file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(Block(fromFile), Block(ReadBmpFromBytes(file)));

    EXPECT_FALSE(ReadBmpFile(""));
    EXPECT_FALSE(ReadBmpFile("/nonexistent/vellumi/picture.bmp"));
    // A directory exists but is no readable file, and must give an empty block too.
    EXPECT_FALSE(ReadBmpFile(std::filesystem::temp_directory_path().string()));
}
