/*
 * Feeds GIF files assembled in memory to ReadGifFile and checks the bitmap and the message texts
 * that come back. A GifBuilder chain appends the blocks in file order: screen, global table,
 * image, an optional local table, image data, trailer. Pixels takes colour indices, while Data
 * takes the LZW codes themselves, which lets a test write streams that are damaged or unusual.
 * ReadBytesAsGif puts the bytes into a temporary file, reads it under a MessageLog and returns
 * both results, and Inspect, AllValues and PixelValue then look into the bitmap.
 */
#include <gtest/gtest.h>

#include "codecs/gif_codec.h"
#include "platform/kernel/dib_stride.h"
#include "tests/codecs/codec_test_support.h"
#include "tests/codecs/gif_test_support.h"

using namespace codec_test;

namespace {

// Fits a packed byte of 0x81, whose size field 1 means 2 << 1 = 4 table entries.
const std::vector<COLORREF> kFour = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};

// Red equals the index, so for up to 256 entries all colours differ. Entry 0 is RGB(0, 255, 0) and
// not black, which tells a copied entry from a zeroed one.
std::vector<COLORREF> Ramp(int n)
{
    std::vector<COLORREF> c;
    for (int i = 0; i < n; ++i)
        c.push_back(RGB(i, 255 - i, i / 2));
    return c;
}

// The bitmap is empty when the reader gives no picture; messages holds the texts in the order they
// were shown.
struct Read {
    GlobalBlock dib;
    std::vector<std::string> messages;
};

// The log has to exist before the read, since it answers the message boxes with the given button
// and records them. It ends with this function, so the texts are copied out first.
Read ReadBytesAsGif(const Bytes& bytes, int answer = IDOK)
{
    TempDir dir;
    MessageLog log(answer);
    Read r;
    r.dib = ReadGifFile(dir.Write("t.gif", bytes));
    r.messages = log.texts();
    return r;
}

// The pixels of an image of width × height, index (x + 2y) % 4.
std::vector<std::uint8_t> Pattern(int width, int height)
{
    std::vector<std::uint8_t> p;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.push_back(static_cast<std::uint8_t>((x + 2 * y) % 4));
    return p;
}

// The rows of an image in the order of the four interlace passes.
std::vector<std::uint8_t> Interlaced(const std::vector<std::uint8_t>& rows, int width, int height)
{
    // Pass by pass, 12 rows come out as 0 8, 4, 2 6 10, 1 3 5 7 9 11. With a height of 1 only the
    // first pass yields a row.
    std::vector<std::uint8_t> out;
    const int start[] = {0, 4, 2, 1};
    const int step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < height; y += step[pass])
            out.insert(out.end(), rows.begin() + y * width, rows.begin() + (y + 1) * width);
    return out;
}

} // namespace

// The log is used directly instead of through ReadBytesAsGif, because the caption and the flags of
// the box are checked too and Read keeps only texts.
TEST(GifReader, UnknownVersionAsksAndCancelGivesNoPicture)
{
    struct Case {
        int answer;
        bool picture;
    };
    for (auto [answer, picture] : {Case{IDOK, true}, Case{IDCANCEL, false}}) {
        GifBuilder gif("88a");
        gif.Screen(4, 1, 0x81).Table(kFour).Image(0, 0, 4, 1, 0).Pixels(2, {0, 1, 2, 3}).Trailer();
        TempDir dir;
        MessageLog log(answer);
        const GlobalBlock dib = ReadGifFile(dir.Write("v.gif", gif.bytes()));
        ASSERT_EQ(log.boxes().size(), 1u);
        EXPECT_EQ(log.boxes()[0].text, "Unbekannte GIF-Version: 88a\n\rWeiter?");
        EXPECT_EQ(log.boxes()[0].caption, "System Error");
        EXPECT_EQ(log.boxes()[0].flags, MB_OKCANCEL | MB_ICONQUESTION | MB_TASKMODAL);
        EXPECT_EQ(static_cast<bool>(dib), picture);
        if (picture) {
            EXPECT_EQ(AllValues(dib), (std::vector<std::uint32_t>{0, 1, 2, 3}));
        }
    }
}

