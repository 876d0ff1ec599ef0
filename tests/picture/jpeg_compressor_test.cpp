/*
 * Feeds pictures in BMP, PPM, PGM, Targa and GIF form to RunJpegCompressor as command lines and
 * decodes the output to compare it with the source. Compress does the common work: it writes the
 * input, assembles the arguments, collects message boxes and returns the outcome in a Run. A
 * result of 1 is success and 0 failure. Input that the reader refuses shows one box, while a
 * faulty command line fails silently. The last test passes over the command line and checks how
 * ReadDibInput turns a DIB in memory into samples.
 */
#include "picture/jpeg_compressor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "picture/compressor_input.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/file_io.h"
#include "platform/user/dialogs/message_box.h"
#include "tests/picture/bmp_builder.h"
#include "tests/picture/jpeg_test_support.h"
#include "tests/picture/lzw_encoder.h"
#include "tests/support/byte_append.h"

namespace {

using testing_jpeg::ReadJpeg;
using testing_jpeg::TempPath;

// The colour is 0xRRGGBB with red 8x, green 8y and a fixed blue: (3, 2) gives 0x181040. Red wraps
// to 0 at x = 32, green at y = 32.
std::uint32_t Gradient(int x, int y)
{
    return static_cast<std::uint32_t>(((x * 8) & 0xFF) << 16 | ((y * 8) & 0xFF) << 8 | 0x40);
}

// Runs the compressor with the given switches on bytes written to an input file, recording
// every box it shows.
struct Run {
    // Neither success nor failure, so a run that never reached the compressor cannot pass for one.
    int result = -1;
    std::vector<MessageBoxRequest> boxes;
    std::string output;
};

// The command line is cjpeg, the switches, the input, the output. Tests that need another order or
// a file already at the output path build their own argv.
Run Compress(const std::vector<std::uint8_t>& input, std::vector<std::string> switches = {"-quality", "90"})
{
    const std::string in = TempPath("input.bin");
    Run run;
    run.output = TempPath("output.jpg");
    // Removed first, so that a file found afterwards was written by this run.
    std::filesystem::remove(run.output);
    WriteWholeFile(in, input);
    std::vector<std::string> args{"cjpeg"};
    args.insert(args.end(), switches.begin(), switches.end());
    args.push_back(in);
    args.push_back(run.output);
    std::vector<const char*> argv;
    // argv points into the strings of args, so args must not change from here until the compressor
    // returns.
    for (const auto& a : args)
        argv.push_back(a.c_str());
    // The recorder has to be installed before the run; it answers OK, so a refused input does not
    // wait for a user.
    ScopedMessageBoxHandler handler([&](const MessageBoxRequest& r) {
        run.boxes.push_back(r);
        return IDOK;
    });
    run.result = RunJpegCompressor(static_cast<int>(argv.size()), argv.data());
    return run;
}

// Mean absolute difference of two sample vectors of the same size.
double MeanDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    double sum = 0;
    // Only the length of a bounds the loop, so b must be at least as long.
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    // An empty picture gives 0 instead of a division by zero.
    return a.empty() ? 0 : sum / static_cast<double>(a.size());
}

