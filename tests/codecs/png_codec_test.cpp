// PNG files made by netpbm read with their pixels, damaged and hostile files refused, and our
// PNG files read back by netpbm pixel for pixel.
#include <gtest/gtest.h>
#include <zlib.h>

#include "codecs/png_codec.h"
#include "platform/kernel/endian.h"
#include "tests/codecs/codec_test_support.h"
#include "tests/support/child_process.h"

using namespace codec_test;

namespace {

// Over white, rounded: what every reader here shows for a pixel with alpha.
std::uint32_t OverWhite(std::uint32_t rgb, unsigned a)
{
    // Adding 127 before the division rounds to nearest. At a = 0 every channel becomes 255, at a =
    // 255 it stays c, and c = 100 with a = 102 gives (10200 + 39015 + 127) / 255 = 193.
    auto channel = [a](unsigned c) { return (c * a + 255 * (255 - a) + 127) / 255; };
    return channel(rgb >> 16 & 255) << 16 | channel(rgb >> 8 & 255) << 8 | channel(rgb & 255);
}

// A netpbm picture of width × height at maxval with `channels` samples per pixel (1 grey,
// 3 RGB), sample(x, y, c) giving each value.
Bytes Pnm(int width, int height, int maxval, int channels, const std::function<unsigned(int, int, int)>& sample)
{
    const std::string head = std::string(channels == 1 ? "P5\n" : "P6\n") + std::to_string(width) + " " +
                             std::to_string(height) + "\n" + std::to_string(maxval) + "\n";
    Bytes out(head.begin(), head.end());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                const unsigned v = sample(x, y, c);
                // Above maxval 255 a raw netpbm sample takes two bytes, high byte first: 300 goes
                // out as 1, 44. The cast below keeps only the low byte of v.
                if (maxval > 255)
                    out.push_back(static_cast<std::uint8_t>(v >> 8));
                out.push_back(static_cast<std::uint8_t>(v));
            }
    return out;
}

// Channels that vary on their own, so that a 40 × 30 picture has more than 256 colours.
unsigned Ramp(int x, int y, int c)
{
    return static_cast<unsigned>(c == 0   ? (x * 37 + y * 11) % 256
                                 : c == 1 ? (x * 5 + y * 23) % 256
                                          : (x * y * 3 + 7) % 256);
}

// The defaults are a bit depth of 0, which no case expects, so a file too short to have a header
// fails the comparison.
struct Ihdr {
    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
};
// The signature takes 8 bytes, the chunk's length and type 8 more, width and height another 8, so
// the bit depth is at 24 and the colour type at 25. Compression and filter follow, then interlace
// at 28, which is why 29 bytes are needed.
Ihdr IhdrOf(const Bytes& png) { return png.size() < 29 ? Ihdr{} : Ihdr{png[24], png[25], png[28]}; }

// A chunk with its length and CRC.
void AppendChunk(Bytes& out, const char* type, const Bytes& data)
{
    // Type and data are joined in one buffer because the CRC covers both. The length counts the
    // data alone and stays outside the CRC.
    Bytes chunk(type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    Bytes length(4);
    StoreU32BE(length.data(), static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), length.begin(), length.end());
    out.insert(out.end(), chunk.begin(), chunk.end());
    Bytes crc(4);
    StoreU32BE(crc.data(), static_cast<std::uint32_t>(::crc32(0, chunk.data(), static_cast<uInt>(chunk.size()))));
    out.insert(out.end(), crc.begin(), crc.end());
}

// gtest makes a new fixture for each test, so files written to dir in one test are not met by
// another.
class PngCodec : public ::testing::Test {
protected:
    TempDir dir;

    // pnmtopng's file of a netpbm picture.
    Bytes MadeByPnmToPng(const Bytes& pnm, const std::vector<std::string>& options = {})
    {
        // EXPECT rather than ASSERT, since ASSERT can only return from a void function. After a
        // failed run the caller still goes on with whatever the tool put out.
        const auto run = RunTool("pnmtopng", options, pnm);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run.out;
    }
    // The reader takes a path, so the bytes go through a file first. The name is the same on each
    // call, so a later call replaces the earlier file.
    GlobalBlock Read(const Bytes& png) { return ReadPngFile(dir.Write("in.png", png)); }
};

} // namespace