// Two entries give 1 bit, 4 and 16 give 4 bits, 32 and 256 give 8 bits, since a DIB has no 2-bit
// or 5-bit form here. biClrUsed follows the bitmap's depth but biClrImportant the file: for 0x81
// they are 16 and 4.
TEST(GifReader, GlobalTableSizeChoosesTheDepth)
{
    struct Case {
        std::uint8_t packed;
        int tableEntries; // written after the screen descriptor
        int bits;
        DWORD clrImportant;
    };
    const Case cases[] = {
        {0x80, 2, 1, 2},   {0x81, 4, 4, 4},     {0x83, 16, 4, 16},
        {0x84, 32, 8, 32}, {0x87, 256, 8, 256}, {0x00, 0, 1, 0}, // no global table, size field 0
    };
    for (const auto& c : cases) {
        GifBuilder gif;
        gif.Screen(3, 2, c.packed).Table(Ramp(c.tableEntries)).Image(0, 0, 3, 2, 0).Pixels(2, {0, 0, 0, 0, 0, 0});
        gif.Trailer();
        const Read r = ReadBytesAsGif(gif.bytes());
        ASSERT_TRUE(r.dib) << int(c.packed);
        const auto info = Inspect(r.dib);
        EXPECT_EQ(info.header.biBitCount, c.bits) << int(c.packed);
        EXPECT_EQ(info.header.biClrUsed, 1u << c.bits);
        EXPECT_EQ(info.header.biClrImportant, c.clrImportant);
        EXPECT_EQ(info.header.biSizeImage, DibStride(3, c.bits) * 2);
        EXPECT_EQ(info.header.biXPelsPerMeter, 2953);
        // The surplus over the pixel data is 1064 bytes at every depth, so it does not shrink with
        // the number of colours.
        EXPECT_EQ(r.dib.size(), info.header.biSizeImage + 1064);
        for (std::size_t i = 0; i < info.colours.size(); ++i) {
            // Bitmap entries beyond the file's table must be 0: with 0x81, entries 0 to 3 come
            // from the ramp and the rest are black.
            const COLORREF want = i < static_cast<std::size_t>(c.tableEntries) ? Ramp(c.tableEntries)[i] : 0;
            EXPECT_EQ(RGB(info.colours[i].rgbRed, info.colours[i].rgbGreen, info.colours[i].rgbBlue), want) << i;
        }
        // An image without any colour table is not drawn.
        EXPECT_EQ(r.messages, c.tableEntries ? std::vector<std::string>{} : std::vector<std::string>{"Error!"});
    }
}

// The screen byte 0x00 gives a 1-bit bitmap with two colours, while the local table brings 256.
// The image is skipped but the blank picture is still returned. Ramp entry 1 has red 1, so the 0
// checked last shows that not even the fitting entries were copied.
TEST(GifReader, LocalTableLargerThanTheBitmapTableIsRefused)
{
    GifBuilder gif;
    gif.Screen(4, 2, 0x00).Image(0, 0, 4, 2, 0x87).Table(Ramp(256)).Pixels(8, {1, 2, 3, 4, 5, 6, 7, 8}).Trailer();
    const Read r = ReadBytesAsGif(gif.bytes());
    ASSERT_TRUE(r.dib);
    EXPECT_EQ(r.messages, (std::vector<std::string>{"Wrong color in Image Descriptor"}));
    EXPECT_EQ(Inspect(r.dib).header.biBitCount, 1);
    EXPECT_EQ(AllValues(r.dib), std::vector<std::uint32_t>(8, 0));
    EXPECT_EQ(Inspect(r.dib).colours[1].rgbRed, 0);
}

