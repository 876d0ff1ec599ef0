/*
 * Checks the PCX reader and writer against files whose bytes are known. Reader tests join a
 * 128-byte header, scan lines and, where the depth calls for it, a 769-byte palette tail, then
 * compare decoded pixels, colours and logged messages with fixed lists. Writer tests share a
 * fixture that writes one file, w.pcx, and hands back its bytes, which are checked directly or
 * read again through the reader. Two tests exchange files with the Netpbm tools pcxtoppm and
 * ppmtopcx, so reader and writer are not judged by each other alone.
 */
#include <filesystem>
#include <gtest/gtest.h>

#include "codecs/pcx_codec.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/file_io.h"
#include "tests/codecs/codec_test_support.h"

using namespace codec_test;

namespace {

// The header fields a test can vary. The defaults describe a picture that reads: one row of 8
// pixels at 1 bit, run-length coded, with 2 bytes per line, so a test sets just the fields it is
// about.
struct PcxHeader {
    std::uint8_t manufacturer = 10;
    std::uint8_t version = 5;
    std::uint8_t encoding = 1;
    std::uint8_t bitsPerPixel = 1;
    int width = 8;
    int height = 1;
    std::uint8_t planes = 1;
    int bytesPerLine = 2;
    std::vector<COLORREF> map; // up to 16 entries
};

// Lays the fields out as the 128-byte file header, with 16-bit numbers in little-endian order. The
// window corners are inclusive: width 8 from column 3 ends at 10. Bytes with no field here stay 0.
Bytes Header(const PcxHeader& h)
{
    Bytes b(128, 0);
    b[0] = h.manufacturer;
    b[1] = h.version;
    b[2] = h.encoding;
    b[3] = h.bitsPerPixel;
    StoreU16LE(&b[4], 3); // a window that does not start at 0
    StoreU16LE(&b[6], 7);
    StoreU16LE(&b[8], static_cast<std::uint16_t>(3 + h.width - 1));
    StoreU16LE(&b[10], static_cast<std::uint16_t>(7 + h.height - 1));
    for (std::size_t i = 0; i < h.map.size(); ++i) {
        b[16 + 3 * i] = GetRValue(h.map[i]);
        b[17 + 3 * i] = GetGValue(h.map[i]);
        b[18 + 3 * i] = GetBValue(h.map[i]);
    }
    b[65] = h.planes;
    StoreU16LE(&b[66], static_cast<std::uint16_t>(h.bytesPerLine));
    return b;
}

Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Builds the 1 + 256 x 3 = 769 bytes that close an 8-bit file: the id, which is 12 in a valid
// file, then red, green and blue of each entry. The three channels run differently, so swapped
// channels show up; with shift 1, entry 7 is (8, 7, 248).
Bytes PaletteTail(std::uint8_t id, int shift)
{
    Bytes t = {id};
    for (int i = 0; i < 256; ++i)
        t.insert(t.end(), {static_cast<std::uint8_t>(i + shift), static_cast<std::uint8_t>(i),
                           static_cast<std::uint8_t>(255 - i)});
    return t;
}

struct Read {
    GlobalBlock dib;
    std::vector<std::string> messages;
};

// The log has to exist before the read to catch its messages, and its texts are copied into the
// result before it goes out of scope. The name lets a test choose the file extension.
Read ReadPcx(const Bytes& bytes, const std::string& name = "t.pcx")
{
    TempDir dir;
    MessageLog log;
    Read r;
    r.dib = ReadPcxFile(dir.Write(name, bytes));
    r.messages = log.texts();
    return r;
}

// One row of pixel values, y 0 being the first scan line of the file. Up to 8 bits a value is the
// palette index; at 24 bits it is the colour as 0xRRGGBB.
std::vector<std::uint32_t> Row(const GlobalBlock& dib, int y)
{
    std::vector<std::uint32_t> v;
    for (int x = 0; x < Inspect(dib).header.biWidth; ++x)
        v.push_back(PixelValue(dib, x, y));
    return v;
}

COLORREF Colour(const DibInfo& info, int i)
{
    return RGB(info.colours[i].rgbRed, info.colours[i].rgbGreen, info.colours[i].rgbBlue);
}

// Makes n colours that all differ for n up to 256, because 17 is odd and i * 17 % 256 then takes
// no red value twice. Entry 0 is (0, 200, 0) and entry 1 is (17, 199, 5), so they cannot be
// mistaken for the black and white default.
std::vector<COLORREF> Palette(int n)
{
    std::vector<COLORREF> c;
    for (int i = 0; i < n; ++i)
        c.push_back(RGB(i * 17 % 256, 200 - i % 200, i * 5 % 256));
    return c;
}

// The pixels depend on both x and y, so a shifted row or column tends to change the values. At 24
// bits, pixel (7, 3) is red 280 % 256 = 24, green 90, blue 21; at 4 bits, pixel (5, 2) is index (1
// + 14 + 10) % 16 = 9.
GlobalBlock TestPicture(int width, int height, int bits)
{
    if (bits == 24)
        return MakeDib(width, height, 24, {}, [](int x, int y) {
            return static_cast<std::uint32_t>(((x * 40) % 256) << 16 | ((y * 30) % 256) << 8 | ((x * y) % 256));
        });
    const int n = 1 << bits;
    return MakeDib(width, height, bits, Palette(n),
                   [n](int x, int y) { return static_cast<std::uint32_t>((x / 3 + y * 7 + x * y) % n); });
}

class PcxWriter : public ::testing::Test {
protected:
    // Writes w.pcx, replacing the one before, checks the result code (1 for success, 0 for a
    // refusal) and returns the file's bytes. Afterwards messages holds the texts of the latest
    // call alone. The writer also stores the picture's bit count in options.depth, so options is
    // output as well as input.
    Bytes Write(const GlobalBlock& dib, int expectResult = 1)
    {
        MessageLog log;
        EXPECT_EQ(WritePcxFile(dir.Path("w.pcx"), dib, options), expectResult);
        messages = log.texts();
        return ReadBytes(dir.Path("w.pcx"));
    }
    TempDir dir;
    std::vector<std::string> messages;
    PcxExportSettings options; // as the export dialog opens
};

} // namespace

