/*
 * Builds bitmaps in memory, writes them through WriteTiffFile into a temporary directory, and
 * checks the resulting bytes, tags, messages and decoded pixels. The fixture keeps one set of
 * export options and the messages of its latest write, so a test changes an option, writes,
 * inspects the returned bytes and may then read the same file back. Two tests bypass the writer
 * and check the PackBits and LZW encoders directly. Others hand the written files to external
 * tools, which must be installed for them to pass, so that the writer is not judged by the
 * project's own reader alone.
 */
#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include "codecs/tiff_reader.h"
#include "codecs/tiff_strip_encoders.h"
#include "codecs/tiff_writer.h"
#include "platform/kernel/endian.h"
#include "tests/codecs/codec_test_support.h"
#include "tests/codecs/tiff_test_support.h"
#include "tests/support/byte_append.h"

using namespace codec_test;

namespace {

// Green is 255 - i, so the entries differ from each other for any n up to 256. A pixel written
// with a wrong index therefore shows up as a wrong colour. Entry 20, for example, is (4, 235, 60),
// since 20 * 13 = 260 wraps to 4.
std::vector<COLORREF> Palette(int n)
{
    std::vector<COLORREF> c;
    for (int i = 0; i < n; ++i)
        c.push_back(RGB(i * 13 % 256, 255 - i, i * 3 % 256));
    return c;
}

// The 1-bit palette is exactly black and white, which the writer keeps at 1 bit; two other colours
// would turn the file into a 4-bit one. The patterns depend on both x and y, so swapped or shifted
// rows and columns change the picture.
GlobalBlock TestPicture(int width, int height, int bits)
{
    if (bits == 24)
        return MakeDib(width, height, 24, {}, [](int x, int y) {
            return static_cast<std::uint32_t>(((x * 9) % 256) << 16 | ((y * 5) % 256) << 8 | ((x ^ y) % 256));
        });
    if (bits == 1)
        return MakeDib(width, height, 1, {RGB(0, 0, 0), RGB(255, 255, 255)},
                       [](int x, int y) { return static_cast<std::uint32_t>((x * y + x / 3) % 2); });
    // There is one palette entry for each possible pixel value, and the modulo keeps indices
    // inside it: 16 entries and values 0 to 15 at 4 bits.
    const int n = 1 << bits;
    return MakeDib(width, height, bits, Palette(n),
                   [n](int x, int y) { return static_cast<std::uint32_t>((x + y * 3 + x * y / 5) % n); });
}

// Pixels that never repeat a pair soon, so that the LZW table fills.
GlobalBlock Noise(int width, int height)
{
    std::uint32_t seed = 99;
    // The lambda changes seed by reference, so each pixel depends on how many were asked for
    // before it. The seed restarts at 99 on each call, which makes equal sizes give equal
    // pictures. The top byte is returned because the low bits of such a generator repeat with
    // short periods.
    return MakeDib(width, height, 8, Palette(256), [&seed](int, int) {
        seed = seed * 1664525 + 1013904223;
        return seed >> 24;
    });
}

class TiffWriter : public ::testing::Test {
protected:
    // Passes the fixture's own options, which the writer may change: the depth it records there is
    // visible to the test and to later writes.
    Bytes Write(const GlobalBlock& dib, int expectResult = 1) { return WriteWith(options, dib, expectResult); }
    // Each call writes the same w.tif and replaces messages, so results of an earlier write must
    // be checked before the next one. A wrong return value is a non-fatal failure and the bytes
    // are still read.
    Bytes WriteWith(TiffExportSettings& settings, const GlobalBlock& dib, int expectResult = 1)
    {
        MessageLog log;
        EXPECT_EQ(WriteTiffFile(dir.Path("w.tif"), dib, settings), expectResult);
        messages = log.texts();
        return ReadBytes(dir.Path("w.tif"));
    }
    // Reads the file of the latest write that went through the fixture, and also expects the
    // reader to report nothing. The caller must test the block before using it.
    GlobalBlock ReadBack()
    {
        MessageLog quiet;
        GlobalBlock b = ReadTiffFile(dir.Path("w.tif"));
        EXPECT_TRUE(quiet.texts().empty());
        return b;
    }
    TempDir dir;
    std::vector<std::string> messages;
    TiffExportSettings options; // as the export dialog opens
};

// A missing tag is a non-fatal failure and yields an entry of zeros. A count of 0 without that
// failure therefore means that the entry is present and empty.
TiffEntryValue Find(const Bytes& file, std::uint16_t tag)
{
    for (const auto& [t, v] : TiffEntries(file))
        if (t == tag)
            return v;
    ADD_FAILURE() << "no tag " << tag;
    return {};
}

} // namespace

