/*
 * Checks the GIF writer from three sides: the bytes it stores at fixed offsets, the pixels our own
 * reader gets back, and the pixels netpbm's giftopnm decodes. The writer tests build a DIB with
 * known indices, pass it through Write into a temporary directory, then take the bytes from
 * Written or read w.gif again from disk. Since Write reuses that name by default, a read must come
 * before the next Write of the same test. The GifInterop tests turn to the reader, giving it files
 * from pamtogif or from GifBuilder and comparing the result with the source picture or with
 * giftopnm.
 */
#include <gtest/gtest.h>

#include "codecs/gif_codec.h"
#include "dib/color_reduction.h"
#include "tests/codecs/codec_test_support.h"
#include "tests/codecs/gif_test_support.h"

using namespace codec_test;

namespace {

// Colours that all differ for n up to 256: 37 is odd, so i * 37 % 256 repeats no red value within
// 256 steps. A wrong index therefore shows up as a wrong colour too, which the tests comparing
// only RGB depend on. Above 256 the blue term would go negative.
std::vector<COLORREF> Palette(int n)
{
    std::vector<COLORREF> c;
    for (int i = 0; i < n; ++i)
        c.push_back(RGB(i * 37 % 256, i * 11 % 256, 255 - i));
    return c;
}

// A picture of the given depth whose indices vary in rows and columns.
GlobalBlock IndexedPicture(int width, int height, int bits)
{
    // The modulus keeps each index inside the table: with 4 bits, x = 2 and y = 1 give 6 + 5 + 2 =
    // 13 of 16.
    const int colours = 1 << bits;
    return MakeDib(width, height, bits, Palette(colours),
                   [colours](int x, int y) { return static_cast<std::uint32_t>((x * 3 + y * 5 + x * y) % colours); });
}

struct Written {
    Bytes file;
    std::vector<std::string> messages;
    int result = 0;
};

// Runs one export and gathers all it left behind. The log must exist before WriteGifFile runs to
// hold its messages, and it ends with this function, so a caller reading the file afterwards opens
// a log of its own. The file is read back even when the result is 0, which lets a test look at
// what a refused export left on disk.
Written Write(const GlobalBlock& dib, const TempDir& dir, const GifExportSettings& options,
              const std::string& name = "w.gif")
{
    MessageLog log;
    Written w;
    w.result = WriteGifFile(dir.Path(name), dib, options);
    w.file = ReadBytes(dir.Path(name));
    w.messages = log.texts();
    return w;
}

// Needs both the index and the colour to match: equal indices could hide a wrong table, and equal
// colours a reordered one. The sizes are asserted first because the loops take their bounds from
// the original alone. A failed ASSERT leaves only this helper, and the calling test goes on. The
// loops expect a positive biHeight.
void ExpectSameIndicesAndColours(const GlobalBlock& original, const GlobalBlock& read)
{
    const auto a = Inspect(original);
    const auto b = Inspect(read);
    ASSERT_EQ(a.header.biWidth, b.header.biWidth);
    ASSERT_EQ(a.header.biHeight, b.header.biHeight);
    ASSERT_EQ(a.header.biBitCount, b.header.biBitCount);
    for (int y = 0; y < a.header.biHeight; ++y)
        for (int x = 0; x < a.header.biWidth; ++x) {
            ASSERT_EQ(PixelValue(original, x, y), PixelValue(read, x, y)) << x << "," << y;
            ASSERT_EQ(PixelRgb(original, x, y), PixelRgb(read, x, y)) << x << "," << y;
        }
}

// GoogleTest makes a new fixture for each test, so options changed in one test don't reach the
// next. Within a test they stay changed from one loop pass to the next, so loops set each option
// they vary every time.
class GifWriter : public ::testing::Test {
protected:
    TempDir dir;
    GifExportSettings options; // as the export dialog opens
};

} // namespace