// Shows which colours win below 8 bits. A version 5 file uses its header map, except that a
// 2-colour file with two equal entries falls back to black and white; a version 3 file ignores the
// map and takes the default palette, even at 1 bit, where that gives black and dark blue.
TEST(PcxReader, HeaderColoursAndTheDefaultPalette)
{
    struct Case {
        const char* name;
        PcxHeader header;
        Bytes data;
        std::vector<COLORREF> want; // the first entries of the colour table
    };
    // The data F0 00 used below is one run of 0xF0 - 0xC0 = 48 zero bytes, more than the single
    // 2-byte line needs.
    std::vector<Case> cases;
    // A 2-colour file whose map is all zero reads as black on white.
    cases.push_back({"zero map", PcxHeader{}, {0xF0, 0x00}, {RGB(0, 0, 0), RGB(255, 255, 255)}});
    PcxHeader two;
    two.map = {RGB(10, 20, 30), RGB(10, 20, 30)};
    cases.push_back({"equal entries", two, {0xF0, 0x00}, {RGB(0, 0, 0), RGB(255, 255, 255)}});
    two.map = {RGB(10, 20, 30), RGB(40, 50, 60)};
    cases.push_back({"own colours", two, {0xF0, 0x00}, {RGB(10, 20, 30), RGB(40, 50, 60)}});
    two.version = 3;
    cases.push_back({"version 3, 1 bit", two, {0xF0, 0x00}, {RGB(0, 0, 0), RGB(0, 0, 128)}});
    PcxHeader sixteen;
    sixteen.version = 3;
    sixteen.planes = 4;
    sixteen.map = Palette(16);
    cases.push_back({"version 3, 16 colours",
                     sixteen,
                     Bytes(8, 0),
                     {RGB(0, 0, 0), RGB(0, 0, 128), RGB(0, 128, 0), RGB(0, 128, 128), RGB(128, 0, 0), RGB(128, 0, 128),
                      RGB(128, 128, 0), RGB(128, 128, 128), RGB(192, 192, 192), RGB(0, 0, 255), RGB(0, 255, 0),
                      RGB(0, 255, 255), RGB(255, 0, 0), RGB(255, 0, 255), RGB(255, 255, 0), RGB(255, 255, 255)}});
    sixteen.version = 5;
    cases.push_back({"version 5, 16 colours", sixteen, Bytes(8, 0), Palette(16)});
    for (const auto& c : cases) {
        const Read r = ReadPcx(Concat(Header(c.header), c.data));
        ASSERT_TRUE(r.dib) << c.name;
        EXPECT_TRUE(r.messages.empty()) << c.name;
        const auto info = Inspect(r.dib);
        for (std::size_t i = 0; i < c.want.size(); ++i)
            EXPECT_EQ(Colour(info, static_cast<int>(i)), c.want[i]) << c.name << " entry " << i;
    }
}