TEST_F(TiffWriter, DirectoryHasTwentyEntriesInOrder)
{
    const GlobalBlock dib = TestPicture(7, 5, 8);
    const Bytes f = Write(dib);
    ASSERT_GT(f.size(), 8u);
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 4), (Bytes{'I', 'I', 42, 0}));
    const auto entries = TiffEntries(f);
    // An entry takes 12 bytes, so 20 of them make the 240 used in the offsets below: 2 bytes of
    // entry count, 240 of entries, 4 of next-IFD offset.
    ASSERT_EQ(entries.size(), 20u);
    const std::pair<std::uint16_t, std::uint16_t> order[] = {
        {254, 4}, {255, 3}, {256, 4}, {257, 4}, {258, 3}, {259, 3}, {262, 3}, {266, 3}, {273, 4}, {274, 3},
        {277, 3}, {278, 3}, {279, 4}, {282, 5}, {283, 5}, {284, 3}, {296, 3}, {305, 2}, {306, 2}, {320, 3}};
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(entries[i].first, order[i].first) << i;
        EXPECT_EQ(entries[i].second.type, order[i].second) << i;
    }
    EXPECT_EQ(Find(f, 256).value, 7u);
    EXPECT_EQ(Find(f, 257).value, 5u);
    EXPECT_EQ(Find(f, 259).value, 32773u);
    EXPECT_EQ(Find(f, 262).value, 3u);
    EXPECT_EQ(Find(f, 296).value, 3u);
    // One strip: its offset 8 and byte count are held in the entries.
    EXPECT_EQ(Find(f, 273).count, 1u);
    EXPECT_EQ(Find(f, 273).value, 8u);
    // The values too long for an entry follow the IFD in their order.
    const std::uint32_t ifd = LoadLe32(f, 4);
    EXPECT_EQ(ifd % 2, 0u);
    EXPECT_EQ(LoadLe32(f, ifd + 2 + 240), 0u); // no next IFD
    const std::uint32_t values = ifd + 2 + 240 + 4;
    EXPECT_EQ(Find(f, 282).value, values);
    EXPECT_EQ(Find(f, 283).value, values + 8);
    // 2953 / 100 is 29.53 pixels per centimetre, the unit that value 3 of tag 296 selects; this is
    // about 75 per inch.
    EXPECT_EQ(LoadLe32(f, values), 2953u);
    EXPECT_EQ(LoadLe32(f, values + 4), 100u);
    const auto software = Find(f, 305);
    // The two rationals take 8 bytes each, so the text starts at 16. Its 17 characters and the
    // closing NUL make 18 bytes, which puts the date at 34; 19 characters and a NUL there put the
    // colour map at 54.
    EXPECT_EQ(software.value, values + 16);
    EXPECT_EQ(software.count, 18u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[software.value])), "PELKORAN.DLL V1.2");
    const auto date = Find(f, 306);
    EXPECT_EQ(date.value, values + 34);
    EXPECT_EQ(date.count, 20u);
    const std::string when(reinterpret_cast<const char*>(&f[date.value]));
    // The time of writing is not known to the test, so only the form is compared: a d stands for
    // any digit, other characters must match exactly.
    const std::string shape = "dddd:dd:dd dd:dd:dd";
    ASSERT_EQ(when.size(), shape.size()) << when;
    for (std::size_t i = 0; i < shape.size(); ++i)
        EXPECT_TRUE(shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(when[i])) != 0 : when[i] == shape[i])
            << when;
    const auto map = Find(f, 320);
    EXPECT_EQ(map.value, values + 54);
    EXPECT_EQ(map.count, 768u);
    const auto colours = Palette(256);
    for (int i = 0; i < 256; ++i) {
        // The map holds all reds, then all greens, then all blues, each plane being 256 SHORTs or
        // 512 bytes. Multiplying by 257 spreads 8 bits over the full 16-bit range: 255 becomes
        // 65535 and 13 becomes 3341.
        EXPECT_EQ(LoadLe16(f, map.value + 2 * i), GetRValue(colours[i]) * 257) << i;
        EXPECT_EQ(LoadLe16(f, map.value + 512 + 2 * i), GetGValue(colours[i]) * 257) << i;
        EXPECT_EQ(LoadLe16(f, map.value + 1024 + 2 * i), GetBValue(colours[i]) * 257) << i;
    }
    EXPECT_EQ(f.size(), map.value + 1536u);
}