TEST_F(GifWriter, DescriptorsAndMinimumCodeSizeFollowTheDepth)
{
    struct Case {
        int bits;
        bool global;
        bool interlaced;
        std::uint8_t screenPacked;
        std::uint8_t imagePacked;
        int minCodeSize;
    };
    // In the screen byte 0x80 marks a global table, and bits - 1 stands both in bits 4 to 6 and in
    // the low three: 4 bits give 0x80 | 0x30 | 0x03 = 0xB3. In the image byte 0x80 marks a local
    // table and 0x40 interlacing, and the low bits carry the size even when the table is global.
    // One-bit pictures still start at code size 2, the smallest GIF allows.
    const Case cases[] = {
        {1, true, false, 0x80, 0x00, 2}, {4, true, false, 0xB3, 0x03, 4},  {8, true, false, 0xF7, 0x07, 8},
        {1, false, true, 0x00, 0xC0, 2}, {4, false, false, 0x33, 0x83, 4}, {8, false, true, 0x77, 0xC7, 8},
    };
    for (const auto& c : cases) {
        options.globalColourTable = c.global;
        options.interlaced = c.interlaced;
        const GlobalBlock dib = IndexedPicture(7, 3, c.bits);
        const Written w = Write(dib, dir, options);
        ASSERT_EQ(w.result, 1);
        const Bytes& f = w.file;
        // Three bytes for each of 2^bits entries: 6, 48 or 768.
        const std::size_t table = 3 * (std::size_t{1} << c.bits);
        EXPECT_EQ(std::string(f.begin(), f.begin() + 6), "GIF87a");
        EXPECT_EQ(f[6] | (f[7] << 8), 7);
        EXPECT_EQ(f[8] | (f[9] << 8), 3);
        EXPECT_EQ(f[10], c.screenPacked) << c.bits;
        EXPECT_EQ(f[11], 0);
        EXPECT_EQ(f[12], 0);
        // The signature and screen descriptor take 13 bytes, so with a global table of 4 bits the
        // image descriptor starts at 61. Without one it follows at 13, and the table comes after
        // the descriptor's 10 bytes instead.
        const std::size_t image = 13 + (c.global ? table : 0);
        EXPECT_EQ(f[image], 0x2C);
        EXPECT_EQ(Bytes(f.begin() + image + 1, f.begin() + image + 9), (Bytes{0, 0, 0, 0, 7, 0, 3, 0}));
        EXPECT_EQ(f[image + 9], c.imagePacked) << c.bits;
        const std::size_t data = image + 10 + (c.global ? 0 : table);
        EXPECT_EQ(f[data], c.minCodeSize) << c.bits;
        EXPECT_EQ(f.back(), 0x3B);
        EXPECT_EQ(f[f.size() - 2], 0); // block terminator
        // The colour table holds the DIB's colours as red, green, blue.
        const std::size_t tableAt = c.global ? 13 : image + 10;
        const auto colours = Palette(1 << c.bits);
        for (std::size_t i = 0; i < colours.size(); ++i) {
            EXPECT_EQ(f[tableAt + 3 * i], GetRValue(colours[i]));
            EXPECT_EQ(f[tableAt + 3 * i + 2], GetBValue(colours[i]));
        }
        GlobalBlock back;
        {
            MessageLog quiet;
            back = ReadGifFile(dir.Path("w.gif"));
        }
        ASSERT_TRUE(back);
        ExpectSameIndicesAndColours(dib, back);
    }
}

TEST_F(GifWriter, Version89AndUnknownVersions)
{
    const GlobalBlock dib = IndexedPicture(2, 2, 1);
    options.version = 89;
    const Bytes file89 = Write(dib, dir, options).file;
    EXPECT_EQ(std::string(file89.begin(), file89.begin() + 6), "GIF89a");
    options.version = 88;
    const Written w = Write(dib, dir, options);
    EXPECT_EQ(w.result, 0);
    // The refused export uses the same name as the 89a file before it, so the empty file also
    // shows that the earlier contents are gone.
    EXPECT_EQ(w.messages, (std::vector<std::string>{"Unknown GIF-format!"}));
    EXPECT_TRUE(w.file.empty()); // created, nothing written
}