// Red, green, blue from the top row without padding, the same layout as the decoded samples it is
// compared with.
std::vector<std::uint8_t> GradientRgb(int width, int height)
{
    std::vector<std::uint8_t> s;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto v = Gradient(x, y);
            s.insert(s.end(), {std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
        }
    return s;
}

// Puts an 18-byte header before the map and the pixels. Types used here are 1 for mapped, 2 for
// true colour, 3 for grey and 10 for run-length true colour. An empty map means no colour map;
// otherwise it has 3 bytes an entry, so 48 bytes count as 16 entries.
std::vector<std::uint8_t> Targa(int type, int pixelBits, int width, int height, bool topDown,
                                const std::vector<std::uint8_t>& map, const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> t(18);
    t[1] = map.empty() ? 0 : 1;
    t[2] = static_cast<std::uint8_t>(type);
    StoreU16LE(&t[5], static_cast<std::uint16_t>(map.size() / 3));
    t[7] = map.empty() ? 0 : 24;
    StoreU16LE(&t[12], static_cast<std::uint16_t>(width));
    StoreU16LE(&t[14], static_cast<std::uint16_t>(height));
    t[16] = static_cast<std::uint8_t>(pixelBits);
    // The 0x20 bit says that the top row comes first; without it the file starts with the bottom
    // row.
    t[17] = topDown ? 0x20 : 0;
    testing_bytes::AppendBytes(t, map);
    testing_bytes::AppendBytes(t, data);
    return t;
}

TEST(JpegCompressor, TrueColourInputsCompressToTheirPicture)
{
    const int w = 24;
    const int h = 16;
    const auto expected = GradientRgb(w, h);
    std::vector<std::uint8_t> bgrTopDown;
    // Targa keeps its pixels as blue, green, red, so each triple is turned round.
    for (std::size_t i = 0; i < expected.size(); i += 3)
        bgrTopDown.insert(bgrTopDown.end(), {expected[i + 2], expected[i + 1], expected[i]});
    // The same picture as run-length packets: each row one raw packet of 24 pixels.
    std::vector<std::uint8_t> rle;
    for (int y = 0; y < h; ++y) {
        // A packet's first byte holds the pixel count less one, and a clear high bit marks it as
        // raw: 23 stands for 24 pixels. A raw packet can hold at most 128, which bounds w here.
        rle.push_back(static_cast<std::uint8_t>(w - 1));
        rle.insert(rle.end(), bgrTopDown.begin() + y * w * 3, bgrTopDown.begin() + (y + 1) * w * 3);
    }
    // The comment line inside the header must be skipped by the reader, not taken for a number.
    std::string ppmHeader = "P6\n# a comment\n24 16\n255\n";
    std::vector<std::uint8_t> ppm(ppmHeader.begin(), ppmHeader.end());
    ppm.insert(ppm.end(), expected.begin(), expected.end());
    std::string ascii = "P3 24 16 255\n";
    for (auto v : expected)
        ascii += std::to_string(v) + " ";
    struct Case {
        const char* what;
        std::vector<std::uint8_t> input;
    };
    const Case kCases[] = {
        {"24-bit BMP", testing_bmp::MakeBmp({.width = w, .height = h, .bitCount = 24, .pixel = Gradient})},
        {"binary PPM", ppm},
        {"ASCII PPM", {ascii.begin(), ascii.end()}},
        {"Targa", Targa(2, 24, w, h, true, {}, bgrTopDown)},
        {"RLE Targa", Targa(10, 24, w, h, true, {}, rle)},
    };
    for (const auto& c : kCases) {
        const auto run = Compress(c.input);
        ASSERT_EQ(run.result, 1) << c.what;
        EXPECT_TRUE(run.boxes.empty()) << c.what;
        const auto jpeg = ReadJpeg(run.output);
        ASSERT_TRUE(jpeg) << c.what;
        EXPECT_EQ(jpeg->width, w);
        EXPECT_EQ(jpeg->height, h);
        EXPECT_EQ(jpeg->components, 3);
        // JPEG is lossy, so the samples are compared by their mean difference; a swapped channel
        // or a flipped picture would go far beyond 4.
        EXPECT_LT(MeanDifference(jpeg->samples, expected), 4.0) << c.what;
    }
}

TEST(JpegCompressor, MappedAndGreyInputs)
{
    const int w = 16;
    const int h = 8;
    // Index i stands for grey 16 × i, so every mapped form has a known grey picture.
    std::vector<std::uint8_t> indices;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            indices.push_back(static_cast<std::uint8_t>((x + y) % 16));
    std::vector<std::uint8_t> grey;
    for (auto i : indices)
        grey.push_back(static_cast<std::uint8_t>(i * 16));
    std::vector<std::uint8_t> rgbMap;
    std::vector<std::uint32_t> palette;
    for (int i = 0; i < 16; ++i) {
        rgbMap.insert(rgbMap.end(), 3, static_cast<std::uint8_t>(i * 16));
        // The multiplication copies the grey into all three channels: index 3 is 0x30 and becomes
        // 0x303030.
        palette.push_back(static_cast<std::uint32_t>(i * 16) * 0x010101u);
    }
    // Width and height are 16-bit values with the low byte first. In 0x83 the high bit announces a
    // global table and the low three bits, 3, give it 2^(3+1) = 16 entries.
    std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', w, 0, h, 0, 0x83, 0, 0};
    std::vector<std::uint8_t> map8(rgbMap);
    map8.resize(16 * 3);
    gif.insert(gif.end(), map8.begin(), map8.end());
    gif.insert(gif.end(), {',', 0, 0, 0, 0, w, 0, h, 0, 0});
    // The image descriptor ends just before this, so the encoder's output has to bring its own
    // code size byte and data blocks.
    const auto lzw = testing_lzw::Encode(indices, 4);
    gif.insert(gif.end(), lzw.begin(), lzw.end());
    gif.push_back(';');
    std::string pgmHeader = "P5 16 8 255\n";
    std::vector<std::uint8_t> pgm(pgmHeader.begin(), pgmHeader.end());
    pgm.insert(pgm.end(), grey.begin(), grey.end());
    // With a maximum of 15 the indices themselves are the samples, and the reader has to stretch
    // them to 0 to 255.
    std::string pgmText = "P2\n16 8\n15\n";
    for (auto i : indices)
        pgmText += std::to_string(i) + "\n";

    // components is 3 for every input with a colour table, even if all its colours are grey, and 1
    // for the plain grey forms. A nonzero tolerance selects the stretched picture as the expected
    // one; the limit on the difference is 3.0 for all cases.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> input;
        int components;
        int tolerance;
    };
    const Case kCases[] = {
        {"8-bit BMP",
         testing_bmp::MakeBmp({.width = w,
                               .height = h,
                               .bitCount = 8,
                               .palette = palette,
                               .pixel = [&](int x, int y) { return std::uint32_t(indices[y * w + x]); }}),
         3, 0},
        {"GIF", gif, 3, 0},
        {"binary PGM", pgm, 1, 0},
        {"ASCII PGM with maxval 15", {pgmText.begin(), pgmText.end()}, 1, 17},
        {"mapped Targa", Targa(1, 8, w, h, true, rgbMap, indices), 3, 0},
        {"grey Targa", Targa(3, 8, w, h, true, {}, grey), 1, 0},
    };
    for (const auto& c : kCases) {
        // Quality 100 keeps the coding loss small, so that the difference shows errors in the
        // reader.
        const auto run = Compress(c.input, {"-quality", "100"});
        ASSERT_EQ(run.result, 1) << c.what;
        const auto jpeg = ReadJpeg(run.output);
        ASSERT_TRUE(jpeg) << c.what;
        EXPECT_EQ(jpeg->components, c.components) << c.what;
        std::vector<std::uint8_t> firstChannel;
        // The three channels of a grey pixel are equal in the source, so the first one of each
        // pixel is compared with the grey value.
        for (std::size_t i = 0; i < jpeg->samples.size(); i += static_cast<std::size_t>(jpeg->components))
            firstChannel.push_back(jpeg->samples[i]);
        std::vector<std::uint8_t> expected = grey;
        if (c.tolerance) // maxval 15 is scaled to 255: index i becomes 17 × i
            for (std::size_t i = 0; i < expected.size(); ++i)
                expected[i] = static_cast<std::uint8_t>(indices[i] * 17);
        EXPECT_LT(MeanDifference(firstChannel, expected), 3.0) << c.what;
    }
}