TEST_F(TiffWriter, PicturesWithoutAPaletteHaveNineteenEntriesAndNoColorMap)
{
    for (int bits : {1, 24}) {
        const Bytes f = Write(TestPicture(7, 5, bits));
        const auto entries = TiffEntries(f);
        ASSERT_EQ(entries.size(), 19u) << bits;
        // Strictly ascending tags, as TIFF requires of a directory; an equal neighbour, meaning a
        // duplicate tag, fails too.
        for (std::size_t i = 1; i < entries.size(); ++i)
            EXPECT_LT(entries[i - 1].first, entries[i].first) << bits << " entry " << i;
        EXPECT_EQ(entries.back().first, 306) << bits;
        // The long values follow the 19 entries and the next-IFD word directly.
        const std::uint32_t ifd = LoadLe32(f, 4);
        EXPECT_EQ(LoadLe32(f, ifd + 2 + 19 * 12), 0u) << bits;
        const std::uint32_t values = ifd + 2 + 19 * 12 + 4;
        // At 24 bits BitsPerSample has three SHORTs, 6 bytes that do not fit the 4-byte value
        // field, so they come before the resolutions. At 1 bit the single SHORT stays in its entry
        // and the resolutions come first.
        EXPECT_EQ(Find(f, 282).value, values + (bits == 24 ? 6 : 0)) << bits;
    }
}

// The palette decides the kind of a 1-bit picture: black then white gives photometric 1, white
// then black gives 0, and any other pair, as red and blue here, becomes a 4-bit palette file with
// a message.
TEST_F(TiffWriter, KindsAndTheirPhotometricValues)
{
    struct Case {
        const char* name;
        GlobalBlock dib;
        std::uint16_t photometric;
        std::uint32_t bitsCount;
        std::uint16_t samples;
        std::vector<std::string> messages;
        int depthRecorded;
    };
    auto mono = [](COLORREF a, COLORREF b) {
        return MakeDib(9, 3, 1, {a, b}, [](int x, int y) { return static_cast<std::uint32_t>((x + y) % 2); });
    };
    Case cases[] = {
        {"black and white", mono(RGB(0, 0, 0), RGB(255, 255, 255)), 1, 1, 1, {}, 1},
        {"white and black", mono(RGB(255, 255, 255), RGB(0, 0, 0)), 0, 1, 1, {}, 1},
        {"red and blue",
         mono(RGB(255, 0, 0), RGB(0, 0, 255)),
         3,
         1,
         1,
         {"1-Bit-DIB contains colors!\n4-Bit-TIFF-grafic will be created!"},
         4},
        {"16 colours", TestPicture(5, 3, 4), 3, 1, 1, {}, 4},
        {"RGB", TestPicture(5, 3, 24), 2, 3, 3, {}, 24},
    };
    for (auto& c : cases) {
        const Bytes f = Write(c.dib);
        EXPECT_EQ(messages, c.messages) << c.name;
        EXPECT_EQ(Find(f, 262).value, c.photometric) << c.name;
        EXPECT_EQ(Find(f, 258).count, c.bitsCount) << c.name;
        EXPECT_EQ(Find(f, 277).value, c.samples) << c.name;
        // The writer stores the depth of the file, not of the source: the red and blue picture has
        // 1 bit but records 4.
        EXPECT_EQ(options.depth, c.depthRecorded) << c.name;
        const auto entries = TiffEntries(f);
        if (c.photometric == 2) {
            // BitsPerSample points at 8, 8, 8.
            const std::uint32_t at = Find(f, 258).value;
            EXPECT_EQ(Bytes(f.begin() + at, f.begin() + at + 6), (Bytes{8, 0, 8, 0, 8, 0}));
        }
        if (c.photometric == 3) {
            ASSERT_EQ(entries.size(), 20u) << c.name;
            EXPECT_EQ(entries[19].first, 320) << c.name;
            // 16 colours with three components each make 48 values, also for the picture that had
            // only two colours.
            EXPECT_EQ(entries[19].second.count, 48u) << c.name;
            EXPECT_EQ(Find(f, 258).value, 4u);
        } else {
            ASSERT_EQ(entries.size(), 19u) << c.name;
            EXPECT_EQ(entries[18].first, 306) << c.name;
        }
        // Read back: the same colours of every pixel.
        const GlobalBlock back = ReadBack();
        ASSERT_TRUE(back) << c.name;
        // Colours are compared and not raw pixel values, because the red and blue picture comes
        // back at another depth than it had.
        EXPECT_EQ(DibPicture(back).rgb, DibPicture(c.dib).rgb) << c.name;
    }
}