TEST_F(GifWriter, ShortColourTableIsFilledWithBlack)
{
    // 8 bits with biClrUsed 20: 256 entries, the last 236 zero.
    const GlobalBlock dib = MakeDib(4, 2, 8, Palette(20),
                                    [](int x, int y) { return static_cast<std::uint32_t>(x + 4 * y); });
    const Written w = Write(dib, dir, options);
    ASSERT_EQ(w.result, 1);
    // The table size follows the bit depth and not the 20 colours in use.
    EXPECT_EQ(w.file[10], 0xF7);
    for (int i = 0; i < 256; ++i) {
        const COLORREF want = i < 20 ? Palette(20)[i] : 0;
        EXPECT_EQ(RGB(w.file[13 + 3 * i], w.file[14 + 3 * i], w.file[15 + 3 * i]), want) << i;
    }
    // The image separator directly after 768 table bytes shows that the filling stops at exactly
    // 256 entries.
    EXPECT_EQ(w.file[13 + 768], 0x2C);
}

TEST_F(GifWriter, FullTableGetsAClearAtTwelveBitsFollowedByNineBitCodes)
{
    // Noise never repeats a pair often, so the table fills quickly.
    std::uint32_t seed = 12345;
    // The generator's state carries over from pixel to pixel, and its unsigned arithmetic wraps at
    // 2^32. With 8-bit codes the table has 4096 - 258 = 3838 free entries, far fewer than the
    // 16,384 pixels, so it fills more than once when nearly every pixel needs its own code.
    const GlobalBlock dib = MakeDib(256, 64, 8, Palette(256), [&seed](int, int) {
        seed = seed * 1103515245 + 12345;
        return (seed >> 16) & 0xFF;
    });
    const Written w = Write(dib, dir, options);
    ASSERT_EQ(w.result, 1);
    const auto codes = GifCodes(w.file);
    ASSERT_FALSE(codes.empty());
    // With 8-bit pixels 256 is the clear code and 257 the end code, so reading starts at 9 bits.
    EXPECT_EQ(codes.front().code, 256);
    EXPECT_EQ(codes.front().width, 9u);
    int clears = 0;
    // Starts after the opening clear and stops before the last code, so codes[i + 1] exists. The
    // clear itself still goes out at the full 12 bits; only the code after it is narrow, and it
    // must be a plain pixel value because the table is empty again.
    for (std::size_t i = 1; i + 1 < codes.size(); ++i)
        if (codes[i].code == 256) {
            ++clears;
            EXPECT_EQ(codes[i].width, 12u) << i;
            EXPECT_EQ(codes[i + 1].width, 9u) << i;
            EXPECT_LT(codes[i + 1].code, 256) << i;
        }
    // Without this the loop would pass on a file that has no clear in the middle.
    EXPECT_GE(clears, 1);
    EXPECT_EQ(codes.back().code, 257);
    MessageLog quiet;
    const GlobalBlock back = ReadGifFile(dir.Path("w.gif"));
    ASSERT_TRUE(back);
    ExpectSameIndicesAndColours(dib, back);
    // netpbm follows the clears the same way.
    const auto tool = RunTool("giftopnm", {dir.Path("w.gif")});
    ASSERT_EQ(tool.exitCode, 0) << tool.err;
    const auto pic = ParsePnm(tool.out);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->rgb, DibPicture(dib).rgb);
}