TEST_F(PngCodec, FilesOfNetpbmReadWithTheirPixels)
{
    const int w = 40;
    const int h = 30;
    auto grey = [](int x, int y, int) { return static_cast<unsigned>((x * 19 + y * 7) % 256); };
    auto rgbOf = [](const std::function<unsigned(int, int, int)>& s, int x, int y, int scale) {
        return (s(x, y, 0) / scale) << 16 | (s(x, y, 1) / scale) << 8 | (s(x, y, 2) / scale);
    };
    auto greyOf = [](unsigned g) { return g << 16 | g << 8 | g; };
    // 16-bit samples c × 257 + 128 read as c (rounded, not the high byte).
    auto deep = [](int x, int y, int c) { return Ramp(x, y, c) * 257 + (Ramp(x, y, c) < 255 ? 128 : 0); };
    // Three colours only, (0, 20, 40), (100, 120, 140) and (200, 220, 240), so pnmtopng can write
    // a palette at 2 bits. The first of them is 00/14/28 in hex, the colour made transparent
    // further down.
    auto few = [](int x, int y, int c) { return static_cast<unsigned>(((x / 4 + y) % 3) * 100 + c * 20); };
    // Alpha rises with the column from 0 at x = 0 to 234 at x = 39, so it stays within a byte and
    // covers fully transparent and partly transparent pixels.
    auto alphaPgm = Pnm(w, h, 255, 1, [](int x, int, int) { return static_cast<unsigned>(x * 6); });
    const std::string alphaPath = dir.Write("alpha.pgm", alphaPgm);

    struct Case {
        const char* what;
        Bytes pnm;
        std::vector<std::string> options;
        Ihdr ihdr;   // what pnmtopng wrote
        int dibBits; // what the reader gives
        std::function<std::uint32_t(int, int)> expected;
    };
    // The 16-bit rows tell rounding from taking the high byte: a channel of 200 is stored as
    // 51528, which rounds to 200, while its high byte is 201. The transparent RGB colour 00/00/07
    // is what Ramp gives at (0, 0), so at least one pixel must turn white.
    const Case kCases[] = {
        {"grey", Pnm(w, h, 255, 1, grey), {}, {8, 0, 0}, 8, [&](int x, int y) { return greyOf(grey(x, y, 0)); }},
        {"grey at 2 bits",
         Pnm(w, h, 3, 1, [](int x, int y, int) { return static_cast<unsigned>((x + y) % 4); }),
         {},
         {2, 0, 0},
         8,
         [&](int x, int y) { return greyOf(static_cast<unsigned>((x + y) % 4) * 85); }},
        {"grey at 16 bits",
         Pnm(w, h, 65535, 1, deep),
         {},
         {16, 0, 0},
         8,
         [&](int x, int y) { return greyOf(Ramp(x, y, 0)); }},
        {"palette", Pnm(w, h, 255, 3, few), {}, {2, 3, 0}, 8, [&](int x, int y) { return rgbOf(few, x, y, 1); }},
        {"RGB", Pnm(w, h, 255, 3, Ramp), {}, {8, 2, 0}, 24, [&](int x, int y) { return rgbOf(Ramp, x, y, 1); }},
        {"RGB at 16 bits",
         Pnm(w, h, 65535, 3, deep),
         {},
         {16, 2, 0},
         24,
         [&](int x, int y) { return rgbOf(Ramp, x, y, 1); }},
        {"RGB interlaced",
         Pnm(w, h, 255, 3, Ramp),
         {"-interlace"},
         {8, 2, 1},
         24,
         [&](int x, int y) { return rgbOf(Ramp, x, y, 1); }},
        {"RGB with alpha",
         Pnm(w, h, 255, 3, Ramp),
         {"-alpha=" + alphaPath},
         {8, 6, 0},
         24,
         [&](int x, int y) { return OverWhite(rgbOf(Ramp, x, y, 1), static_cast<unsigned>(x * 6)); }},
        {"grey with alpha",
         Pnm(w, h, 255, 1, grey),
         {"-alpha=" + alphaPath},
         {8, 4, 0},
         8,
         [&](int x, int y) { return OverWhite(greyOf(grey(x, y, 0)), static_cast<unsigned>(x * 6)); }},
        {"palette with a transparent colour",
         Pnm(w, h, 255, 3, few),
         {"-transparent=rgb:00/14/28"},
         {2, 3, 0},
         8,
         [&](int x, int y) { return rgbOf(few, x, y, 1) == 0x001428 ? 0xFFFFFFu : rgbOf(few, x, y, 1); }},
        {"RGB with a transparent colour",
         Pnm(w, h, 255, 3, Ramp),
         {"-transparent=rgb:00/00/07"},
         {8, 2, 0},
         24,
         [&](int x, int y) { return rgbOf(Ramp, x, y, 1) == 0x000007 ? 0xFFFFFFu : rgbOf(Ramp, x, y, 1); }},
    };
    for (const auto& c : kCases) {
        const Bytes png = MadeByPnmToPng(c.pnm, c.options);
        const Ihdr ihdr = IhdrOf(png);
        // These checks pin the kind of file the tool chose. Without them a case could pass on a
        // file of another colour type or depth than the one it names.
        ASSERT_EQ(ihdr.bitDepth, c.ihdr.bitDepth) << c.what;
        ASSERT_EQ(ihdr.colourType, c.ihdr.colourType) << c.what;
        ASSERT_EQ(ihdr.interlace, c.ihdr.interlace) << c.what;
        const GlobalBlock dib = Read(png);
        ASSERT_TRUE(dib) << c.what;
        const DibInfo info = Inspect(dib);
        EXPECT_EQ(info.header.biBitCount, c.dibBits) << c.what;
        EXPECT_EQ(info.header.biWidth, w) << c.what;
        EXPECT_EQ(info.header.biHeight, h) << c.what;
        // Grey files must come with the full table, entry i being (i, i, i), whatever their depth.
        // Palette files are left out because their table holds the file's own colours.
        if (c.dibBits == 8 && c.ihdr.colourType != 3) {
            ASSERT_EQ(info.colours.size(), 256u) << c.what;
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ(info.colours[i].rgbRed + info.colours[i].rgbGreen * 256 + info.colours[i].rgbBlue * 65536,
                          i * 0x10101)
                    << c.what << ": grey table";
        }
        // The counter goes up for each wrong pixel but only the first three are printed, so a
        // reader that gets everything wrong doesn't flood the log with 1200 messages.
        int mismatches = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (PixelRgb(dib, x, y) != c.expected(x, y) && mismatches++ < 3)
                    ADD_FAILURE() << c.what << " at " << x << "," << y << ": " << std::hex << PixelRgb(dib, x, y)
                                  << " instead of " << c.expected(x, y);
        EXPECT_EQ(mismatches, 0) << c.what;
    }
}