TEST_F(TiffWriter, StripsFollowTheStripSize)
{
    // 640 × 480 at 8 bits, 10 KByte: 16 rows per strip, 30 strips.
    const GlobalBlock dib = TestPicture(640, 480, 8);
    Bytes f = Write(dib);
    EXPECT_EQ(Find(f, 278).value, 16u);
    const auto offsets = Find(f, 273);
    const auto counts = Find(f, 279);
    EXPECT_EQ(offsets.count, 30u);
    EXPECT_EQ(counts.count, 30u);
    // Strips lie back to back from byte 8, right after the header. Their compressed lengths
    // differ, so each expected offset is the sum of the counts before it.
    std::uint32_t expected = 8;
    for (std::uint32_t i = 0; i < 30; ++i) {
        EXPECT_EQ(LoadLe32(f, offsets.value + 4 * i), expected) << i;
        expected += LoadLe32(f, counts.value + 4 * i);
    }
    // The lists come first among the long values, offsets before counts.
    EXPECT_EQ(offsets.value, LoadLe32(f, 4) + 246);
    // 30 LONG offsets take 120 bytes, and the counts start directly after them.
    EXPECT_EQ(counts.value, offsets.value + 120);

    // A last strip shorter than the others; strips of 3 KByte at 24 bits, 100 pixels: 10 rows.
    options.stripSize = 3;
    // Without compression the byte counts follow from the size alone. A row is 100 * 3 = 300
    // bytes, and 3072 / 300 rounds down to 10 rows, so 25 rows split into 10, 10 and 5. The third
    // count, 8 bytes into the list, is 5 * 300 = 1500.
    options.compression = 1;
    const GlobalBlock rgb = TestPicture(100, 25, 24);
    f = Write(rgb);
    EXPECT_EQ(Find(f, 278).value, 10u);
    EXPECT_EQ(Find(f, 279).count, 3u);
    EXPECT_EQ(LoadLe32(f, Find(f, 279).value + 8), 5u * 300);
    EXPECT_EQ(DibPicture(ReadBack()).rgb, DibPicture(rgb).rgb);
}

// The IFD must start at an even offset. Three data bytes end at 11, so one zero byte moves the IFD
// to 12; four end at 12 and need none. The 3 by 3 case also shows that rows are stored without the
// 4-byte padding of a DIB: 9 bytes, not 12.
TEST_F(TiffWriter, OddDataGetsAFillByteBeforeTheDirectory)
{
    options.compression = 1;
    struct Case {
        int width, height;
        std::size_t data;
    };
    for (auto [w, h, data] : {Case{3, 1, 3}, Case{4, 1, 4}, Case{3, 3, 9}}) {
        const Bytes f = Write(TestPicture(w, h, 8));
        const std::uint32_t ifd = LoadLe32(f, 4);
        EXPECT_EQ(ifd, 8 + data + data % 2) << w << "x" << h;
        if (data % 2) {
            EXPECT_EQ(f[8 + data], 0);
        }
    }
}