TEST_F(GifWriter, TrueColourPicturesAreReducedToGreyOrToAPalette)
{
    // The largest channel values are 39 * 6 = 234, 29 * 8 = 232 and 68 * 3 = 204, so none spills
    // into its neighbour. Red and green together differ for each pixel, which makes 1,200 colours,
    // too many for a table of 256 without a reduction.
    const GlobalBlock dib = MakeDib(40, 30, 24, {}, [](int x, int y) {
        return static_cast<std::uint32_t>((x * 6) << 16 | (y * 8) << 8 | ((x + y) * 3));
    });
    for (int grey : {1, 0}) {
        options.grayscale = grey;
        const Written w = Write(dib, dir, options);
        ASSERT_EQ(w.result, 1);
        EXPECT_EQ(w.file[10], 0xF7);
        MessageLog quiet;
        const GlobalBlock back = ReadGifFile(dir.Path("w.gif"));
        ASSERT_TRUE(back);
        EXPECT_EQ(Inspect(back).header.biBitCount, 8);
        // The expected picture comes from the reduction functions themselves, so the test covers
        // which one the option selects and how its result is stored, not how good the reduction
        // is.
        const GlobalBlock want = grey ? GreyDib(dib) : QuantizeDib(dib);
        EXPECT_EQ(DibPicture(back).rgb, DibPicture(want).rgb) << "grey " << grey;
        if (grey) {
            for (const auto& q : Inspect(back).colours)
                ASSERT_TRUE(q.rgbRed == q.rgbGreen && q.rgbGreen == q.rgbBlue);
        } else {
            // Shows that the two reductions differ on this picture; otherwise the comparison above
            // could not tell which one ran.
            EXPECT_NE(DibPicture(back).rgb, DibPicture(GreyDib(dib)).rgb);
        }
    }
}

TEST_F(GifWriter, RunLengthPicturesAreWrittenExpanded)
{
    // RLE8, 4 × 2: row 0 (bottom) four 3s, row 1 two 1s and two 2s, end of bitmap.
    GlobalBlock rle = MakeDib(4, 2, 8, Palette(4), [](int, int) { return 0u; });
    const Bytes runs = {4, 3, 0, 0, 2, 1, 2, 2, 0, 1};
    // A 40-byte header and four 4-byte colours put the pixel data at 56. The block is resized
    // before the copy so that the runs fit, and data() is asked for again afterwards.
    ASSERT_TRUE(rle.Resize(40 + 16 + runs.size()));
    std::copy(runs.begin(), runs.end(), rle.data() + 56);
    rle.data()[16] = 1; // BI_RLE8
    // Byte 20 is the low byte of biSizeImage, and the ten bytes of runs fit in it.
    rle.data()[20] = static_cast<std::uint8_t>(runs.size());
    ASSERT_EQ(Write(rle, dir, options).result, 1);
    MessageLog quiet;
    const GlobalBlock back = ReadGifFile(dir.Path("w.gif"));
    ASSERT_TRUE(back);
    // Rows count from the top here, while the runs start at the bottom, so the threes come second.
    const std::uint32_t want[2][4] = {{1, 1, 2, 2}, {3, 3, 3, 3}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PixelValue(back, x, y), want[y][x]) << x << "," << y;
}

TEST_F(GifWriter, InterlacedRowsAreStoredInPassOrder)
{
    options.interlaced = 1;
    // Each row is filled with its own number, so a pixel read back names the row it came from.
    const GlobalBlock dib = MakeDib(3, 10, 4, Palette(16), [](int, int y) { return static_cast<std::uint32_t>(y); });
    Written w = Write(dib, dir, options);
    ASSERT_EQ(w.result, 1);
    // Read with the interlace flag taken away: the rows come out in the order they are stored.
    const std::size_t imagePacked = 13 + 48 + 9;
    // 13 bytes up to the table, 48 of table and 9 into the image descriptor. The assertion
    // confirms the offset before the byte is overwritten.
    ASSERT_EQ(w.file[imagePacked], 0x43);
    w.file[imagePacked] = 0x03;
    MessageLog quiet;
    const GlobalBlock stored = ReadGifFile(dir.Write("plain.gif", w.file));
    ASSERT_TRUE(stored);
    // The four passes take rows 0 and 8, then 4, then 2 and 6, then the odd ones; ten rows give
    // every pass something to store.
    const std::uint32_t order[] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(PixelValue(stored, 1, y), order[y]) << y;
}