TEST_F(PngCodec, PaletteFilesKeepTheirColourTable)
{
    // Odd columns are white and even ones (0, 50, 100), which makes exactly two colours. The table
    // must keep those two entries and not be filled up to 256.
    const Bytes png = MadeByPnmToPng(Pnm(6, 2, 255, 3, [](int x, int, int c) { return x % 2 ? 255u : c * 50u; }));
    ASSERT_EQ(IhdrOf(png).colourType, 3);
    const GlobalBlock dib = Read(png);
    ASSERT_TRUE(dib);
    const DibInfo info = Inspect(dib);
    EXPECT_EQ(info.header.biBitCount, 8);
    EXPECT_EQ(info.header.biClrUsed, 2u);
    ASSERT_EQ(info.colours.size(), 2u);
}

TEST_F(PngCodec, DamagedAndHostileFilesGiveNothing)
{
    const Bytes good = MadeByPnmToPng(Pnm(40, 30, 255, 3, Ramp));
    // The undamaged file has to be readable, or the refusals below would prove nothing about the
    // damage.
    ASSERT_TRUE(Read(good));
    // The first n bytes of the good file. The signature ends at 8 and the IHDR chunk at 33 (8 + 4
    // length + 4 type + 13 data + 4 CRC), so a cut at 20 falls inside the header's data.
    auto cut = [&](std::size_t n) { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)); };
    Bytes badCrc = good;
    badCrc[good.size() / 2] ^= 0x55; // inside the image data
    Bytes badSignature = good;
    badSignature[1] = 'Q';
    // A header that asks for 20000 × 20000 RGB (1.2 GB as a DIB), or 2^31 - 1 columns.
    auto header = [](std::uint32_t width, std::uint32_t height, std::uint8_t colourType) {
        Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        // Compression, filter and interlace, the last three bytes, stay 0. AppendChunk supplies
        // matching lengths and CRCs, so these files are not refused over a checksum.
        Bytes ihdr(13);
        StoreU32BE(ihdr.data(), width);
        StoreU32BE(ihdr.data() + 4, height);
        ihdr[8] = 8;
        ihdr[9] = colourType;
        AppendChunk(file, "IHDR", ihdr);
        AppendChunk(file, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
        AppendChunk(file, "IEND", {});
        return file;
    };
    const std::pair<const char*, Bytes> kCases[] = {
        {"empty", {}},
        {"signature only", cut(8)},
        {"inside the header", cut(20)},
        {"after the header", cut(33)},
        {"inside the image data", cut(good.size() / 2)},
        {"damaged image data", badCrc},
        {"wrong signature", badSignature},
        {"20000 x 20000", header(20000, 20000, 2)},
        {"2^31 - 1 wide", header(0x7FFFFFFF, 1, 6)},
        {"palette without PLTE", header(4, 4, 3)},
        {"a chunk longer than the file",
         [&] {
             // Put in by hand because AppendChunk would write the true length. This one claims
             // 0x75000006 bytes, close to 2 GB, right after the header, and the rest of the good
             // file follows.
             Bytes b(good.begin(), good.begin() + 33);
             b.insert(b.end(), {0x75, 0x00, 0x00, 0x06, 's', 'P', 'L', 'T', 0, 0, 0, 0});
             b.insert(b.end(), good.begin() + 33, good.end());
             return b;
         }()},
    };
    for (const auto& [what, bytes] : kCases)
        EXPECT_FALSE(Read(bytes)) << what;
    EXPECT_FALSE(ReadPngFile(dir.Path("missing.png")));
}