// A PackBits header of 0 to 127 announces that many plus one literal bytes; one from 0x81 to 0xFF
// repeats the next byte 257 minus header times. So 0xFF is a run of 2 and 0xFE a run of 3. The
// first case fixes that even a pair between literals is coded as a run.
TEST(TiffPackBits, RowsAreCodedInLiteralGroupsAndRuns)
{
    struct Case {
        const char* name;
        Bytes row;
        Bytes coded;
    };
    std::vector<Case> cases = {
        {"1 2 2 3", {1, 2, 2, 3}, {0x00, 0x01, 0xFF, 0x02, 0x00, 0x03}},
        {"run at the start", {5, 5, 5, 1}, {0xFE, 5, 0x00, 1}},
        {"single byte", {9}, {0x00, 9}},
        {"literal then run at the end", {1, 2, 3, 3}, {0x01, 1, 2, 0xFF, 3}},
    };
    Bytes ramp(130);
    for (int i = 0; i < 130; ++i)
        ramp[i] = static_cast<std::uint8_t>(i);
    Bytes rampCoded = {127};
    testing_bytes::AppendBytes(rampCoded, std::span(ramp).first(128));
    // A literal group ends at 128 bytes, so 130 bytes need a second group: header 1 and the two
    // bytes left.
    testing_bytes::AppendBytes(rampCoded, {1, 128, 129});
    cases.push_back({"literal of 130", ramp, rampCoded});
    cases.push_back({"run of 130", Bytes(130, 4), {0x81, 4, 0xFF, 4}});
    // A run also ends at 128. Of 129 equal bytes one is left, too few for a run, so it becomes a
    // literal with header 0; of 130 two are left and form a run with header 0xFF.
    cases.push_back({"run of 129", Bytes(129, 4), {0x81, 4, 0x00, 4}});
    for (const auto& c : cases) {
        Bytes out;
        EncodePackBitsRow(c.row, out);
        EXPECT_EQ(out, c.coded) << c.name;
    }
}

TEST(TiffLzw, TableIsClearedAt4094AndWidthsGrowOneCodeEarly)
{
    std::uint32_t seed = 7;
    Bytes noise(20000);
    for (auto& b : noise) {
        seed = seed * 1664525 + 1013904223;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    // The byte already in the buffer shows that existing content is kept. The returned size covers
    // the new bytes only, hence the + 1, and the marker is removed before the codes are read.
    Bytes coded = {0xAA}; // the encoder appends
    const std::size_t produced = EncodeTiffLzw(noise, coded);
    EXPECT_EQ(produced + 1, coded.size());
    coded.erase(coded.begin());
    // Read the codes back most significant bit first with the decoders' width rule.
    struct Code {
        int code;
        unsigned width;
    };
    std::vector<Code> codes;
    unsigned width = 9;
    int next = 258;
    bool first = true;
    std::uint64_t acc = 0;
    unsigned held = 0;
    for (std::uint8_t b : coded) {
        acc = (acc << 8) | b;
        held += 8;
        while (held >= width) {
            // Only the lowest held bits of acc are still unread; older bits above them are masked
            // off here and finally shifted out. After the loop fewer than width bits remain and
            // wait for the next byte.
            const int code = static_cast<int>((acc >> (held - width)) & ((1u << width) - 1));
            held -= width;
            // The width is stored before a clear code resets it, so a clear is listed with the
            // width it was read at.
            codes.push_back({code, width});
            if (code == 257)
                break;
            if (code == 256) {
                width = 9;
                next = 258;
                first = true;
            } else if (first) {
                // The first code after a clear has no predecessor to form a string with, so it
                // adds no table entry and next stays at 258.
                first = false;
            } else {
                ++next;
                // The width grows when next reaches 511, not 512: starting from 258, that is after
                // 253 added entries. The same holds at 1023 and 2047, and 12 bits is the limit.
                // Changing this by one misreads the codes that follow.
                if (width < 12 && next == (1 << width) - 1)
                    ++width;
            }
        }
        // The break at the end code leaves only the inner loop; this one keeps the padding bits
        // after it from being read as codes.
        if (!codes.empty() && codes.back().code == 257)
            break;
    }
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front().code, 256);
    EXPECT_EQ(codes.back().code, 257);
    int clears = 0;
    // The opening clear and the end code are left out. The opening clear is read at 9 bits and
    // would fail the check for 12.
    for (std::size_t i = 1; i + 1 < codes.size(); ++i)
        if (codes[i].code == 256) {
            ++clears;
            EXPECT_EQ(codes[i].width, 12u);
            EXPECT_EQ(codes[i + 1].width, 9u);
        }
    EXPECT_GE(clears, 1);
    // And the strip decodes to the input again.
    TiffBuilder t;
    const std::uint32_t at = t.Append(coded);
    // 200 by 100 pixels at 8 bits are the 20000 noise bytes, taken as one grey strip. Without a
    // RowsPerStrip tag, TIFF puts the whole image into a single strip.
    t.Short(256, 200).Short(257, 100).Short(258, 8).Short(259, 5).Short(262, 1).Long(273, at);
    t.Long(279, static_cast<std::uint32_t>(coded.size()));
    TempDir dir;
    MessageLog log;
    const GlobalBlock back = ReadTiffFile(dir.Write("lzw.tif", t.Build()));
    ASSERT_TRUE(back);
    EXPECT_TRUE(log.texts().empty());
    EXPECT_EQ(AllValues(back), std::vector<std::uint32_t>(noise.begin(), noise.end()));
}