TEST_F(GifWriter, RefusesWhatItCannotWrite)
{
    {
        const Written w = Write(GlobalBlock{}, dir, options);
        EXPECT_EQ(w.result, 0);
        EXPECT_EQ(w.messages, (std::vector<std::string>{"Keine DIB vorhanden!"}));
    }
    {
        MessageLog log;
        // Calls the writer directly, since Write would go on to read back a file that cannot exist
        // here.
        EXPECT_EQ(WriteGifFile(dir.Path("no/such/dir.gif"), IndexedPicture(2, 2, 1), options), 0);
        EXPECT_EQ(log.texts(), (std::vector<std::string>{"can't create GIF-File!"}));
    }
    {
        // A block too short for its rows is not written from.
        GlobalBlock cut = IndexedPicture(64, 64, 8);
        // The header still claims 64 x 64, which needs 40 + 1024 + 4096 bytes; 100 bytes end
        // inside the colour table.
        ASSERT_TRUE(cut.Resize(100));
        const Written w = Write(cut, dir, options);
        EXPECT_EQ(w.result, 0);
        EXPECT_EQ(w.messages, (std::vector<std::string>{"Error!"}));
    }
}

TEST_F(GifWriter, NetpbmReadsOurFilesWithTheSamePixels)
{
    struct Case {
        int bits;
        bool global;
        bool interlaced;
        int width, height;
    };
    // Widths such as 13 at 1 bit and 31 at 4 bits end a row partway through a byte, and 300 needs
    // both bytes of the width field.
    const Case cases[] = {{1, true, false, 13, 7}, {1, false, true, 9, 17},    {4, true, true, 31, 11},
                          {4, false, false, 5, 5}, {8, true, false, 300, 200}, {8, false, true, 129, 37}};
    for (const auto& c : cases) {
        options.globalColourTable = c.global;
        options.interlaced = c.interlaced;
        const GlobalBlock dib = IndexedPicture(c.width, c.height, c.bits);
        ASSERT_EQ(Write(dib, dir, options).result, 1);
        const auto tool = RunTool("giftopnm", {dir.Path("w.gif")});
        ASSERT_EQ(tool.exitCode, 0) << tool.err;
        const auto pic = ParsePnm(tool.out);
        ASSERT_TRUE(pic);
        EXPECT_EQ(pic->rgb, DibPicture(dib).rgb) << c.bits << " bits, interlaced " << c.interlaced;
    }
}

TEST(GifInterop, FilesOfNetpbmReadWithTheSamePixels)
{
    struct Case {
        int colours; // 2, 16 and 256 give 1-, 4- and 8-bit pictures
        bool interlace;
        int width, height;
    };
    const Case cases[] = {{2, false, 17, 9}, {2, true, 8, 21},       {16, false, 33, 12},
                          {16, true, 7, 30}, {256, false, 320, 240}, {256, true, 101, 67}};
    TempDir dir;
    for (const auto& c : cases) {
        Picture pic;
        pic.width = c.width;
        pic.height = c.height;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                // Red equals the index, so different indices are different colours and the picture
                // never has more than c.colours of them. In the 33-pixel case the top row alone,
                // 7x mod 16, runs through all sixteen, which is what leads to a 4-bit result.
                const int i = (x * 7 + y * 13 + x * y) % c.colours;
                pic.rgb.push_back(static_cast<std::uint32_t>((i << 16) | ((255 - i) << 8) | (i * 3 % 256)));
            }
        std::vector<std::string> args;
        if (c.interlace)
            args.emplace_back("-interlace");
        const auto tool = RunTool("pamtogif", args, MakePpm(pic));
        ASSERT_EQ(tool.exitCode, 0) << tool.err;
        MessageLog log;
        const GlobalBlock dib = ReadGifFile(dir.Write("n.gif", tool.out));
        ASSERT_TRUE(dib);
        EXPECT_TRUE(log.texts().empty());
        const int bits = Inspect(dib).header.biBitCount;
        EXPECT_EQ(bits, c.colours == 2 ? 1 : c.colours == 16 ? 4 : 8);
        EXPECT_EQ(DibPicture(dib).rgb, pic.rgb) << c.colours << " colours, interlace " << c.interlace;
    }
}