TEST_F(PngCodec, ManyOrHugeAncillaryChunksAreSkippedAndThePictureRead)
{
    const Bytes good = MadeByPnmToPng(Pnm(40, 30, 255, 3, Ramp));
    const GlobalBlock reference = Read(good);
    ASSERT_TRUE(reference);
    // Chunks put after the header (before the image data) or before the end.
    auto with = [&](const std::function<void(Bytes&)>& chunks, bool beforeEnd) {
        // IEND has no data and so takes 12 bytes (length, type, CRC) at the end of the file.
        // Inserting there puts the chunks after the image data; 33 is the end of IHDR.
        const std::size_t at = beforeEnd ? good.size() - 12 : 33;
        Bytes file(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(at));
        chunks(file);
        file.insert(file.end(), good.begin() + static_cast<std::ptrdiff_t>(at), good.end());
        return file;
    };
    auto many = [](const char* type, int count) {
        // Captured by copy, because the returned function is called after many() has ended and
        // references to its parameters would dangle. The same holds for huge() below.
        return [=](Bytes& file) {
            for (int i = 0; i < count; ++i)
                AppendChunk(file, type, {'k', 0, 'v'});
        };
    };
    auto huge = [](const char* type, std::size_t bytes) {
        return [=](Bytes& file) {
            Bytes data(bytes, 0x5A);
            data[0] = 'k';
            data[1] = 0;
            // In iTXt this byte is the compression flag, and 0 marks plain text.
            data[2] = 0; // compression method of zTXt and iCCP
            AppendChunk(file, type, data);
        };
    };
    const std::pair<const char*, Bytes> kCases[] = {
        {"500,000 tEXt chunks", with(many("tEXt", 500000), false)},
        {"500,000 tEXt chunks after the image data", with(many("tEXt", 500000), true)},
        {"3,000 unknown private chunks", with(many("prVt", 3000), false)},
        {"a 20 MB zTXt chunk", with(huge("zTXt", 20 << 20), false)},
        {"a 20 MB iCCP chunk", with(huge("iCCP", 20 << 20), false)},
        {"a 20 MB iTXt chunk after the image data", with(huge("iTXt", 20 << 20), true)},
    };
    for (const auto& [what, bytes] : kCases) {
        const GlobalBlock dib = Read(bytes);
        ASSERT_TRUE(dib) << what;
        // Whole blocks are compared, header included, so a skipped chunk may not change anything
        // in the result, not only the pixels.
        EXPECT_TRUE(
            std::equal(dib.bytes().begin(), dib.bytes().end(), reference.bytes().begin(), reference.bytes().end()))
            << what;
    }
}