// The plain and the interlaced file hold the same rows in different order. Cutting is harder for
// the second, as rows to drop lie between rows to keep: with top 5 and height 20 the first pass
// brings image rows 0, 8 and 16, which belong to screen rows 5, 13 and 21, and only the first
// exists.
TEST(GifReader, InterlacedTwinGivesTheSameBitmapAlsoOffsetAndCut)
{
    struct Case {
        int top;
        int height; // image height; the screen is 12 rows high
    };
    for (auto [top, height] : {Case{0, 12}, Case{3, 9}, Case{3, 11}, Case{0, 1}, Case{5, 20}}) {
        const int width = 5;
        const auto rows = Pattern(width, height);
        GifBuilder plain, interlaced;
        plain.Screen(width, 12, 0x81).Table(kFour).Image(0, top, width, height, 0x00).Pixels(2, rows).Trailer();
        interlaced.Screen(width, 12, 0x81)
            .Table(kFour)
            .Image(0, top, width, height, 0x40)
            .Pixels(2, Interlaced(rows, width, height))
            .Trailer();
        const Read a = ReadBytesAsGif(plain.bytes());
        const Read b = ReadBytesAsGif(interlaced.bytes());
        ASSERT_TRUE(a.dib && b.dib);
        EXPECT_EQ(AllValues(a.dib), AllValues(b.dib)) << top << " " << height;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < width; ++x) {
                const bool covered = y >= top && y < top + height;
                // Image rows count from top, so with top 3 screen row 3 shows image row 0. Rows
                // the image does not reach keep index 0.
                const std::uint32_t want = covered ? (x + 2 * (y - top)) % 4 : 0;
                EXPECT_EQ(PixelValue(b.dib, x, y), want) << x << "," << y << " top " << top;
            }
        EXPECT_TRUE(a.messages.empty() && b.messages.empty());
    }
}

// The expected column is the left edge rounded down to a full byte: 3 pixels of 4 bits are 12
// bits, so one whole byte, which is column 2. At 1 bit the 3 bits do not fill a byte and the image
// starts at column 0. The image keeps its width of four pixels.
TEST(GifReader, LeftEdgeFallsOnAWholeByteOfTheRow)
{
    struct Case {
        std::uint8_t screenPacked;
        int left;
        int drawnFrom;
    };
    // 1 bit: left 3 → column 0; 4 bits: left 3 → column 2; 8 bits: left 3 stays.
    for (auto [packed, left, from] : {Case{0x80, 3, 0}, Case{0x81, 3, 2}, Case{0x84, 3, 3}}) {
        GifBuilder gif;
        // The table length is derived from the size field so that the file stays well formed: 2, 4
        // and 32 entries for the three cases.
        const int entries = 2 << (packed & 7);
        gif.Screen(16, 1, packed).Table(Ramp(entries)).Image(left, 0, 4, 1, 0).Pixels(2, {1, 1, 1, 1}).Trailer();
        const Read r = ReadBytesAsGif(gif.bytes());
        ASSERT_TRUE(r.dib);
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(PixelValue(r.dib, x, 0), (x >= from && x < from + 4) ? 1u : 0u) << "left " << left << " x " << x;
    }
}

// At (2, 2) the image covers columns 2 to 4 and rows 2 to 3, of which the 4 × 3 screen keeps two
// pixels. Left 4 and top 3 are the first positions wholly outside. 60000 would turn into -5536 if
// the 16-bit field were taken as signed. None of this counts as an error, so no message may
// appear.
TEST(GifReader, ImagesAreCutAtTheScreenEdgeAndSkippedOutsideIt)
{
    struct Case {
        int left, top;
        std::vector<std::uint32_t> want; // 4 × 3 screen, image 3 × 2 of index 2
    };
    const Case cases[] = {
        {2, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2}},      {0, 0, {2, 2, 2, 0, 2, 2, 2, 0, 0, 0, 0, 0}},
        {4, 0, std::vector<std::uint32_t>(12, 0)},         {0, 3, std::vector<std::uint32_t>(12, 0)},
        {60000, 60000, std::vector<std::uint32_t>(12, 0)},
    };
    for (const auto& c : cases) {
        GifBuilder gif;
        gif.Screen(4, 3, 0x87).Table(Ramp(256)).Image(c.left, c.top, 3, 2, 0).Pixels(8, {2, 2, 2, 2, 2, 2}).Trailer();
        const Read r = ReadBytesAsGif(gif.bytes());
        ASSERT_TRUE(r.dib);
        EXPECT_EQ(AllValues(r.dib), c.want) << c.left << "," << c.top;
        EXPECT_TRUE(r.messages.empty());
    }
}