TEST(GifInterop, NetpbmAgreesOnLocalTablesAndOffsetImages)
{
    // One image with a local table, offset into a larger screen; netpbm shows the image alone,
    // so the compared area is the image.
    const std::vector<COLORREF> local = {RGB(10, 20, 30), RGB(40, 50, 60), RGB(70, 80, 90), RGB(1, 2, 3)};
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 6 * 5; ++i)
        pixels.push_back(static_cast<std::uint8_t>(i * i % 4));
    GifBuilder gif;
    // The order of the calls decides what a table is: after Image it is the local one. 0x01 leaves
    // the global flag clear, and 0x81 announces a local table of 2^(1 + 1) = 4 entries. The image
    // spans columns 8 to 13 and rows 2 to 6, inside the 16 x 8 screen.
    gif.Screen(16, 8, 0x01).Image(8, 2, 6, 5, 0x81).Table(local).Pixels(2, pixels).Trailer();
    TempDir dir;
    const std::string path = dir.Write("l.gif", gif.bytes());
    MessageLog log;
    const GlobalBlock dib = ReadGifFile(path);
    ASSERT_TRUE(dib);
    const auto tool = RunTool("giftopnm", {path});
    ASSERT_EQ(tool.exitCode, 0) << tool.err;
    const auto pic = ParsePnm(tool.out);
    ASSERT_TRUE(pic);
    // pic->at(x, y) below runs over six columns, so the width has to be right first.
    ASSERT_EQ(pic->width, 6);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(PixelRgb(dib, 8 + x, 2 + y), pic->at(x, y)) << x << "," << y;
}

TEST(GifInterop, NetpbmAgreesOnEachOfSeveralImages)
{
    // Two images, the second with a local table, an extension between them. netpbm shows one
    // image at a time with its own table: each image's area of our bitmap has its colours.
    const std::vector<COLORREF> global = {RGB(0, 0, 0), RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200)};
    const std::vector<COLORREF> local = {RGB(9, 9, 9), RGB(99, 99, 99)};
    std::vector<std::uint8_t> first, second;
    for (int i = 0; i < 6 * 4; ++i)
        first.push_back(static_cast<std::uint8_t>(i % 4));
    for (int i = 0; i < 4 * 4; ++i)
        second.push_back(static_cast<std::uint8_t>(i / 3 % 2));
    GifBuilder gif("89a");
    // The images cover columns 0 to 5 and 8 to 11 and don't overlap, so the second leaves the
    // first one's indices alone. 0x81 gives a global table of four entries, 0x80 a local one of
    // two.
    gif.Screen(12, 4, 0x81)
        .Table(global)
        .Image(0, 0, 6, 4, 0x00)
        .Pixels(2, first)
        .Extension(0xFE, "between")
        .Image(8, 0, 4, 4, 0x80)
        .Table(local)
        .Pixels(2, second)
        .Trailer();
    TempDir dir;
    const std::string path = dir.Write("two.gif", gif.bytes());
    MessageLog log;
    const GlobalBlock dib = ReadGifFile(path);
    ASSERT_TRUE(dib);
    EXPECT_TRUE(log.texts().empty());
    struct Image {
        const char* number;
        int left, width;
    };
    for (const auto& image : {Image{"1", 0, 6}, Image{"2", 8, 4}}) {
        const auto tool = RunTool("giftopnm", {"-image", image.number, path});
        ASSERT_EQ(tool.exitCode, 0) << tool.err;
        const auto pic = ParsePnm(tool.out);
        ASSERT_TRUE(pic);
        ASSERT_EQ(pic->width, image.width);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < image.width; ++x) {
                // The second image was built from 0 and 1 only, which keeps the index within its
                // two local colours.
                const std::uint32_t index = PixelValue(dib, image.left + x, y);
                // Our table holds the second image's local colours in entries 0 and 1 by now, so
                // each image is compared by its indices through its own table.
                const COLORREF c = image.number[0] == '1' ? global[index] : local[index];
                // COLORREF keeps red in the low byte while Picture has it in the third, so
                // RGB(200, 0, 0), stored as 0x0000C8, must be compared as 0xC80000.
                EXPECT_EQ(pic->at(x, y), (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c))
                    << image.number << " " << x << "," << y;
            }
    }
}