TEST(JpegCompressor, BottomUpTargaAndSixteenBitPixels)
{
    // 16 rows as 5-5-5 pixels, bottom row first in the file: eight red rows, then eight blue.
    std::vector<std::uint8_t> data;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Five bits each for red, green and blue from bit 10 down: 0x7C00 is full red and
            // 0x001F full blue. The low byte goes first in the file.
            const std::uint16_t v = y < 8 ? 0x7C00 : 0x001F;
            data.insert(data.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
        }
    const auto run = Compress(Targa(2, 16, 16, 16, false, {}, data), {"-quality", "100"});
    ASSERT_EQ(run.result, 1);
    const auto jpeg = ReadJpeg(run.output);
    ASSERT_TRUE(jpeg);
    // The first eight rows of the file are the lower half of the picture, so the red ones belong
    // at the bottom. Both corners tested lie well away from the edge between the colours, where
    // the coding would blur them.
    EXPECT_LT(std::abs(jpeg->samples[0] - 0) + std::abs(jpeg->samples[2] - 255), 12); // top left blue
    // Row 15 of 16 pixels with 3 samples each: the first sample of the bottom row is at 720.
    const std::size_t bottom = 15 * 16 * 3;
    EXPECT_LT(std::abs(jpeg->samples[bottom] - 255) + std::abs(jpeg->samples[bottom + 2] - 0), 12);
}