TEST_F(TiffWriter, EveryCompressionReadsBackWithTheSamePixelsAndResolution)
{
    for (int compression : {1, 5, 32773})
        for (int bits : {1, 4, 8, 24}) {
            options.compression = compression;
            // The smallest strips used here: at 24 bits a row is 900 bytes, so 1 KByte holds one
            // row; at 8 bits it holds three rows of 300, and 41 rows leave a short last strip.
            options.stripSize = 1;
            GlobalBlock dib = bits == 8 ? Noise(300, 41) : TestPicture(300, 41, bits);
            // Offsets 24 and 28 in BITMAPINFOHEADER are the horizontal and vertical pixels per
            // metre. Unequal values reveal swapped axes.
            StoreI32LE(dib.data() + 24, 3780);
            StoreI32LE(dib.data() + 28, 1234);
            Write(dib);
            EXPECT_TRUE(messages.empty());
            const GlobalBlock back = ReadBack();
            ASSERT_TRUE(back) << compression << " " << bits;
            // Raw values and colours are both compared, so a reordered palette with matching
            // indices fails although the picture would look the same.
            EXPECT_EQ(AllValues(back), AllValues(dib)) << compression << " " << bits;
            EXPECT_EQ(DibPicture(back).rgb, DibPicture(dib).rgb) << compression << " " << bits;
            EXPECT_EQ(Inspect(back).header.biXPelsPerMeter, 3780);
            EXPECT_EQ(Inspect(back).header.biYPelsPerMeter, 1234);
        }
}

// The odd widths matter: 77 pixels end in the middle of a byte at 1 and at 4 bits, so a wrong row
// length shifts the rows after it.
TEST_F(TiffWriter, LibtiffReadsOurFilesWithTheSamePixels)
{
    for (int compression : {1, 5, 32773})
        for (int bits : {1, 4, 8, 24}) {
            options.compression = compression;
            // Noise fills the LZW table, so the clear at 4094 is read by libtiff too.
            const GlobalBlock dib = bits == 8 ? Noise(257, 90) : TestPicture(77, 39, bits);
            Write(dib);
            const auto info = RunTool("tiffinfo", {dir.Path("w.tif")});
            const std::string listing(info.out.begin(), info.out.end());
            EXPECT_NE(listing.find("Image Width: " + std::to_string(Inspect(dib).header.biWidth)), std::string::npos);
            EXPECT_NE(listing.find("PELKORAN.DLL V1.2"), std::string::npos);
            EXPECT_EQ(info.exitCode, 0) << compression << " " << bits << ": " << info.err;
            // An exit code of 0 is not enough, since libtiff prints warnings to the error stream
            // and still succeeds; an empty stream rules these out.
            EXPECT_EQ(info.err, "") << compression << " " << bits;
            const auto tool = RunTool("tifftopnm", {dir.Path("w.tif")});
            ASSERT_EQ(tool.exitCode, 0) << compression << " " << bits << ": " << tool.err;
            const auto pic = ParsePnm(tool.out);
            ASSERT_TRUE(pic);
            EXPECT_EQ(pic->rgb, DibPicture(dib).rgb) << compression << " " << bits;
        }
}

TEST_F(TiffWriter, ImageMagickReadsOurFilesWithTheSamePixels)
{
    for (int compression : {1, 5, 32773})
        for (int bits : {1, 4, 8, 24}) {
            options.compression = compression;
            const GlobalBlock dib = TestPicture(77, 39, bits);
            Write(dib);
            // The depth of 8 gives samples that compare directly with the DIB's colours, and the
            // picture arrives on standard output, so no second file is needed.
            const auto tool = RunTool("convert", {dir.Path("w.tif"), "-depth", "8", "ppm:-"});
            ASSERT_EQ(tool.exitCode, 0) << compression << " " << bits << ": " << tool.err;
            EXPECT_EQ(tool.err, "") << compression << " " << bits;
            const auto pic = ParsePnm(tool.out);
            ASSERT_TRUE(pic) << compression << " " << bits;
            EXPECT_EQ(pic->rgb, DibPicture(dib).rgb) << compression << " " << bits;
        }
}