TEST_F(PngCodec, AFileOfAHugeAncillaryChunkIsReadInLittleMemory)
{
    // The file is read in pieces as libpng asks for it: a 96 MB text chunk, which libpng
    // skips, never sits in memory. The read runs in a child bounded to 48 MB more than it
    // holds, less than the file.
    const Bytes good = MadeByPnmToPng(Pnm(40, 30, 255, 3, Ramp));
    // Read before the bound is set, so that the child has a picture to compare with.
    const GlobalBlock reference = Read(good);
    ASSERT_TRUE(reference);
    Bytes file(good.begin(), good.begin() + 33);
    Bytes text(std::size_t{96} << 20, 0x5A);
    text[0] = 'k';
    text[1] = 0;
    AppendChunk(file, "tEXt", text);
    file.insert(file.end(), good.begin() + 33, good.end());
    const std::string path = dir.Write("huge-text.png", file);
    // Assigning an empty vector gives up the buffer, where clear() would keep its capacity. Both
    // 96 MB copies are gone before the child starts.
    file = Bytes();
    text = Bytes();
    const int status = child_process::Run([&] {
        // A separate status keeps a bound that could not be set apart from a failed read, which
        // gives 1.
        if (!child_process::LimitAddressSpace(std::uint64_t{48} << 20))
            return 99;
        const GlobalBlock dib = ReadPngFile(path);
        return dib && std::equal(dib.bytes().begin(), dib.bytes().end(), reference.bytes().begin(),
                                 reference.bytes().end())
                   ? 0
                   : 1;
    });
    EXPECT_EQ(status, 0) << "1: not read, or read otherwise; 99: no bound";
}

TEST_F(PngCodec, WrittenFilesReadBackInNetpbm)
{
    std::vector<COLORREF> sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.push_back(RGB(i * 16, 255 - i * 9, i * 5));
    std::vector<COLORREF> grey256;
    for (int i = 0; i < 256; ++i)
        grey256.push_back(RGB(i, i, i));
    struct Case {
        const char* what;
        GlobalBlock dib;
        Ihdr ihdr;
    };
    // A width of 19 fills neither whole bytes at 1 and 4 bits nor whole 4-byte DIB rows at 8 and
    // 24, so row padding handled wrongly shows up. Three colours at 24 bits must come out as a
    // palette. The last case is 15 rows high because 19 × 5 pixels could not exceed 256 colours;
    // its 285 pixels all differ.
    Case cases[] = {
        {"1 bit",
         MakeDib(19, 5, 1, {RGB(10, 20, 30), RGB(200, 210, 220)},
                 [](int x, int y) { return static_cast<std::uint32_t>((x * y + x) % 2); }),
         {1, 3, 0}},
        {"4 bits",
         MakeDib(19, 5, 4, sixteen, [](int x, int y) { return static_cast<std::uint32_t>((x + y) % 16); }),
         {4, 3, 0}},
        {"8 bits",
         MakeDib(19, 5, 8, grey256, [](int x, int y) { return static_cast<std::uint32_t>(x * 13 + y); }),
         {8, 3, 0}},
        {"24 bits, few colours",
         MakeDib(19, 5, 24, {}, [](int x, int) { return static_cast<std::uint32_t>(x % 3) * 0x405060; }),
         {8, 3, 0}},
        {"24 bits",
         MakeDib(19, 15, 24, {}, [](int x, int y) { return static_cast<std::uint32_t>(x * 0x0B0705 + y * 0x030911); }),
         {8, 2, 0}},
    };
    for (auto& c : cases) {
        // The same name for each case, so from the second on the writer has to replace an existing
        // file.
        const std::string path = dir.Path("out.png");
        ASSERT_EQ(WritePngFile(path, c.dib), 1) << c.what;
        const Bytes png = ReadBytes(path);
        const Ihdr ihdr = IhdrOf(png);
        EXPECT_EQ(ihdr.bitDepth, c.ihdr.bitDepth) << c.what;
        EXPECT_EQ(ihdr.colourType, c.ihdr.colourType) << c.what;
        const auto run = RunTool("pngtopnm", {path});
        ASSERT_EQ(run.exitCode, 0) << c.what << ": " << run.err;
        // A warning counts as a failure too, even when the tool exits with 0.
        EXPECT_EQ(run.err, "") << c.what;
        const auto back = ParsePnm(run.out);
        ASSERT_TRUE(back) << c.what;
        EXPECT_EQ(back->rgb, DibPicture(c.dib).rgb) << c.what;
        // And through our own reader.
        const GlobalBlock again = ReadPngFile(path);
        ASSERT_TRUE(again) << c.what;
        EXPECT_EQ(DibPicture(again).rgb, DibPicture(c.dib).rgb) << c.what;
    }
    // An empty block and a directory that doesn't exist must both give 0. The second call passes a
    // picture that was written successfully above, so only the path can be the cause.
    EXPECT_EQ(WritePngFile(dir.Path("none.png"), GlobalBlock{}), 0);
    EXPECT_EQ(WritePngFile(dir.Path("no/such/dir/x.png"), cases[0].dib), 0);
}