TEST(GifReader, TwoImagesBetweenExtensionsAreBothDrawnAndTheLocalTableReplacesTheFirstEntries)
{
    GifBuilder gif("89a");
    // The control extension's data contains zero bytes, so its string is built with an explicit
    // length; otherwise it would end after the first byte. The second image's 0x80 announces a
    // local table of two entries.
    gif.Screen(4, 2, 0x81)
        .Table(kFour)
        .Extension(0xF9, std::string("\x01\x00\x00\x00", 4))
        .Image(0, 0, 2, 2, 0)
        .Pixels(2, {1, 2, 3, 1})
        .Extension(0xFE, "comment")
        .Image(2, 0, 2, 2, 0x80)
        .Table({RGB(9, 9, 9), RGB(8, 8, 8)})
        .Pixels(2, {0, 1, 1, 0})
        .Extension(0x01, "plain text")
        .Trailer();
    const Read r = ReadBytesAsGif(gif.bytes());
    ASSERT_TRUE(r.dib);
    EXPECT_TRUE(r.messages.empty());
    // The first image fills columns 0 and 1, the second columns 2 and 3, so the top row reads 1 2
    // 0 1.
    EXPECT_EQ(AllValues(r.dib), (std::vector<std::uint32_t>{1, 2, 0, 1, 3, 1, 1, 0}));
    const auto info = Inspect(r.dib);
    // Both images share the bitmap's one colour table, so the later local table also recolours the
    // first image, and the important count drops from 4 to 2.
    EXPECT_EQ(info.header.biClrImportant, 2u);
    EXPECT_EQ(info.colours[0].rgbRed, 9);
    EXPECT_EQ(info.colours[1].rgbRed, 8);
    EXPECT_EQ(info.colours[2].rgbGreen, 255); // from the global table
}

// The end of the file in place of a trailer is reported, but the finished image is kept.
TEST(GifReader, FileWithoutTrailerStillGivesThePicture)
{
    GifBuilder gif;
    gif.Screen(2, 1, 0x80).Table({RGB(0, 0, 0), RGB(255, 255, 255)}).Image(0, 0, 2, 1, 0).Pixels(2, {1, 0});
    const Read r = ReadBytesAsGif(gif.bytes());
    ASSERT_TRUE(r.dib);
    EXPECT_EQ(r.messages, (std::vector<std::string>{"End of GIF-File!"}));
    EXPECT_EQ(AllValues(r.dib), (std::vector<std::uint32_t>{1, 0}));
}