TEST_F(TiffWriter, FailuresAndTheirMessages)
{
    Write(GlobalBlock{}, 0);
    EXPECT_EQ(messages, (std::vector<std::string>{"no DIB available!"}));

    // A 12-byte header size marks the OS/2 form, followed here by two 3-byte colours and 4 bytes
    // of pixels. The writer refuses it and leaves no file behind.
    GlobalBlock os2 = GlobalBlock::Allocate(12 + 6 + 4);
    StoreU32LE(os2.data(), 12);
    MessageLog log;
    EXPECT_EQ(WriteTiffFile(dir.Path("os2.tif"), os2, options), 0);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"OS/2-Bitmaps not supported!"}));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("os2.tif")));

    GlobalBlock mono = TestPicture(4, 4, 1);
    // Offset 16 in BITMAPINFOHEADER is biCompression, and 1 is BI_RLE8.
    StoreU32LE(mono.data() + 16, 1); // no run-length form exists at 1 bit
    Write(mono, 0);
    EXPECT_EQ(messages, (std::vector<std::string>{"Error in RLE-Bitmap!"}));

    // CCITT fails every 1-bit picture and is unknown at other depths; the file keeps
    // Compression 1 and no strips.
    struct Case {
        int bits;
        int compression;
        std::vector<std::string> messages;
    };
    const Case cases[] = {{1, 2, {"CCITT-compressing not supported!", "Error saving TIFF-Data!"}},
                          {8, 2, {"Unknown compressing format!", "Error saving TIFF-Data!"}},
                          {24, 7, {"Unknown compressing format!", "Error saving TIFF-Data!"}}};
    for (const auto& c : cases) {
        options.compression = c.compression;
        const Bytes f = Write(TestPicture(8, 8, c.bits), 0);
        EXPECT_EQ(messages, c.messages) << c.bits;
        EXPECT_EQ(Find(f, 259).value, 1u);
        // The strip offsets entry is present but empty, since a missing one would make Find fail.
        EXPECT_EQ(Find(f, 273).count, 0u);
        EXPECT_EQ(options.compression, c.compression); // the option stays
    }
    // The loop leaves an unknown compression in the options. Without this reset the writes below
    // would fail for that reason instead of for the file.
    options = {};
    MessageLog create;
    EXPECT_EQ(WriteTiffFile(dir.Path("none/x.tif"), TestPicture(2, 2, 8), options), 0);
    EXPECT_EQ(create.texts(), (std::vector<std::string>{"can't create TIFF-File!"}));
    // On Linux, writes to /dev/full fail as on a full disk; where the device is absent or not
    // writable this part is skipped. The two sides give 12 and 1,470,000 bytes of pixels before
    // compression.
    if (::access("/dev/full", W_OK) == 0) {
        // A file that cannot be written whole fails, for a small picture and for one whose
        // strips are written before its directory is made.
        for (int side : {2, 700}) {
            MessageLog full;
            EXPECT_EQ(WriteTiffFile("/dev/full", TestPicture(side, side, 24), options), 0) << side;
            EXPECT_EQ(full.texts(), (std::vector<std::string>{"Error saving TIFF-Data!"})) << side;
        }
    }
}

// A batch worker writes with a copy of the export's options: the depth the dialog shows stays
// as the last write with the kept options left it.
TEST_F(TiffWriter, AWriteWithACopyOfTheOptionsRecordsItsDepthInTheCopy)
{
    Write(TestPicture(5, 3, 24));
    EXPECT_EQ(options.depth, 24);
    {
        TiffExportSettings copy = options;
        const Bytes file = WriteWith(copy, TestPicture(5, 3, 4));
        EXPECT_EQ(Find(file, 258).value, 4u);
        EXPECT_EQ(copy.depth, 4);
        // The write changed only the settings object it was given, so the kept options still show
        // 24 from the first write. The last write, made with them, brings them to 4.
        EXPECT_EQ(options.depth, 24);
    }
    Write(TestPicture(5, 3, 4));
    EXPECT_EQ(options.depth, 4);
}
