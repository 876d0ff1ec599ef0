/*
 * Feeds TIFF files to ReadTiffFile and checks the DIB that comes back together with the messages
 * shown on the way. Most files are made in memory with TiffBuilder: the strips are appended first,
 * because the tags written after them need their offsets, and ReadTiff then puts the bytes into a
 * temporary file and reads it. A refused file gives an empty block and its messages, while a
 * damaged strip still gives a picture, with zeros where nothing was decoded. The last test lets
 * pnmtotiff and tiffcp write the files and compares the pixels with the PNM source they were made
 * from.
 */
#include <gtest/gtest.h>

#include "codecs/tiff_reader.h"
#include "tests/codecs/codec_test_support.h"
#include "tests/codecs/tiff_test_support.h"

using namespace codec_test;

namespace {

struct Read {
    // Empty when the reader refused the file, so tests check it before they look at pixels.
    GlobalBlock dib;
    std::vector<std::string> messages;
};

// The log has to exist before ReadTiffFile runs, since it collects the messages of the read; they
// are copied into the result because the log ends with this function.
Read ReadTiff(const Bytes& bytes)
{
    TempDir dir;
    MessageLog log;
    Read r;
    r.dib = ReadTiffFile(dir.Write("t.tif", bytes));
    r.messages = log.texts();
    return r;
}

// An image of one kind with its rows in uncompressed strips of rowsPerStrip rows.
struct Kind {
    const char* name;
    // 0 is grey with white as zero, 1 grey with black as zero, 2 RGB and 3 palette.
    std::uint16_t photometric;
    std::uint16_t samples;
    // One entry per sample, so RGB has three.
    std::vector<std::uint16_t> bits;
    int width;
    int length;
    Bytes rows; // all rows, uncompressed
    // All reds, then all greens, then all blues, 16 bits each; when empty, no colour map tag is
    // written.
    std::vector<std::uint16_t> colorMap;
};

// The end is held to the size of b, so a last strip may come out short: 6 bytes from 12 of a
// 15-byte image give 3. The start is not held, so from must not exceed b.size().
Bytes Slice(const Bytes& b, std::size_t from, std::size_t n)
{
    return Bytes(b.begin() + from, b.begin() + std::min(b.size(), from + n));
}

Bytes BuildKind(const Kind& k, bool bigEndian, int rowsPerStrip, std::size_t rowBytes)
{
    TiffBuilder t(bigEndian);
    std::vector<std::uint32_t> offsets, counts;
    for (int first = 0; first < k.length; first += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, k.length - first);
        const Bytes strip = Slice(k.rows, first * rowBytes, rows * rowBytes);
        offsets.push_back(t.Append(strip));
        counts.push_back(static_cast<std::uint32_t>(strip.size()));
    }
    // Tags go by number here and in the tests below: 256 width, 257 length, 258 bits per sample,
    // 259 compression, 262 photometric, 273 strip offsets, 277 samples per pixel, 278 rows per
    // strip, 279 strip byte counts, 282 and 283 resolution across and down, 296 its unit, 317
    // predictor, 320 colour map.
    t.Long(256, static_cast<std::uint32_t>(k.width)).Short(257, static_cast<std::uint16_t>(k.length));
    t.Shorts(258, k.bits).Short(262, k.photometric).Short(277, k.samples);
    t.Longs(273, offsets).Short(278, static_cast<std::uint16_t>(rowsPerStrip)).Longs(279, counts);
    // The two resolutions differ so that swapped axes would be noticed. Unit 2 is the inch: 300 /
    // 0.0254 gives 11811 pixels per metre, and 150 / 0.0254 = 5905.5 is expected as 5905, cut and
    // not rounded.
    t.Rational(282, 300, 1).Rational(283, 150, 1).Short(296, 2);
    if (!k.colorMap.empty())
        t.Shorts(320, k.colorMap);
    return t.Build();
}