TEST(JpegCompressor, RefusedInputsShowTheLibraryMessage)
{
    // A screen descriptor without a colour table, followed at once by the trailer.
    std::vector<std::uint8_t> gifTrailer = {'G', 'I', 'F', '8', '7', 'a', 8, 0, 8, 0, 0, 0, 0, ';'};
    struct Case {
        const char* what;
        std::vector<std::uint8_t> input;
        const char* message;
    };
    // Bytes that match no other format are tried as Targa, as the messages show: three bytes are
    // too few for its 18-byte header, while thirty reach the check of the header's values. The PGM
    // with a maximum of 65535 would need two bytes a sample and is refused.
    const Case kCases[] = {
        {"4-bit BMP", testing_bmp::MakeBmp({.bitCount = 4, .palette = testing_bmp::GreyPalette(16)}),
         "Only 8- and 24-bit BMP files are supported"},
        {"1-bit BMP", testing_bmp::MakeBmp({.bitCount = 1, .palette = testing_bmp::GreyPalette(2)}),
         "Only 8- and 24-bit BMP files are supported"},
        {"RLE BMP", testing_bmp::MakeBmp({.bitCount = 8, .compression = 1, .palette = testing_bmp::GreyPalette(4)}),
         "Sorry, compressed BMPs not yet supported"},
        {"truncated BMP",
         [] {
             // Half of the file still contains the complete header, so the reader accepts the
             // format and runs out of data among the rows.
             auto b = testing_bmp::MakeBmp({.width = 30, .height = 30});
             b.resize(b.size() / 2);
             return b;
         }(),
         "Premature end of input file"},
        {"GIF without image", gifTrailer, "Too few images in GIF file"},
        {"not a PPM", {'P', '7', ' ', '1'}, "Not a PPM/PGM file"},
        {"PPM with letters", {'P', '6', ' ', 'x'}, "Nonnumeric data in PPM file"},
        {"PPM maxval 65535",
         {'P', '5', ' ', '1', ' ', '1', ' ', '6', '5', '5', '3', '5', ' ', 0, 0},
         "Not a PPM/PGM file"},
        {"garbage", {0x55, 0x66, 0x77}, "Premature end of input file"},
        {"bad Targa", std::vector<std::uint8_t>(30, 0x09), "Invalid or unsupported Targa file"},
        {"empty", {}, "Empty input file"},
    };
    for (const auto& c : kCases) {
        const auto run = Compress(c.input);
        EXPECT_EQ(run.result, 0) << c.what;
        // Exactly one box: the first error ends the run, and nothing further is reported.
        ASSERT_EQ(run.boxes.size(), 1u) << c.what;
        EXPECT_EQ(run.boxes[0].caption, "Jpeg-Message") << c.what;
        EXPECT_EQ(run.boxes[0].text, c.message) << c.what;
        EXPECT_EQ(run.boxes[0].flags, MB_TASKMODAL) << c.what;
        EXPECT_FALSE(std::filesystem::exists(run.output)) << c.what;
    }
}

TEST(JpegCompressor, FailedRunLeavesAnExistingFileAlone)
{
    const std::string out = TempPath("existing.jpg");
    const std::vector<std::uint8_t> old = {1, 2, 3};
    WriteWholeFile(out, old);
    const std::string in = TempPath("four.bmp");
    WriteWholeFile(in, testing_bmp::MakeBmp({.bitCount = 4, .palette = testing_bmp::GreyPalette(16)}));
    // Compress would delete the old output before the run, so the arguments are put together here.
    const char* argv[] = {"cjpeg", "-quality", "50", in.c_str(), out.c_str()};
    ScopedMessageBoxHandler quiet([](const MessageBoxRequest&) { return IDOK; });
    EXPECT_EQ(RunJpegCompressor(5, argv), 0);
    // The input is refused before the output is touched, so the old bytes must still be there.
    EXPECT_EQ(ReadWholeFile(out), old);
}

TEST(JpegCompressor, Switches)
{
    const auto bmp = testing_bmp::MakeBmp({.width = 64, .height = 48, .bitCount = 24, .pixel = Gradient});
    const auto grey = Compress(bmp, {"-grayscale"});
    ASSERT_EQ(grey.result, 1);
    EXPECT_EQ(ReadJpeg(grey.output)->components, 1);

    // The short form -prog is enough. The 10 belongs to -smooth and must not be taken for the
    // input file.
    const auto progressive = Compress(bmp, {"-prog", "-optimize", "-smooth", "10"});
    ASSERT_EQ(progressive.result, 1);
    EXPECT_TRUE(ReadJpeg(progressive.output)->progressive);

    const auto low = Compress(bmp, {"-quality", "5", "-baseline"});
    // The size is read before the next run, because Compress asks for the same output name each
    // time and removes that file first.
    const auto lowSize = std::filesystem::file_size(low.output);
    const auto high = Compress(bmp, {"-quality", "95"});
    EXPECT_LT(lowSize, std::filesystem::file_size(high.output));

    const std::string in = TempPath("outfile.bmp");
    const std::string out = TempPath("named.jpg");
    WriteWholeFile(in, bmp);
    // With -outfile the output is already named, so just one file, the input, is left on the line.
    const char* argv[] = {"cjpeg", "-outfile", out.c_str(), in.c_str()};
    EXPECT_EQ(RunJpegCompressor(4, argv), 1);
    EXPECT_TRUE(ReadJpeg(out));
}