TEST(GifReader, FullTableStaysAtTwelveBitsWithoutNewEntries)
{
    // 2 + 4094 literal codes fill the table up to 4095; later codes are 12 bits and add nothing,
    // so code 4095 keeps the string it got when it was entered.
    std::vector<std::uint8_t> pixels;
    // The table is full once pixel 3838 has been read, so the last 261 of these codes arrive with
    // no free entry left. A reader that went on adding entries or widened its codes would lose its
    // place in them.
    for (int i = 0; i < 4100; ++i)
        pixels.push_back(static_cast<std::uint8_t>(i * 7));
    std::vector<int> codes = {256};
    codes.insert(codes.end(), pixels.begin(), pixels.end());
    // Entry 258 joins pixels 0 and 1, and entry 258 + k joins pixels k and k + 1, so 4095 means k
    // = 3837. Its two pixels are 235 and 242, and they bring the row to 4102 pixels.
    codes.push_back(4095); // entry 4095: pixel[3837] followed by pixel[3838]
    codes.push_back(257);
    GifBuilder gif;
    const int width = 4102;
    gif.Screen(width, 1, 0x87).Table(Ramp(256)).Image(0, 0, width, 1, 0).Data(8, codes).Trailer();
    const Read r = ReadBytesAsGif(gif.bytes());
    ASSERT_TRUE(r.dib);
    EXPECT_TRUE(r.messages.empty());
    for (int i = 0; i < 4100; ++i)
        ASSERT_EQ(PixelValue(r.dib, i, 0), pixels[i]) << i;
    EXPECT_EQ(PixelValue(r.dib, 4100, 0), pixels[3837]);
    EXPECT_EQ(PixelValue(r.dib, 4101, 0), pixels[3838]);

    // The same stream decodes identically in netpbm.
    TempDir dir;
    const auto tool = RunTool("giftopnm", {dir.Write("full.gif", gif.bytes())});
    ASSERT_EQ(tool.exitCode, 0) << tool.err;
    const auto pic = ParsePnm(tool.out);
    ASSERT_TRUE(pic);
    // Colours are compared, not indices, because a PNM picture carries no colour table.
    EXPECT_EQ(pic->rgb, DibPicture(r.dib).rgb);
}

TEST(GifReader, CodeEqualToTheNextFreeCodeRepeatsItsFirstByte)
{
    // 0, then 258 (= the string 0 0 being defined), then 259 (= 0 0 0).
    GifBuilder gif;
    // Code 5 gives one pixel, 258 gives 5 5 and 259 gives 5 5 5, together the six pixels of the
    // row. Codes 258 and 259 each arrive just before their entry is complete, so the reader has to
    // build it from the previous string and that string's first byte.
    gif.Screen(6, 1, 0x87).Table(Ramp(256)).Image(0, 0, 6, 1, 0).Data(8, {256, 5, 258, 259, 257}).Trailer();
    const Read r = ReadBytesAsGif(gif.bytes());
    ASSERT_TRUE(r.dib);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(AllValues(r.dib), std::vector<std::uint32_t>(6, 5));
}