TEST(PcxReader, Version3At8BitsKeepsTheColourTail)
{
    PcxHeader h;
    h.version = 3;
    h.bitsPerPixel = 8;
    h.width = 2;
    h.bytesPerLine = 2;
    // 05 stands for itself. C7 is not below C0 and would be read as a count, so it comes as a run
    // of one, C1 C7.
    const Read r = ReadPcx(Concat(Concat(Header(h), {0x05, 0xC1, 0xC7}), PaletteTail(12, 1)));
    ASSERT_TRUE(r.dib);
    const auto info = Inspect(r.dib);
    EXPECT_EQ(info.header.biBitCount, 8);
    EXPECT_EQ(info.header.biClrUsed, 256u);
    EXPECT_EQ(info.header.biClrImportant, 256u);
    EXPECT_EQ(Colour(info, 7), RGB(8, 7, 248));
    EXPECT_EQ(Colour(info, 255), RGB(0, 255, 0)); // red 255 + 1 wraps
    EXPECT_EQ(Row(r.dib, 0), (std::vector<std::uint32_t>{5, 0xC7}));
}

TEST(PcxReader, EveryDepthDecodesItsPlanes)
{
    // 1 bit: 10 pixels in 2 bytes of a 4-byte line; 4 bits: 4 planes; 8 bits; 24 bits: planes
    // red, green, blue. Raw and RLE forms of each; the window starts at (3, 7).
    struct Case {
        const char* name;
        PcxHeader header;
        Bytes lines; // raw scan lines
        std::vector<std::vector<std::uint32_t>> rows;
    };
    std::vector<Case> cases;
    // Bits are taken highest first: A5 C0 gives 1010 0101 and then 11. EE marks the fill bytes
    // here and in the next two cases, so one taken for pixels would show in the row.
    PcxHeader mono;
    mono.width = 10;
    mono.height = 2;
    mono.bytesPerLine = 4;
    mono.map = {RGB(1, 1, 1), RGB(2, 2, 2)};
    cases.push_back({"1 bit",
                     mono,
                     {0xA5, 0xC0, 0xEE, 0xEE, 0x0F, 0xFF, 0xEE, 0xEE},
                     {{1, 0, 1, 0, 0, 1, 0, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1, 1, 1}}});
    // Bit 0 of A, 5 and F is 0, 1, 1, so plane 0 starts with 0110 0000 = 60; bit 1 is 1, 0, 1,
    // which makes plane 1 start with A0.
    PcxHeader four;
    four.width = 3;
    four.planes = 4;
    // Pixels 0xA, 0x5, 0xF: plane k holds bit k of each.
    cases.push_back({"4 bits", four, {0x60, 0xEE, 0xA0, 0xEE, 0x60, 0xEE, 0xA0, 0xEE}, {{0xA, 0x5, 0xF}}});
    PcxHeader grey;
    grey.bitsPerPixel = 8;
    grey.width = 3;
    grey.height = 2;
    grey.bytesPerLine = 4;
    cases.push_back({"8 bits", grey, {1, 2, 0xC3, 0xEE, 4, 5, 6, 0xEE}, {{1, 2, 0xC3}, {4, 5, 6}}});
    PcxHeader rgb;
    rgb.bitsPerPixel = 8;
    rgb.planes = 3;
    rgb.width = 2;
    rgb.bytesPerLine = 2;
    cases.push_back({"24 bits", rgb, {0x11, 0x12, 0x21, 0x22, 0x31, 0x32}, {{0x112131, 0x122232}}});
    for (auto c : cases) {
        for (int encoding : {0, 1}) {
            c.header.encoding = static_cast<std::uint8_t>(encoding);
            Bytes data;
            if (encoding == 0) {
                data = c.lines;
            } else {
                // The run-length form is made without real runs: bytes from C0 up get a C1 before
                // them, so C3 becomes C1 C3. A bare C3 would be read as three times the next byte.
                for (std::uint8_t b : c.lines) {
                    if (b >= 0xC0)
                        data.push_back(0xC1);
                    data.push_back(b);
                }
            }
            Bytes file = Concat(Header(c.header), data);
            if (c.header.bitsPerPixel * c.header.planes == 8)
                file = Concat(file, PaletteTail(12, 0));
            const Read r = ReadPcx(file);
            ASSERT_TRUE(r.dib) << c.name;
            EXPECT_TRUE(r.messages.empty()) << c.name;
            const auto info = Inspect(r.dib);
            EXPECT_EQ(info.header.biWidth, c.header.width);
            EXPECT_EQ(info.header.biHeight, c.header.height);
            EXPECT_EQ(info.header.biXPelsPerMeter, 2953);
            for (std::size_t y = 0; y < c.rows.size(); ++y)
                EXPECT_EQ(Row(r.dib, static_cast<int>(y)), c.rows[y])
                    << c.name << " encoding " << encoding << " row " << y;
        }
    }
}