// Turns the DIB's colour table, stored blue first, into COLORREFs that compare directly with
// RGB().
std::vector<COLORREF> Colours(const GlobalBlock& dib)
{
    std::vector<COLORREF> c;
    for (const auto& q : Inspect(dib).colours)
        c.push_back(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
    return c;
}

// Makes a colour map of n entries per channel, zero but for the values in first. These fill it
// from the front, so they are reds up to index n - 1; first may hold at most 3 * n values.
std::vector<std::uint16_t> MapOf(int n, const std::vector<std::uint16_t>& first)
{
    std::vector<std::uint16_t> map(3 * n, 0);
    for (std::size_t i = 0; i < first.size(); ++i)
        map[i] = first[i];
    return map;
}

} // namespace

// Builds each kind once little-endian and once big-endian, with one row per strip, and wants the
// same DIB from both. The depth, palette and pixel values are then checked on the little-endian
// one alone, which the equality makes enough.
TEST(TiffReader, ImageKindsReadAlikeInBothByteOrders)
{
    // Palette: red[0] 0xFFFF, red[1] 0x8000, green[0] 0x1234, blue[0] 0xFF00.
    std::vector<std::uint16_t> map16 = MapOf(16, {});
    // With 16 entries per channel, green[0] is at index 16 and blue[0] at 32. The colours expected
    // below are the high bytes of these values: 0x1234 becomes 0x12 = 18 and 0x8000 becomes 128.
    map16[0] = 0xFFFF;
    map16[1] = 0x8000;
    map16[16] = 0x1234;
    map16[32] = 0xFF00;
    struct Case {
        Kind kind;
        // Palette indices, or 0xRRGGBB at 24 bits, from the top row down and left to right.
        std::vector<std::uint32_t> values;
        // Just the start of the palette is compared; empty for RGB, which has none.
        std::vector<COLORREF> firstColours;
        int depth;
    };
    // Rows are padded to whole bytes: 10 bilevel pixels take 0xA5 0xC0, of which the last six bits
    // must not appear as pixels. With white as zero the pixel values stay as stored, 0x40 giving
    // 0, 1, 0, and the palette runs backwards instead, from 255 at index 0. Grey of 4 bits is
    // spread over the full range in steps of 255 / 15 = 17.
    const Case cases[] = {
        {{"bilevel black is zero", 1, 1, {1}, 10, 2, {0xA5, 0xC0, 0x0F, 0xFF}},
         {1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1},
         {RGB(0, 0, 0), RGB(255, 255, 255)},
         1},
        {{"bilevel white is zero", 0, 1, {1}, 3, 1, {0x40}}, {0, 1, 0}, {RGB(255, 255, 255), RGB(0, 0, 0)}, 1},
        {{"4-bit grey", 1, 1, {4}, 3, 1, {0x1F, 0x70}},
         {1, 15, 7},
         {RGB(0, 0, 0), RGB(17, 17, 17), RGB(34, 34, 34), RGB(51, 51, 51)},
         4},
        {{"8-bit white is zero", 0, 1, {8}, 2, 1, {0, 200}}, {0, 200}, {RGB(255, 255, 255), RGB(254, 254, 254)}, 8},
        {{"4-bit palette", 3, 1, {4}, 2, 1, {0x10}, map16}, {1, 0}, {RGB(255, 18, 255), RGB(128, 0, 0)}, 4},
        {{"RGB", 2, 3, {8, 8, 8}, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
         {0x010203, 0x040506, 0x070809, 0x0A0B0C},
         {},
         24},
    };
    for (const auto& c : cases) {
        const std::size_t rowBytes = c.kind.rows.size() / c.kind.length;
        const Read little = ReadTiff(BuildKind(c.kind, false, 1, rowBytes));
        const Read big = ReadTiff(BuildKind(c.kind, true, 1, rowBytes));
        ASSERT_TRUE(little.dib) << c.kind.name;
        ASSERT_TRUE(big.dib) << c.kind.name;
        EXPECT_TRUE(little.messages.empty() && big.messages.empty()) << c.kind.name;
        EXPECT_EQ(little.dib.size(), big.dib.size());
        EXPECT_TRUE(std::equal(little.dib.bytes().begin(), little.dib.bytes().end(), big.dib.bytes().begin()))
            << c.kind.name;
        const auto info = Inspect(little.dib);
        EXPECT_EQ(info.header.biBitCount, c.depth) << c.kind.name;
        // The table is always full size, 2, 16 or 256 colours, even when the pixels use fewer.
        EXPECT_EQ(info.header.biClrUsed, c.depth == 24 ? 0u : 1u << c.depth);
        EXPECT_EQ(info.header.biClrImportant, 0u);
        EXPECT_EQ(info.header.biXPelsPerMeter, 11811) << c.kind.name; // 300 dpi
        EXPECT_EQ(info.header.biYPelsPerMeter, 5905);
        EXPECT_EQ(AllValues(little.dib), c.values) << c.kind.name;
        const auto colours = Colours(little.dib);
        for (std::size_t i = 0; i < c.firstColours.size(); ++i)
            EXPECT_EQ(colours[i], c.firstColours[i]) << c.kind.name << " colour " << i;
    }
}

// The same 15 pixels are stored with different strip lists, and each file must read alike. What
// varies is the type of the offsets and counts, whether they fit into the four value bytes of a
// directory entry, and whether RowsPerStrip is there.
TEST(TiffReader, StripLayouts)
{
    // 3 × 5 grey image, rows 10.., 20.., ...
    Bytes rows;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            rows.push_back(static_cast<std::uint8_t>(10 * (y + 1) + x));
    // Sets neither compression nor samples per pixel, so the reader has to assume uncompressed
    // data of one sample.
    auto base = [](TiffBuilder& t) { t.Short(256, 3).Short(257, 5).Short(258, 8).Short(262, 1); };
    struct Case {
        const char* name;
        Bytes file;
    };
    std::vector<Case> cases;
    {
        // Strips of 2 rows, the last one of 1 row; SHORT offsets and counts.
        TiffBuilder t;
        // Three SHORTs take 6 bytes, more than the 4 an entry can hold, so the entry has to point
        // to them.
        std::vector<std::uint16_t> offsets, counts;
        for (int first = 0; first < 5; first += 2) {
            const Bytes strip = Slice(rows, first * 3, 6);
            offsets.push_back(static_cast<std::uint16_t>(t.Append(strip)));
            counts.push_back(static_cast<std::uint16_t>(strip.size()));
        }
        base(t);
        t.Shorts(273, offsets).Short(278, 2).Shorts(279, counts);
        cases.push_back({"short last strip", t.Build()});
    }
    {
        TiffBuilder t;
        const std::uint32_t at = t.Append(rows);
        base(t);
        // Without tag 278 the one strip holds the whole image.
        t.Long(273, at).Long(279, static_cast<std::uint32_t>(rows.size()));
        cases.push_back({"no RowsPerStrip, offset in the entry", t.Build()});
    }
    {
        // Two strips whose SHORT offsets and counts are held in the entries themselves.
        TiffBuilder t;
        const auto a = static_cast<std::uint16_t>(t.Append(Slice(rows, 0, 9)));
        const auto b = static_cast<std::uint16_t>(t.Append(Slice(rows, 9, 6)));
        base(t);
        // The strips hold 3 and 2 rows of 3 bytes, hence counts of 9 and 6. RowsPerStrip is a LONG
        // here and a SHORT in the first case, and both must be accepted.
        t.Shorts(273, {a, b}).Long(278, 3).Shorts(279, {9, 6});
        cases.push_back({"two SHORTs in the entry", t.Build()});
    }
    for (const auto& c : cases) {
        const Read r = ReadTiff(c.file);
        ASSERT_TRUE(r.dib) << c.name;
        EXPECT_TRUE(r.messages.empty()) << c.name;
        std::vector<std::uint32_t> want(rows.begin(), rows.end());
        EXPECT_EQ(AllValues(r.dib), want) << c.name;
        EXPECT_EQ(Inspect(r.dib).header.biXPelsPerMeter, 0) << c.name; // no resolution, inch
    }
}

TEST(TiffReader, ResolutionFollowsTheUnit)
{
    struct Case {
        std::uint16_t unit;      // 0: no unit tag
        std::uint32_t numerator; // 0: no resolution tags
        std::uint32_t denominator;
        LONG want;
    };
    // Unit 2, or none, counts per inch: 72 / 0.0254 = 2834.6 becomes 2834. Unit 3 counts per
    // centimetre, so 2953/100 becomes 2953 per metre. Unit 1 with a resolution is taken like
    // inches, 100 giving 3937, but without one it gives the fixed value 2953. A missing resolution
    // with no unit, or a denominator of zero, gives 0.
    const Case cases[] = {{2, 300, 1, 11811}, {0, 72, 1, 2834},  {3, 2953, 100, 2953}, {3, 3780, 100, 3780},
                          {1, 0, 0, 2953},    {1, 100, 1, 3937}, {0, 0, 0, 0},         {2, 300, 0, 0}};
    for (const auto& c : cases) {
        TiffBuilder t;
        // One bilevel pixel is enough, as the header alone is checked; depth and photometric are
        // left to their defaults.
        const std::uint32_t at = t.Append({0x80});
        t.Short(256, 1).Short(257, 1).Long(273, at).Long(279, 1);
        if (c.unit)
            t.Short(296, c.unit);
        // Written as soon as either number is set, so that 300/0 really reaches the file.
        if (c.numerator || c.denominator)
            t.Rational(282, c.numerator, c.denominator).Rational(283, c.numerator, c.denominator);
        const Read r = ReadTiff(t.Build());
        ASSERT_TRUE(r.dib);
        EXPECT_EQ(Inspect(r.dib).header.biXPelsPerMeter, c.want) << c.unit << " " << c.numerator;
        EXPECT_EQ(Inspect(r.dib).header.biYPelsPerMeter, c.want);
    }
}

// Decodes one stream that passes through code widths of 9, 10 and 11 bits, with and without the
// predictor, and has libtiff's tool confirm the result. A width changed one code too early or too
// late would garble the pixels after it.
TEST(TiffReader, LzwWidthGrowsAt511And1023AndPredictorAddsTheLeftPixel)
{
    // Literal codes only: entry 510 is added by the 253rd code after the first, and from then
    // on codes are 10 bits wide; 11 bits after entry 1022.
    std::vector<int> codes = {256};
    Bytes pixels;
    // The values stay below 251, so each is its own code. Every code after the first adds a table
    // entry that is never used, which makes the width depend on the count alone: 1300 pixels add
    // 1299 entries, the last being 1556, so 12 bits are not reached.
    for (int i = 0; i < 1300; ++i) {
        pixels.push_back(static_cast<std::uint8_t>((i * 7) % 251));
        codes.push_back(pixels.back());
    }
    codes.push_back(257);
    const Bytes lzw = PackTiffLzw(codes);
    // Both rounds use the same strip and differ only in tag 317, where 1 means no prediction.
    for (int predictor : {1, 2}) {
        TiffBuilder t;
        const std::uint32_t at = t.Append(lzw);
        t.Short(256, 1300).Short(257, 1).Short(258, 8).Short(259, 5).Short(262, 1).Long(273, at);
        t.Long(279, static_cast<std::uint32_t>(lzw.size())).Short(317, static_cast<std::uint16_t>(predictor));
        const Bytes file = t.Build();
        const Read r = ReadTiff(file);
        ASSERT_TRUE(r.dib);
        EXPECT_TRUE(r.messages.empty());
        // A byte on purpose, as the predictor adds modulo 256: the differences 0, 7, 14, 21 give
        // 0, 7, 21, 42, and further on 252 + 63 gives 59.
        std::uint8_t sum = 0;
        for (int x = 0; x < 1300; ++x) {
            sum = static_cast<std::uint8_t>(predictor == 2 ? sum + pixels[x] : pixels[x]);
            ASSERT_EQ(PixelValue(r.dib, x, 0), sum) << "predictor " << predictor << " x " << x;
        }
        // libtiff reads the same stream the same way.
        TempDir dir;
        const auto tool = RunTool("tifftopnm", {dir.Write("w.tif", file)});
        ASSERT_EQ(tool.exitCode, 0) << tool.err;
        const auto pic = ParsePnm(tool.out);
        ASSERT_TRUE(pic);
        EXPECT_EQ(pic->rgb, DibPicture(r.dib).rgb) << "predictor " << predictor;
    }
}

TEST(TiffReader, PredictorOnRgbAndPackBits)
{
    // Two RGB pixels (10, 20, 30) and (+1, +2, +3) as differences; PackBits: literal 3, run.
    const Bytes packed = {0x05, 10, 20, 30, 1, 2, 3, 0xFD, 7, 0x80};
    TiffBuilder t;
    const std::uint32_t at = t.Append(packed);
    t.Short(256, 2).Short(257, 2).Shorts(258, {8, 8, 8}).Short(259, 32773).Short(262, 2).Short(277, 3);
    t.Long(273, at).Long(279, static_cast<std::uint32_t>(packed.size())).Short(317, 2);
    const Read r = ReadTiff(t.Build());
    ASSERT_TRUE(r.dib);
    // Each difference is added to the same channel of the pixel to the left, three bytes back: 10
    // + 1, 20 + 2 and 30 + 3 give 0x0B1621. The sums start afresh in each row, so the second row
    // begins with plain 7s.
    EXPECT_EQ(PixelValue(r.dib, 0, 0), 0x0A141Eu);
    EXPECT_EQ(PixelValue(r.dib, 1, 0), 0x0B1621u);
    // Second row: the run of four 7s, the rest of the strip buffer zero: 7 7 7 | 7 0 0.
    EXPECT_EQ(PixelValue(r.dib, 0, 1), 0x070707u);
    // The missing bytes count as differences of zero, so green and blue repeat the left pixel's 7
    // while red is 7 + 7 = 14.
    EXPECT_EQ(PixelValue(r.dib, 1, 1), 0x0E0707u);
}

// Each file must give no picture and exactly the listed messages, in that order and number. Most
// cases start from a readable 4 × 4 grey image and change a single tag, so that the refusal can
// come from nothing else.
TEST(TiffReader, RefusedFilesShowTheirMessages)
{
    // extra runs after the basic tags because some cases set 258, 262 or 273 a second time, and
    // there the later value has to count.
    auto image = [](const std::function<void(TiffBuilder&)>& extra, std::uint16_t bits = 8) {
        TiffBuilder t;
        const std::uint32_t at = t.Append(Bytes(16, 0));
        t.Short(256, 4).Short(257, 4).Short(258, bits).Short(262, 1).Long(273, at).Long(279, 16);
        extra(t);
        return t.Build();
    };
    auto with = [&](std::uint16_t tag, std::uint16_t value, std::uint16_t bits = 8) {
        return image([=](TiffBuilder& t) { t.Short(tag, value); }, bits);
    };
    struct Case {
        const char* name;
        Bytes file;
        std::vector<std::string> messages;
    };
    std::vector<Case> cases;
    // The two byte order letters must agree; a mixture of II and MM is no TIFF file.
    cases.push_back({"byte order", Bytes{'I', 'M', 42, 0, 8, 0, 0, 0}, {"no TIFF-File!"}});
    cases.push_back({"empty", Bytes{}, {"no TIFF-File!"}});
    cases.push_back({"id", Bytes{'I', 'I', 43, 0, 8, 0, 0, 0}, {"Wrong TIFF-ID!"}});
    // An offset of 0 to the first directory means that there is none.
    cases.push_back({"no IFD", Bytes{'M', 'M', 0, 42, 0, 0, 0, 0}, {"no IFD!"}});
    {
        TiffBuilder t;
        t.Short(256, 4).Short(257, 4).Long(273, 8);
        cases.push_back({"no byte counts", t.Build(), {"TIFF-data not available!"}});
    }
    cases.push_back({"group 3", with(259, 3), {"Group 3 Fax-format no supported!"}});
    cases.push_back({"group 4", with(259, 4), {"Group 4 Fax-format no supported!"}});
    cases.push_back({"JPEG", with(259, 6), {"JPEG-format no supported!"}});
    // One message is expected for each of the two tags, so the reader must go on checking after
    // the first.
    cases.push_back({"fill order 2 and planar 2",
                     image([](TiffBuilder& t) { t.Short(266, 2).Short(284, 2); }),
                     {"not supported!", "not supported!"}});
    cases.push_back({"extra samples", with(338, 1), {"not supported!"}});
    cases.push_back({"predictor at 4 bits", with(317, 2, 4), {"not supported!"}});
    cases.push_back({"tiles", with(322, 16), {"not supported!"}});
    cases.push_back({"separated", with(262, 5), {"not supported!"}});
    cases.push_back({"CIE Lab", with(262, 8), {"not supported!"}});
    cases.push_back({"RGB of 1 sample", with(262, 2), {"Wrong color-format in TIFF-File!"}});
    cases.push_back({"palette of 1 bit", with(262, 3, 1), {"Wrong color-format in TIFF-File!"}});
    cases.push_back({"grey of 16 bits", with(258, 16), {"Wrong color-format in TIFF-File!"}});
    // Compression 2 is named as CCITT at 1 bit per pixel only and is unknown at 8 bits. These
    // cases show the reason and then the general decoding error, whereas 3, 4 and 6 above show a
    // single message.
    cases.push_back(
        {"CCITT at 1 bit", with(259, 2, 1), {"CCITT-compressing no supported!", "Error decoding TIFF-File!"}});
    cases.push_back({"CCITT at 8 bits", with(259, 2), {"Unknown compressing format!", "Error decoding TIFF-File!"}});
    cases.push_back({"compression 7", with(259, 7), {"Unknown compressing format!", "Error decoding TIFF-File!"}});
    {
        TiffBuilder t;
        t.Short(256, 4).Short(257, 4).Short(258, 8).Long(273, 4000).Long(279, 16);
        cases.push_back({"strip beyond the file", t.Build(), {"Error decoding TIFF-File!"}});
    }
    {
        TiffBuilder t;
        // The largest signed 32-bit number: added to the offset 8 it would overflow a signed
        // 32-bit sum, so the bounds check must hold for such counts too.
        t.Short(256, 4).Short(257, 4).Short(258, 8).Long(273, 8).Long(279, 0x7FFFFFFF);
        cases.push_back({"count beyond the file", t.Build(), {"Error decoding TIFF-File!"}});
    }
    {
        TiffBuilder t;
        // Four rows at one row per strip need four strips, but offset and count are given for one.
        t.Short(256, 4).Short(257, 4).Short(278, 1).Long(273, 8).Long(279, 4);
        cases.push_back({"fewer strips listed than rows need", t.Build(), {"Error decoding TIFF-File!"}});
    }
    cases.push_back({"empty strip list", image([](TiffBuilder& t) { t.Entry(273, 4, 0, 0); }), {"not supported!"}});
    for (const auto& c : cases) {
        const Read r = ReadTiff(c.file);
        EXPECT_FALSE(r.dib) << c.name;
        EXPECT_EQ(r.messages, c.messages) << c.name;
    }
    MessageLog log;
    // Called directly, as ReadTiff would create the file; a path that can't be opened has a
    // message of its own.
    EXPECT_FALSE(ReadTiffFile("/nonexistent.tif"));
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Can't read TIFF-File!"}));
}

// A strip that ends early or holds a wrong code does not refuse the file: the picture is returned
// with what was decoded before that point and zeros after it. Only a wrong code is reported.
TEST(TiffReader, DamagedStripsKeepWhatWasDecoded)
{
    struct Case {
        const char* name;
        std::uint16_t compression;
        Bytes strip;
        std::vector<std::uint32_t> values; // 4 × 2 grey
        std::vector<std::string> messages;
    };
    // After 5 and 6 the next free code is 259, so 300 is wrong and the 7 behind it is not decoded.
    // Code 258 directly after the clear code has no string before it to extend. In PackBits 0x81
    // asks for 128 copies, of which 8 fit, and 0x7F for 128 literals, of which 3 are there.
    // Uncompressed data counts by whole rows: of 6 bytes the first row's 4 are kept, and the 5 and
    // 6 of the incomplete row are dropped.
    const Case cases[] = {
        {"wrong LZW code", 5, PackTiffLzw({256, 5, 6, 300, 7}), {5, 6, 0, 0, 0, 0, 0, 0}, {"Wrong LZW-Code 300!"}},
        {"LZW first code not yet in the table",
         5,
         PackTiffLzw({256, 258, 258, 258, 257}),
         {0, 0, 0, 0, 0, 0, 0, 0},
         {"Wrong LZW-Code 258!"}},
        {"LZW without end", 5, PackTiffLzw({256, 1, 2, 258}), {1, 2, 1, 2, 0, 0, 0, 0}, {}},
        {"PackBits beyond the buffer", 32773, {0x81, 9, 0x81, 9, 0x81, 9, 0x81, 9}, {9, 9, 9, 9, 9, 9, 9, 9}, {}},
        {"PackBits literal cut", 32773, {0x7F, 1, 2, 3}, {1, 2, 3, 0, 0, 0, 0, 0}, {}},
        {"uncompressed, short", 1, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 0, 0, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        TiffBuilder t;
        const std::uint32_t at = t.Append(c.strip);
        t.Short(256, 4).Short(257, 2).Short(258, 8).Short(259, c.compression).Short(262, 1);
        t.Long(273, at).Long(279, static_cast<std::uint32_t>(c.strip.size()));
        const Read r = ReadTiff(t.Build());
        ASSERT_TRUE(r.dib) << c.name;
        EXPECT_EQ(AllValues(r.dib), c.values) << c.name;
        EXPECT_EQ(r.messages, c.messages) << c.name;
    }
}

TEST(TiffReader, ACutStripIsZeroWhereTheStripBeforeItWasNot)
{
    // 4 × 4 grey in strips of two rows: the first strip full of 9s, the second cut short. Its
    // rows keep what was decoded and are zero after it, never bytes of the strip before.
    struct Case {
        const char* name;
        std::uint16_t compression;
        Bytes full;
        Bytes cut;
        std::vector<std::uint32_t> second; // the values of rows 2 and 3
    };
    // Codes 258 and 259 are each used while still the next free code, so each is the string before
    // it plus its own first byte. The strings make 9 bytes for a strip of 8, so the first strip is
    // certainly full and the last byte is cut off.
    const Bytes nines = PackTiffLzw({256, 9, 258, 259, 259, 257}); // 9, 99, 999, 999
    const Case cases[] = {
        {"LZW", 5, nines, PackTiffLzw({256, 5, 6, 257}), {5, 6, 0, 0, 0, 0, 0, 0}},
        // 3 bytes hold the clear code and 5, and only part of 6.
        {"LZW cut inside a code", 5, nines, Slice(PackTiffLzw({256, 5, 6, 257}), 0, 3), {5, 0, 0, 0, 0, 0, 0, 0}},
        {"PackBits", 32773, {0xF9, 9}, {0x01, 5, 6}, {5, 6, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        TiffBuilder t;
        const std::uint32_t first = t.Append(c.full);
        const std::uint32_t second = t.Append(c.cut);
        t.Short(256, 4).Short(257, 4).Short(258, 8).Short(259, c.compression).Short(262, 1).Short(278, 2);
        t.Longs(273, {first, second});
        t.Longs(279, {static_cast<std::uint32_t>(c.full.size()), static_cast<std::uint32_t>(c.cut.size())});
        const Read r = ReadTiff(t.Build());
        ASSERT_TRUE(r.dib) << c.name;
        // The first strip's two rows are eight 9s; a 9 in the rows after them would be left over
        // from it.
        std::vector<std::uint32_t> want(8, 9);
        want.insert(want.end(), c.second.begin(), c.second.end());
        EXPECT_EQ(AllValues(r.dib), want) << c.name;
    }
}

// Each source is turned into a TIFF by pnmtotiff and read as it is, then rewritten by tiffcp in
// several layouts and read again. The expected pixels come from the PNM itself, so no TIFF code
// has a part in them.
TEST(TiffInterop, FilesOfNetpbmAndLibtiffReadWithTheSamePixels)
{
    // Sources: PBM, PGM of 16 and 256 levels, PPM of few colours (palette) and true colour.
    struct Source {
        const char* name;
        std::string pnm;
        std::vector<std::string> args;
        int depth;
    };
    // A maxval of 1 selects the packed bitmap form, which has no maxval line in its header; magic
    // must be P4 then. Otherwise each sample is written as one byte, so maxval may not exceed 255.
    auto pnm = [](const char* magic, int width, int height, int maxval, int channels,
                  const std::function<int(int, int, int)>& sample) {
        std::string s = std::string(magic) + "\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
        if (maxval > 1)
            s += std::to_string(maxval) + "\n";
        if (maxval == 1) {
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < (width + 7) / 8; ++x) {
                    int b = 0;
                    // The leftmost pixel goes to the highest bit. Past the row's end zeros are put
                    // in without asking sample: 37 pixels fill 5 bytes and leave 3 such bits.
                    for (int k = 0; k < 8; ++k)
                        b |= (x * 8 + k < width ? sample(x * 8 + k, y, 0) : 0) << (7 - k);
                    s += static_cast<char>(b);
                }
            return s;
        }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < channels; ++c)
                    s += static_cast<char>(sample(x, y, c));
        return s;
    };
    // Odd sizes on purpose: 37 pixels leave padding at 1 and 4 bits, and 23 rows leave a short
    // last strip at 4, 5 and 7 rows per strip.
    const int w = 37, h = 23;
    // The palette picture depends on x / 3 + y / 2 alone, which takes at most 24 values, so it
    // fits a colour table. The RGB picture has no more than 256 colours either, since its red
    // fixes green and blue; without -truecolor it would become a palette file as well.
    const Source sources[] = {
        {"bilevel", pnm("P4", w, h, 1, 1, [](int x, int y, int) { return (x * y + x) % 3 == 0; }), {}, 1},
        {"bilevel min-is-white",
         pnm("P4", w, h, 1, 1, [](int x, int y, int) { return (x + y) % 2; }),
         {"-miniswhite"},
         1},
        {"grey 16", pnm("P5", w, h, 15, 1, [](int x, int y, int) { return (x + 2 * y) % 16; }), {}, 4},
        {"grey 256", pnm("P5", w, h, 255, 1, [](int x, int y, int) { return (x * 7 + y * 3) % 256; }), {}, 8},
        {"palette",
         pnm("P6", w, h, 255, 3, [](int x, int y, int c) { return ((x / 3 + y / 2) * (c + 3) * 29) % 256; }),
         {},
         8},
        {"RGB",
         pnm("P6", w, h, 255, 3, [](int x, int y, int c) { return (x * 5 + y * 11 + c * 80) % 256; }),
         {"-truecolor"},
         24},
    };
    struct Copy {
        const char* name;
        std::vector<std::string> args;
    };
    // Arguments for tiffcp: -c is the compression, -r the rows per strip and -B big-endian output.
    // An empty list means that pnmtotiff's file is read without a copy.
    const Copy copies[] = {
        {"as written", {}},
        {"none, strips of 5", {"-c", "none", "-r", "5"}},
        {"LZW", {"-c", "lzw"}},
        {"LZW predictor 2", {"-c", "lzw:2", "-r", "4"}},
        {"PackBits, big-endian", {"-c", "packbits", "-B", "-r", "7"}},
        {"LZW, big-endian", {"-c", "lzw", "-B"}},
    };
    TempDir dir;
    for (const auto& s : sources) {
        const Bytes input(s.pnm.begin(), s.pnm.end());
        const auto expected = ParsePnm(input);
        ASSERT_TRUE(expected);
        const auto made = RunTool("pnmtotiff", s.args, input);
        ASSERT_EQ(made.exitCode, 0) << made.err;
        const std::string original = dir.Write("src.tif", made.out);
        for (const auto& c : copies) {
            // Predictor 2 is only read at 8 bits per sample.
            const bool predictor = std::find(c.args.begin(), c.args.end(), "lzw:2") != c.args.end();
            if (predictor && s.depth != 8 && s.depth != 24)
                continue;
            std::string path = original;
            if (!c.args.empty()) {
                path = dir.Path("copy.tif");
                std::vector<std::string> args = c.args;
                args.push_back(original);
                args.push_back(path);
                const auto copied = RunTool("tiffcp", args);
                ASSERT_EQ(copied.exitCode, 0) << copied.err;
            }
            // A new log for each read, so that a message is counted against the file that caused
            // it.
            MessageLog log;
            const GlobalBlock dib = ReadTiffFile(path);
            ASSERT_TRUE(dib) << s.name << ", " << c.name;
            EXPECT_TRUE(log.texts().empty()) << s.name << ", " << c.name;
            EXPECT_EQ(Inspect(dib).header.biBitCount, s.depth) << s.name << ", " << c.name;
            // Colours are compared and not indices, so the order of a palette and the sense of
            // black and white in the file don't matter.
            EXPECT_EQ(DibPicture(dib).rgb, expected->rgb) << s.name << ", " << c.name;
        }
    }
}