TEST(JpegCompressor, UsageErrorsFailWithoutABox)
{
    const std::string in = TempPath("usage.bmp");
    WriteWholeFile(in, testing_bmp::MakeBmp({}));
    const std::string missing = TempPath("does-not-exist.bmp");
    const std::string out = TempPath("usage.jpg");
    // In order: an unknown switch, a quality that is no number, a smoothing value above 100, no
    // output, one file too many, a switch without its value, and an input that does not exist. The
    // entries point into the strings above, which must outlive them.
    const std::vector<std::vector<const char*>> kCases = {
        {"cjpeg", "-frobnicate", in.c_str(), out.c_str()},
        {"cjpeg", "-quality", "high", in.c_str(), out.c_str()},
        {"cjpeg", "-smooth", "101", in.c_str(), out.c_str()},
        {"cjpeg", in.c_str()},
        {"cjpeg", "-quality", "50", in.c_str(), out.c_str(), out.c_str()},
        {"cjpeg", "-quality"},
        {"cjpeg", missing.c_str(), out.c_str()},
    };
    int boxes = 0;
    ScopedMessageBoxHandler count([&](const MessageBoxRequest&) { return ++boxes, IDOK; });
    for (const auto& argv : kCases) {
        // argv[1] labels the failing case, so every case needs at least two arguments.
        EXPECT_EQ(RunJpegCompressor(static_cast<int>(argv.size()), argv.data()), 0) << argv[1];
    }
    EXPECT_EQ(boxes, 0);
    EXPECT_FALSE(std::filesystem::exists(out));
}

} // namespace

// A 24-bit picture in memory reaches the compressor as red, green, blue from the top row,
// whatever its row padding; a 4-bit one through its colour table.
TEST(CompressorDibInput, RowsFromTheTopInRgbOrder)
{
    const auto pixel = [](int x, int y) {
        return static_cast<std::uint32_t>((x * 40) << 16 | (y * 50) << 8 | (x + y));
    };
    // The widths differ in padding: 1 pixel is 3 bytes and 1 of padding, 5 are 15 and 1, 8 are 24
    // and none.
    for (const int width : {1, 5, 8}) {
        const auto file = testing_bmp::MakeBmp({.width = width, .height = 3, .bitCount = 24, .pixel = pixel});
        CompressorImage image;
        // Skipping the 14-byte file header leaves the info header and what follows, the form a DIB
        // has in memory. The span only borrows from file.
        ASSERT_TRUE(ReadDibInput(std::span(file).subspan(14), image)) << width;
        ASSERT_EQ(image.components, 3);
        // Three rows of 3 samples a pixel and nothing more: the padding must not reach the
        // samples.
        ASSERT_EQ(image.samples.size(), static_cast<std::size_t>(width * 3 * 3));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* s = image.samples.data() + (static_cast<std::size_t>(y) * width + x) * 3;
                const std::uint32_t v = pixel(x, y);
                // The mask matters at x = 7, where 7 * 40 = 280 does not fit a byte and comes out
                // as 24.
                EXPECT_EQ(s[0], (v >> 16) & 0xFF) << width << " " << x << "," << y;
                EXPECT_EQ(s[1], (v >> 8) & 0xFF) << width << " " << x << "," << y;
                EXPECT_EQ(s[2], v & 0xFF) << width << " " << x << "," << y;
            }
    }
    // The indices run 2, 1, 0, so the colours must come out in reverse order of the table; a
    // reader that passed on the indices or ignored their order would fail.
    const auto four = testing_bmp::MakeBmp(
        {.width = 3, .height = 1, .bitCount = 4, .palette = {0x102030, 0x405060, 0x708090}, .pixel = [](int x, int) {
             return static_cast<std::uint32_t>(2 - x);
         }});
    CompressorImage image;
    ASSERT_TRUE(ReadDibInput(std::span(four).subspan(14), image));
    EXPECT_EQ(image.samples, (std::vector<std::uint8_t>{0x70, 0x80, 0x90, 0x40, 0x50, 0x60, 0x10, 0x20, 0x30}));
}