// Rows of such a file follow each other at the picture width. Were the 4 in the header used, row 1
// would start one byte late and read 5, 6, 7.
TEST(PcxReader, ScrLinesCarryNoFillBytes)
{
    PcxHeader h;
    h.manufacturer = 0xCD;
    h.bitsPerPixel = 8;
    h.width = 3;
    h.height = 3;
    h.bytesPerLine = 4; // not used by SCR files
    h.encoding = 0;
    const Read r = ReadPcx(Concat(Concat(Header(h), {1, 2, 3, 4, 5, 6, 7, 8, 9}), PaletteTail(12, 0)), "t.scr");
    ASSERT_TRUE(r.dib);
    EXPECT_EQ(Row(r.dib, 0), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(Row(r.dib, 1), (std::vector<std::uint32_t>{4, 5, 6}));
    EXPECT_EQ(Row(r.dib, 2), (std::vector<std::uint32_t>{7, 8, 9}));
}

// Every case here is refused with no picture, and the messages are compared as a list, so their
// number and order count too. A depth that is not supported stops with one message; a supported
// total split over the wrong bits and planes gives two, one naming the format and one from the
// decoding.
TEST(PcxReader, DamagedFilesAreRefusedOrCutSafely)
{
    struct Case {
        const char* name;
        Bytes file;
        bool picture;
        std::vector<std::string> messages;
    };
    std::vector<Case> cases;
    PcxHeader h;
    cases.push_back({"short header", Bytes(100, 10), false, {"Can't read PCX-File!"}});
    h.manufacturer = 11;
    cases.push_back({"manufacturer", Header(h), false, {"No PCX- or SCR-File!"}});
    h = PcxHeader{};
    h.bitsPerPixel = 2;
    cases.push_back({"2 bits", Header(h), false, {"Wrong colour-format!"}});
    h = PcxHeader{};
    h.bitsPerPixel = 4;
    cases.push_back({"4 bits × 1 plane",
                     Concat(Header(h), Bytes(8, 0)),
                     false,
                     {"Unknown 4-Bit-format of PCX-File", "Error decoding the PCX-File!"}});
    h.bitsPerPixel = 2;
    h.planes = 2;
    cases.push_back({"2 bits × 2 planes",
                     Concat(Header(h), Bytes(8, 0)),
                     false,
                     {"Unknown 4-Bit-format of PCX-File", "Error decoding the PCX-File!"}});
    // 1 x 8 makes 8 bits in total, which calls for a colour tail. A good one is added, so the
    // layout of the planes is the only thing wrong.
    h = PcxHeader{};
    h.bitsPerPixel = 1;
    h.planes = 8;
    cases.push_back({"1 bit × 8 planes",
                     Concat(Concat(Header(h), Bytes(8, 0)), PaletteTail(12, 0)),
                     false,
                     {"Unknown 8-Bit-format of PCX-File", "Error decoding the PCX-File!"}});
    h.planes = 24;
    cases.push_back({"1 bit × 24 planes",
                     Concat(Header(h), Bytes(8, 0)),
                     false,
                     {"Unknown 24-Bit-format of PCX-File", "Error decoding the PCX-File!"}});
    h = PcxHeader{};
    h.bitsPerPixel = 8;
    cases.push_back({"colour tail id",
                     Concat(Concat(Header(h), Bytes(8, 0)), PaletteTail(13, 0)),
                     false,
                     {"Wrong colortable-ID!"}});
    cases.push_back({"no room for a tail", Concat(Header(h), Bytes(8, 0)), false, {"Wrong colortable-ID!"}});
    for (const auto& c : cases) {
        const Read r = ReadPcx(c.file);
        EXPECT_EQ(static_cast<bool>(r.dib), c.picture) << c.name;
        EXPECT_EQ(r.messages, c.messages) << c.name;
    }
    MessageLog log;
    EXPECT_FALSE(ReadPcxFile("/nonexistent.pcx"));
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Can't read PCX-File!"}));
}

// Scan data of the wrong length is no reason to refuse a file: the reader gives a full 4 x 3
// picture with no message, and rows that could not be filled stay zero.
TEST(PcxReader, ShortOrOverlongDataLeaveZeroRowsAndStayInsideTheBitmap)
{
    PcxHeader h;
    h.bitsPerPixel = 8;
    h.width = 4;
    h.height = 3;
    h.bytesPerLine = 4;
    struct Case {
        const char* name;
        std::uint8_t encoding;
        Bytes data;
        std::vector<std::vector<std::uint32_t>> rows;
    };
    // A raw row that is only half there is dropped whole, so 5 and 6 do not appear. Four runs of
    // 63 give 252 bytes for a picture of 12. A count C5 with no value after it must not take the
    // tail's id as its value, or row 1 would hold 12s.
    const Case cases[] = {
        {"raw, one and a half rows", 0, {1, 2, 3, 4, 5, 6}, {{1, 2, 3, 4}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        {"runs far beyond the picture",
         1,
         {0xFF, 9, 0xFF, 9, 0xFF, 9, 0xFF, 9},
         {{9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}}},
        {"count byte at the very end", 1, {7, 7, 7, 7, 0xC5}, {{7, 7, 7, 7}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        h.encoding = c.encoding;
        const Read r = ReadPcx(Concat(Concat(Header(h), c.data), PaletteTail(12, 0)));
        ASSERT_TRUE(r.dib) << c.name;
        EXPECT_TRUE(r.messages.empty()) << c.name;
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(Row(r.dib, y), c.rows[y]) << c.name << " row " << y;
    }
}

TEST_F(PcxWriter, RunsAreAtMost63AndHighBytesAreEscaped)
{
    // One 8-bit row: 100 times 7, then 0xC5 once, then 0x3F once.
    std::vector<std::uint8_t> row(100, 7);
    // The 100 sevens split into 63 + 37, written FF 07 and E5 07 (C0 + 37 = E5). C5 needs a run of
    // one to be told from a count, while 3F is below C0 and stands bare.
    row.push_back(0xC5);
    row.push_back(0x3F);
    const GlobalBlock dib = MakeDib(102, 1, 8, Palette(256), [&row](int x, int) { return row[x]; });
    const Bytes f = Write(dib);
    ASSERT_GT(f.size(), 128u + 769u);
    const Bytes data(f.begin() + 128, f.end() - 769);
    // Line 1: the row; lines 2 to 8 (zero fill rows): 102 zero bytes = 63 + 39.
    Bytes want = {0xFF, 7, 0xE5, 7, 0xC1, 0xC5, 0x3F};
    // Runs end with their line. Were the 7 x 102 = 714 zeros coded as one stretch, there would be
    // 11 full runs and one of 21 instead.
    for (int i = 0; i < 7; ++i)
        want.insert(want.end(), {0xFF, 0, 0xE7, 0});
    EXPECT_EQ(data, want);
    EXPECT_EQ(f[f.size() - 769], 12);
}

TEST_F(PcxWriter, HeaderAndLineLayoutByDepth)
{
    struct Case {
        int bits;
        int width;
        std::uint8_t bitsPerPixel;
        std::uint8_t planes;
        int bytesPerLine;
    };
    // Bytes per line are rounded up to an even number for each plane: 17 pixels at 1 bit need 3
    // bytes and get 4, 5 pixels at 1 bit per plane need 1 and get 2, and 5 pixels at 8 bits get 6.
    const Case cases[] = {{1, 17, 1, 1, 4}, {4, 5, 1, 4, 2}, {8, 5, 8, 1, 6}, {24, 5, 8, 3, 6}};
    options.rle = 0;
    for (const auto& c : cases) {
        const GlobalBlock dib = TestPicture(c.width, 10, c.bits);
        const Bytes f = Write(dib);
        ASSERT_GE(f.size(), 128u) << c.bits;
        EXPECT_EQ(f[0], 10);
        EXPECT_EQ(f[1], 5);
        EXPECT_EQ(f[2], 0);
        EXPECT_EQ(f[3], c.bitsPerPixel) << c.bits;
        EXPECT_EQ(LoadU16LE(&f[4]), 0);
        EXPECT_EQ(LoadU16LE(&f[8]), c.width - 1);
        EXPECT_EQ(LoadU16LE(&f[10]), 9);
        EXPECT_EQ(LoadU16LE(&f[12]), 640);
        EXPECT_EQ(LoadU16LE(&f[14]), 480);
        EXPECT_EQ(f[65], c.planes) << c.bits;
        EXPECT_EQ(LoadU16LE(&f[66]), c.bytesPerLine) << c.bits;
        EXPECT_EQ(LoadU16LE(&f[68]), 1);
        // Height 10 is written as 16 scan lines, the last 6 zero.
        const std::size_t lineSize = static_cast<std::size_t>(c.bytesPerLine) * c.planes;
        const std::size_t tail = c.bits == 8 ? 769 : 0;
        // For 8 bits this is 128 + 16 x 6 + 769 = 993 bytes, for 24 bits 128 + 16 x 18 = 416.
        // Checking the size first keeps the indexing below inside the file.
        ASSERT_EQ(f.size(), 128 + 16 * lineSize + tail) << c.bits;
        for (std::size_t i = 128 + 10 * lineSize; i < 128 + 16 * lineSize; ++i)
            ASSERT_EQ(f[i], 0) << c.bits << " at " << i;
        if (c.bits == 24) {
            for (int line = 0; line < 10; ++line)
                for (int plane = 0; plane < 3; ++plane)
                    EXPECT_EQ(f[128 + line * lineSize + plane * 6 + 5], 0) << "line " << line;
        }
        if (c.bits < 8) {
            const auto info = Inspect(dib);
            for (std::size_t i = 0; i < info.colours.size(); ++i)
                EXPECT_EQ(RGB(f[16 + 3 * i], f[17 + 3 * i], f[18 + 3 * i]), Colour(info, static_cast<int>(i)));
        }
    }
}

TEST_F(PcxWriter, WidestLinesKeepTheirLengthInTheHeader)
{
    // 65535 pixels at one byte per plane: the even length 65536 cannot be written, so the
    // lines are 65535 bytes long and the header says so.
    constexpr int kWidth = 0xFFFF;
    for (int bits : {8, 24}) {
        options.rle = 0;
        const GlobalBlock dib = TestPicture(kWidth, 1, bits);
        const Bytes f = Write(dib);
        const std::size_t planes = bits == 24 ? 3 : 1;
        const std::size_t tail = bits == 8 ? 769 : 0;
        ASSERT_EQ(f.size(), 128 + 8 * planes * kWidth + tail) << bits;
        EXPECT_EQ(LoadU16LE(&f[66]), kWidth) << bits;
        MessageLog quiet;
        const GlobalBlock back = ReadPcxFile(dir.Path("w.pcx"));
        ASSERT_TRUE(back) << bits;
        for (int x : {0, 1, 255, kWidth - 2, kWidth - 1})
            EXPECT_EQ(PixelValue(back, x, 0), PixelValue(dib, x, 0)) << bits << " bits, x " << x;
    }
}

// Widths 1, 9 and 37 leave unused bits or fill bytes at the end of a line, and height 13 makes the
// writer add 3 rows; none of these may disturb the pixels read back. Indices and colours are both
// compared, since the colour table is stored apart from the pixels.
TEST_F(PcxWriter, WrittenPicturesReadBackWithTheSameIndicesAndColours)
{
    for (int rle : {1, 0})
        for (int bits : {1, 4, 8, 24})
            for (int width : {1, 9, 37}) {
                options.rle = rle;
                const GlobalBlock dib = TestPicture(width, 13, bits);
                Write(dib);
                MessageLog quiet;
                const GlobalBlock back = ReadPcxFile(dir.Path("w.pcx"));
                ASSERT_TRUE(back) << bits;
                const auto a = Inspect(dib);
                const auto b = Inspect(back);
                ASSERT_EQ(b.header.biBitCount, bits);
                ASSERT_EQ(b.header.biWidth, width);
                for (int y = 0; y < 13; ++y)
                    for (int x = 0; x < width; ++x) {
                        ASSERT_EQ(PixelValue(back, x, y), PixelValue(dib, x, y)) << bits << " bits " << x << "," << y;
                        ASSERT_EQ(PixelRgb(back, x, y), PixelRgb(dib, x, y)) << bits << " bits " << x << "," << y;
                    }
                EXPECT_EQ(options.depth, bits);
            }
}

TEST_F(PcxWriter, FilesOfManyWritePiecesReadBackWhole)
{
    // Scattered values, so that the run-length code stays near the raw size and every file
    // spans several of the pieces the writer hands to the file.
    auto scattered = [](int x, int y) {
        std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
        h = (h ^ (h >> 13)) * 0x5BD1E995u;
        return h ^ (h >> 15);
    };
    struct Case {
        int bits;
        int width;
        int height;
    };
    const Case cases[] = {{24, 701, 403}, {8, 1001, 601}, {4, 4001, 301}, {1, 6001, 999}};
    for (int rle : {1, 0})
        for (const auto& c : cases) {
            options.rle = rle;
            const GlobalBlock dib =
                MakeDib(c.width, c.height, c.bits, c.bits == 24 ? std::vector<COLORREF>{} : Palette(1 << c.bits),
                        [&](int x, int y) {
                            return c.bits == 24 ? scattered(x, y) & 0xFFFFFF : scattered(x, y) % (1u << c.bits);
                        });
            const Bytes f = Write(dib);
            // A file longer than two buffers cannot go out in two pieces, so the joins between
            // pieces are tested as well.
            ASSERT_GT(f.size(), 2 * BufferedFileWriter::kBufferSize) << c.bits << " bits, rle " << rle;
            if (!rle) {
                const std::size_t planes = c.bits == 24 ? 3 : c.bits == 4 ? 4 : 1;
                const std::size_t tail = c.bits == 8 ? 769 : 0;
                // The height is rounded up to a multiple of 8: 403 gives 410 / 8 * 8 = 408. Only
                // raw files have a size that can be worked out this way.
                EXPECT_EQ(f.size(), 128 + (c.height + 7) / 8 * 8 * planes * LoadU16LE(&f[66]) + tail) << c.bits;
            }
            MessageLog quiet;
            const GlobalBlock back = ReadPcxFile(dir.Path("w.pcx"));
            ASSERT_TRUE(back) << c.bits << " bits, rle " << rle;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    ASSERT_EQ(PixelValue(back, x, y), PixelValue(dib, x, y))
                        << c.bits << " bits, rle " << rle << " at " << x << "," << y;
        }
}

// The raw picture comes to 128 + 304 x 3000 = 912128 bytes, so there is much left to write when
// the failure comes. The writer then returns 0 and gives one message, not one for each remaining
// piece.
TEST_F(PcxWriter, AWriteThatFailsMidwayIsAnError)
{
    // A device that takes no byte: the first piece of the scan lines fails.
    for (int rle : {1, 0}) {
        options.rle = rle;
        MessageLog log;
        EXPECT_EQ(WritePcxFile("/dev/full", TestPicture(1000, 300, 24), options), 0) << rle;
        EXPECT_EQ(log.texts(), (std::vector<std::string>{"Error saving PCX-data!"})) << rle;
    }
}

TEST_F(PcxWriter, RefusalsAndTheirMessages)
{
    Write(GlobalBlock{}, 0);
    EXPECT_EQ(messages, (std::vector<std::string>{"no DIB available!"}));

    // An OS/2 header (12 bytes) is refused, leaving an empty file.
    GlobalBlock os2 = GlobalBlock::Allocate(12 + 6 + 4);
    StoreU32LE(os2.data(), 12);
    const Bytes empty = Write(os2, 0);
    EXPECT_EQ(messages, (std::vector<std::string>{"No support of OS/2-Bitmap!"}));
    EXPECT_TRUE(empty.empty());
    EXPECT_TRUE(std::filesystem::exists(dir.Path("w.pcx")));

    GlobalBlock rle = TestPicture(4, 4, 8);
    // Byte 16 of a BITMAPINFOHEADER is biCompression, so this relabels plain pixel data without
    // changing it.
    StoreU32LE(rle.data() + 16, 1); // BI_RLE8 with nonsense data still expands
    Write(rle, 1);
    EXPECT_TRUE(messages.empty());
    GlobalBlock mono = TestPicture(4, 4, 1);
    StoreU32LE(mono.data() + 16, 1); // no run-length form exists at 1 bit
    Write(mono, 0);
    EXPECT_EQ(messages, (std::vector<std::string>{"Error in RLE-Bitmap!"}));
    StoreU32LE(rle.data() + 16, 2); // RLE4 named at 8 bits: a damaged header
    Write(rle, 0);
    EXPECT_EQ(messages, (std::vector<std::string>{"Error in RLE-Bitmap!"}));

    GlobalBlock deep = MakeDib(2, 2, 32, {}, [](int, int) { return 0u; });
    Write(deep, 0);
    EXPECT_EQ(messages, (std::vector<std::string>{"Unknown color-format in DIB!"}));
    EXPECT_EQ(options.depth, 32);

    MessageLog log;
    EXPECT_EQ(WritePcxFile(dir.Path("none/x.pcx"), TestPicture(2, 2, 1), options), 0);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"can't create PCX-File!"}));
}

TEST_F(PcxWriter, NetpbmReadsOurFilesWithTheSamePixels)
{
    for (int rle : {1, 0})
        for (int bits : {1, 4, 8, 24}) {
            options.rle = rle;
            // pcxtoppm looks for the 256-colour tail right after the picture's own scan lines,
            // not 769 bytes before the end, so at 8 bits the height is a multiple of 8 here
            // (the writer fills up to one).
            const GlobalBlock dib = TestPicture(23, bits == 8 ? 16 : 11, bits);
            Bytes file = Write(dib);
            if (!rle) {
                // pcxtoppm reads run-length files only: the raw scan lines are given to it with
                // every byte as a literal (0xC0 and above escaped), which keeps their layout.
                Bytes coded(file.begin(), file.begin() + 128);
                coded[2] = 1;
                // The tail is not run-length coded, so it stays out of the loop and is copied as
                // it is.
                const std::size_t end = file.size() - (bits == 8 ? 769 : 0);
                for (std::size_t i = 128; i < end; ++i) {
                    if (file[i] >= 0xC0)
                        coded.push_back(0xC1);
                    coded.push_back(file[i]);
                }
                coded.insert(coded.end(), file.begin() + static_cast<std::ptrdiff_t>(end), file.end());
                dir.Write("w.pcx", coded);
            }
            const auto tool = RunTool("pcxtoppm", {dir.Path("w.pcx")});
            ASSERT_EQ(tool.exitCode, 0) << bits << " bits, rle " << rle << ": " << tool.err;
            const auto pic = ParsePnm(tool.out);
            ASSERT_TRUE(pic);
            EXPECT_EQ(pic->rgb, DibPicture(dib).rgb) << bits << " bits, rle " << rle;
        }
}

TEST(PcxInterop, FilesOfNetpbmReadWithTheSamePixels)
{
    struct Case {
        int colours;
        std::vector<std::string> args;
        int bits;
    };
    const Case cases[] = {{2, {}, 1}, {16, {}, 4}, {200, {"-8bit"}, 8}, {5000, {"-24bit"}, 24}};
    TempDir dir;
    for (const auto& c : cases) {
        Picture pic;
        pic.width = 29;
        pic.height = 14;
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x) {
                // The sum is at most 28 x 31 + 13 x 17 + 28 x 13 = 1453, so for 5000 the modulo
                // changes nothing; for 2, 16 and 200 it keeps the picture to at most that many
                // colours, few enough for the depth listed.
                const int i = (x * 31 + y * 17 + x * y) % c.colours;
                pic.rgb.push_back(static_cast<std::uint32_t>(((i * 7) % 256) << 16 | ((i / 3) % 256) << 8 | (i % 256)));
            }
        const auto tool = RunTool("ppmtopcx", c.args, MakePpm(pic));
        ASSERT_EQ(tool.exitCode, 0) << tool.err;
        MessageLog log;
        const GlobalBlock dib = ReadPcxFile(dir.Write("n.pcx", tool.out));
        ASSERT_TRUE(dib) << c.colours;
        EXPECT_TRUE(log.texts().empty());
        EXPECT_EQ(Inspect(dib).header.biBitCount, c.bits);
        EXPECT_EQ(DibPicture(dib).rgb, pic.rgb) << c.colours << " colours";
    }
}