// The picture field tells whether a bitmap comes back despite the damage; some files give one
// along with their messages.
TEST(GifReader, DamagedFilesGiveTheirMessages)
{
    const std::vector<COLORREF> two = {RGB(0, 0, 0), RGB(255, 255, 255)};
    struct Case {
        const char* name;
        Bytes bytes;
        bool picture;
        std::vector<std::string> messages;
    };
    std::vector<Case> cases;
    cases.push_back({"not a GIF", Bytes{'G', 'I', 'X', '8', '7', 'a', 0, 0}, false, {"no GIF-File!"}});
    cases.push_back({"short signature", Bytes{'G', 'I'}, false, {"no GIF-File!"}});
    cases.push_back(
        {"unknown block", GifBuilder().Screen(2, 1, 0x80).Table(two).Byte(0x99).bytes(), false, {"corrupt GIF-File!"}});
    cases.push_back({"no colour table at all",
                     GifBuilder().Screen(2, 1, 0x00).Image(0, 0, 2, 1, 0).Pixels(2, {1, 1}).Trailer().bytes(),
                     true,
                     {"Error!"}});
    // With a minimum code size of 2, 4 clears, 5 ends and 6 is the first free code. After the
    // single code 1 the highest valid code is 6, so 7 is refused and named in the message.
    cases.push_back(
        {"code above the next free code",
         GifBuilder().Screen(2, 1, 0x80).Table(two).Image(0, 0, 2, 1, 0).Data(2, {4, 1, 7}).Trailer().bytes(),
         false,
         {"Error: 7!"}});
    // A self-referencing entry would make the next use of code 6 unwind forever.
    cases.push_back(
        {"first code not yet in the table",
         GifBuilder().Screen(2, 1, 0x80).Table(two).Image(0, 0, 2, 1, 0).Data(2, {4, 6, 6, 6, 5}).Trailer().bytes(),
         false,
         {"Error: 6!"}});
    // Six pixels are needed, but the codes give two and the end code 5 never comes.
    cases.push_back(
        {"too few pixels without end code",
         GifBuilder().Screen(2, 3, 0x80).Table(two).Image(0, 0, 2, 3, 0).Data(2, {4, 1, 1}).Trailer().bytes(),
         false,
         {"Error!"}});
    cases.push_back(
        {"surplus pixels without end code",
         GifBuilder().Screen(1, 1, 0x80).Table(two).Image(0, 0, 1, 1, 0).Data(2, {4, 1, 1, 1}).Trailer().bytes(),
         false,
         {"Error!"}});
    Bytes shortBlock = GifBuilder().Screen(2, 1, 0x80).Table(two).Image(0, 0, 2, 1, 0).bytes();
    shortBlock.insert(shortBlock.end(), {2, 9, 0}); // length 9, one byte (codes 0, 0) follows
    // The file ends inside the sub-block, so there are two messages, one for the image and one for
    // the missing trailer.
    cases.push_back({"sub-block shorter than its length", shortBlock, true, {"Error!", "End of GIF-File!"}});
    cases.push_back({"min code size 12",
                     GifBuilder().Screen(2, 1, 0x80).Table(two).Image(0, 0, 2, 1, 0).Data(12, {}).Trailer().bytes(),
                     false,
                     {"Error!"}});
    // The codes suit a size of 9, with 512 to clear and 513 to end, so the refusal rests on the
    // size alone.
    cases.push_back(
        {"min code size 9",
         GifBuilder().Screen(2, 1, 0x80).Table(two).Image(0, 0, 2, 1, 0).Data(9, {512, 1, 1, 513}).Trailer().bytes(),
         false,
         {"Error!"}});
    for (const auto& c : cases) {
        const Read r = ReadBytesAsGif(c.bytes);
        EXPECT_EQ(static_cast<bool>(r.dib), c.picture) << c.name;
        EXPECT_EQ(r.messages, c.messages) << c.name;
        if (r.dib) {
            // Nothing of a damaged image may show: the file without a colour table codes two
            // pixels of index 1, yet the bitmap stays 0.
            EXPECT_EQ(AllValues(r.dib), std::vector<std::uint32_t>(AllValues(r.dib).size(), 0)) << c.name;
        }
    }
    // A damaged image after a whole one leaves the picture drawn so far.
    const Read second = ReadBytesAsGif(GifBuilder()
                                           .Screen(2, 1, 0x80)
                                           .Table(two)
                                           .Image(0, 0, 2, 1, 0)
                                           .Pixels(2, {1, 1})
                                           .Image(0, 0, 2, 1, 0)
                                           .Data(2, {4, 1, 7})
                                           .Trailer()
                                           .bytes());
    ASSERT_TRUE(second.dib);
    EXPECT_EQ(AllValues(second.dib), (std::vector<std::uint32_t>{1, 1}));
    EXPECT_EQ(second.messages, std::vector<std::string>{"Error: 7!"});
    // The helper cannot test a missing file, since it writes one first, so this read gets a log of
    // its own.
    MessageLog log;
    EXPECT_FALSE(ReadGifFile("/nonexistent/x.gif"));
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"can't read GIF-File!"}));
}

// The 600 pixels belong to an image of 2 × 1, and the second screen row must stay 0 instead of
// taking the surplus. Without an end code a surplus is an error, as the damaged files show.
TEST(GifReader, SurplusPixelsAfterTheImageAreDroppedWhenTheEndCodeCloses)
{
    GifBuilder gif;
    gif.Screen(2, 2, 0x81).Table(kFour).Image(0, 0, 2, 1, 0).Pixels(2, std::vector<std::uint8_t>(600, 3)).Trailer();
    const Read r = ReadBytesAsGif(gif.bytes());
    ASSERT_TRUE(r.dib);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(AllValues(r.dib), (std::vector<std::uint32_t>{3, 3, 0, 0}));
}
