/*
 * Checks reading and writing of JPEG pictures with fixtures made on the spot in a scratch
 * directory. On the way in, a file goes through WriteJpeg and the picture's loading constructor,
 * and the resulting depth, size, colour table and pixels are compared with values worked out from
 * the fixture's formula. On the way out, SaveAsJpeg runs Save with message boxes captured, and
 * ReadJpeg decodes the target independently of the picture class. JPEG is lossy, so pixel checks
 * allow a small difference per channel, while sizes, result codes and box texts must match
 * exactly.
 */
#include "picture/jpeg_picture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/user/dialogs/message_box.h"
#include "dib/dib_header.h"
#include "tests/picture/bmp_builder.h"
#include "tests/picture/gif_builder.h"
#include "tests/picture/jpeg_test_support.h"
#include "tests/picture/picture_test_support.h"

namespace {

using testing_jpeg::JpegImage;
using testing_jpeg::ReadJpeg;
using testing_jpeg::TempPath;
using testing_jpeg::WriteJpeg;
using testing_picture::GetPixel;
using testing_picture::TableColour;

// Each sample follows from its position, so an expected pixel can be worked out by hand: column
// 30, row 2 of a colour picture is (30 * 4, 2 * 8, 200) = (120, 16, 200). The cast to a byte wraps
// from column 64 and row 32 on, so pictures whose pixels are compared must stay below those sizes.
JpegImage Gradient(int width, int height, int components)
{
    JpegImage image{width, height, components, false, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                image.samples.push_back(static_cast<std::uint8_t>(c == 0 ? x * 4 : c == 1 ? y * 8 : c == 2 ? 200 : 30));
    return image;
}

// A pixel as GetPixel gives it: 0x00RRGGBB.
constexpr std::uint32_t Rgb(int r, int g, int b) { return static_cast<std::uint32_t>(r << 16 | g << 8 | b); }

// The result is the largest difference in one channel, not a sum: 0x7810C8 against 0x7A10C4 gives
// 4. The channels become int before the subtraction, because an unsigned difference would wrap
// instead of going negative.
int Difference(std::uint32_t a, std::uint32_t b)
{
    int d = 0;
    for (int shift : {0, 8, 16})
        d = std::max(d, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
    return d;
}

TEST(JpegPicture, GreyAndColourPictures)
{
    const std::string grey = TempPath("grey.jpg");
    WriteJpeg(grey, Gradient(40, 24, 1), 100);
    CJpegGroup2Bmp greyPicture(nullptr, nullptr, grey.c_str(), SRCCOPY);
    ASSERT_EQ(greyPicture.valid, 1);
    EXPECT_EQ(greyPicture.bitCount, 8);
    EXPECT_EQ(LoadU32LE(greyPicture.info + 32), 256u); // biClrUsed
    for (int i : {0, 1, 128, 255})
        EXPECT_EQ(TableColour(greyPicture, i), static_cast<std::uint32_t>(i) * 0x010101u);
    // Column 30 holds 30 * 4 = 120. The expected value is the bare table index, not 0x787878; the
    // grey ramp checked above makes index and grey level the same number.
    EXPECT_NEAR(static_cast<int>(GetPixel(greyPicture, 30, 5)), 120, 3);
    EXPECT_STREQ(greyPicture.GetClassName(), "CJpegGroup2Bmp");

    const std::string colour = TempPath("colour.jpg");
    WriteJpeg(colour, Gradient(40, 24, 3), 100);
    CJpegGroup2Bmp colourPicture(nullptr, nullptr, colour.c_str(), SRCCOPY);
    ASSERT_EQ(colourPicture.valid, 1);
    EXPECT_EQ(colourPicture.bitCount, 24);
    EXPECT_EQ(colourPicture.width, 40);
    EXPECT_EQ(colourPicture.height, 24);
    // The file's top row is the picture's top row, red in the high byte.
    EXPECT_LT(Difference(GetPixel(colourPicture, 30, 2), Rgb(120, 16, 200)), 8);
    // Two points far apart in height reveal a flipped picture: upside down, row 2 of 24 would show
    // row 21, with green 168 instead of 16. The differing red and blue values reveal swapped
    // channels.
    EXPECT_LT(Difference(GetPixel(colourPicture, 2, 20), Rgb(8, 160, 200)), 8);
}

TEST(JpegPicture, CmykFilesBecomeRgb)
{
    // Adobe-style inverted inks: 255 is no ink. Full cyan ink (0) with no black gives cyan.
    JpegImage cmyk{16, 16, 4, false, {}};
    // One flat colour keeps block edges and colour subsampling out of the result. Without the
    // inversion these samples would mean no cyan but full magenta, yellow and black, which gives
    // black instead of cyan.
    for (int i = 0; i < 16 * 16; ++i)
        cmyk.samples.insert(cmyk.samples.end(), {0, 255, 255, 255});
    const std::string path = TempPath("cmyk.jpg");
    WriteJpeg(path, cmyk, 100);
    CJpegGroup2Bmp picture(nullptr, nullptr, path.c_str(), SRCCOPY);
    ASSERT_EQ(picture.valid, 1);
    EXPECT_EQ(picture.bitCount, 24);
    EXPECT_LT(Difference(GetPixel(picture, 8, 8), Rgb(0, 255, 255)), 6);
}

TEST(JpegPicture, RefusedFiles)
{
    const std::string narrow = TempPath("narrow.jpg");
    WriteJpeg(narrow, Gradient(6, 20, 3), 90);
    const std::string truncated = TempPath("truncated.jpg");
    {
        WriteJpeg(truncated, Gradient(64, 64, 3), 90);
        auto bytes = *ReadWholeFile(truncated);
        // 200 bytes end among the tables at the head of the file, before any picture data, so
        // there is nothing to decode even in part.
        bytes.resize(200);
        WriteWholeFile(truncated, bytes);
    }
    const std::string text = TempPath("text.jpg");
    WriteWholeFile(text, std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'});
    int boxes = 0;
    ScopedMessageBoxHandler count([&](const MessageBoxRequest&) { return ++boxes, IDOK; });
    // Three different failures: a JPEG that breaks off, a file that is no JPEG, and a name never
    // written. Each must leave valid at 0 and no image, without showing a box.
    for (const auto& path : {truncated, text, TempPath("absent.jpg")}) {
        CJpegGroup2Bmp picture(nullptr, nullptr, path.c_str(), SRCCOPY);
        EXPECT_EQ(picture.valid, 0) << path;
        EXPECT_FALSE(picture.image) << path;
    }
    EXPECT_EQ(boxes, 0);
    // A picture narrower than 8 pixels is no damage: it is read, as the export reads it.
    CJpegGroup2Bmp picture(nullptr, nullptr, narrow.c_str(), SRCCOPY);
    EXPECT_EQ(picture.valid, 1);
    EXPECT_EQ(picture.width, 6);
}

struct SaveRun {
    int result;
    std::vector<MessageBoxRequest> boxes;
};

// The handler is in place only for this one call and answers IDOK at once, so no box waits for a
// user. It holds a reference to run, which is therefore declared before it and outlives it.
SaveRun SaveAsJpeg(CJpegGroup2Bmp& picture, const std::string& target, int quality)
{
    SaveRun run{0, {}};
    ScopedMessageBoxHandler record([&](const MessageBoxRequest& r) {
        run.boxes.push_back(r);
        return IDOK;
    });
    run.result = picture.Save(target.c_str(), quality);
    return run;
}

TEST(JpegPicture, SaveConvertsTheSourceFile)
{
    const int quality = 95;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> gifPixels;
    // Column x uses colour index x * 10, at most 23 * 10 = 230, so every index fits in a byte and
    // in the 256-entry table.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            gifPixels.push_back(static_cast<std::uint8_t>(x * 10));
    const Case kCases[] = {
        {"source.BMP", testing_bmp::MakeBmp({.width = 24,
                                             .height = 16,
                                             .bitCount = 24,
                                             .pixel = [](int x, int) { return std::uint32_t(x * 10) << 16; }})},
        {"source.bmp", testing_bmp::MakeBmp({.width = 24,
                                             .height = 16,
                                             .bitCount = 24,
                                             .pixel = [](int x, int) { return std::uint32_t(x * 10) << 16; }})},
        {"source.gif",
         testing_gif::MakeGif(
             {.screenWidth = 24, .screenHeight = 16, .globalBits = 8, .width = 24, .height = 16, .pixels = gifPixels})},
    };
    for (const auto& c : kCases) {
        // The picture in memory is made smaller: the JPEG is still made from the file.
        const std::string source = TempPath(c.name);
        WriteWholeFile(source, c.bytes);
        CJpegGroup2Bmp picture;
        picture.fileName.Assign(source);
        // The 8 x 8 picture differs in size from the 24 x 16 file, so the size of the written JPEG
        // shows which of the two was converted.
        ASSERT_EQ(picture.CreateBlank(8, 8, 24, true), 1);
        const std::string target = TempPath(std::string(c.name) + ".jpg");
        const auto run = SaveAsJpeg(picture, target, quality);
        EXPECT_EQ(run.result, 1) << c.name;
        EXPECT_TRUE(run.boxes.empty()) << c.name;
        const auto jpeg = ReadJpeg(target);
        ASSERT_TRUE(jpeg) << c.name;
        EXPECT_EQ(jpeg->width, 24);
        EXPECT_EQ(jpeg->height, 16);
        // Column 20: red 200 in the BMPs; colour 200 of the GIF's table is (200, 144, 88).
        const std::uint8_t* p = jpeg->samples.data() + (8 * 24 + 20) * 3;
        // Row 8, column 20 in three-byte pixels. Only red is compared, because it is the one
        // channel in which the BMPs and the GIF agree.
        EXPECT_NEAR(p[0], 200, 6) << c.name;
    }
}

// A grey picture in memory (a grey JPEG loaded again) is written as a grey JPEG.
TEST(JpegPicture, AGreyPictureInMemoryStaysGrey)
{
    const int quality = 90;
    const std::string grey = TempPath("grey-source.jpg");
    WriteJpeg(grey, Gradient(40, 24, 1), 100);
    CJpegGroup2Bmp picture(nullptr, nullptr, grey.c_str(), SRCCOPY);
    ASSERT_EQ(picture.valid, 1);
    ASSERT_EQ(picture.bitCount, 8);
    const std::string target = TempPath("grey-again.jpg");
    const auto run = SaveAsJpeg(picture, target, quality);
    EXPECT_EQ(run.result, 1);
    EXPECT_TRUE(run.boxes.empty());
    const auto jpeg = ReadJpeg(target);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->components, 1);
    EXPECT_EQ(jpeg->width, 40);
    // One byte per pixel here, hence no factor of 3 in the index. The value 120 has been through
    // two lossy encodings by now, at quality 100 and then 90.
    EXPECT_NEAR(jpeg->samples[5 * 40 + 30], 120, 4);
}

// A source the compressor does not read (PHOTO.PCX, a 4-bit BMP) is converted from the
// picture in memory, without a message.
TEST(JpegPicture, OtherSourcesConvertFromThePictureInMemory)
{
    const int quality = 90;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int bitCount;
    };
    const Case kCases[] = {
        {"PHOTO.PCX", {10, 5, 1, 8}, 8},
        {"four.bmp", testing_bmp::MakeBmp({.bitCount = 4, .palette = testing_bmp::GreyPalette(16)}), 4},
        {"mono.bmp", testing_bmp::MakeBmp({.bitCount = 1, .palette = {0x000000, 0xffffff}}), 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string source = TempPath(c.name);
        WriteWholeFile(source, c.bytes);
        CJpegGroup2Bmp picture;
        picture.fileName.Assign(source);
        // 16 x 8 in memory: columns 0-7 colour 1 of the table, the rest colour 0 (black).
        ASSERT_EQ(picture.CreateBlank(16, 8, c.bitCount, true), 1);
        // RGBQUAD lists blue first, so this entry is red 220, green 120, blue 40.
        StoreDibColor({picture.info, picture.infoBytes}, 1, RGBQUAD{40, 120, 220, 0});
        // The size of a one-row image serves as the distance between rows, which includes the
        // padding of DIB rows to four bytes: 16 pixels at 1 bit fill 2 bytes but take 4. All rows
        // are alike, so it does not matter whether the bottom or the top row comes first. Columns
        // 8 to 15 are left as CreateBlank made them.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                dib_pixels::WritePixel(picture.PixelBytes().data() + y * picture.ImageSizeFor(16, 1, nullptr), x,
                                       c.bitCount, 1);
        const std::string target = TempPath(std::string(c.name) + ".jpg");
        const auto run = SaveAsJpeg(picture, target, quality);
        EXPECT_EQ(run.result, 1);
        EXPECT_TRUE(run.boxes.empty());
        const auto jpeg = ReadJpeg(target);
        ASSERT_TRUE(jpeg);
        EXPECT_EQ(jpeg->width, 16);
        EXPECT_EQ(jpeg->height, 8);
        // Columns 2 and 13 lie well away from the colour edge at column 8, where JPEG compression
        // can blend the two sides.
        const std::uint8_t* left = jpeg->samples.data() + (4 * 16 + 2) * 3;
        const std::uint8_t* right = jpeg->samples.data() + (4 * 16 + 13) * 3;
        EXPECT_NEAR(left[0], 220, 12);
        EXPECT_NEAR(left[1], 120, 12);
        EXPECT_NEAR(left[2], 40, 12);
        EXPECT_LT(right[0] + right[1] + right[2], 30);
    }
}

TEST(JpegPicture, SaveRefusals)
{
    const int quality = 80;
    // A mixed-case extension is BMP all the same, and ".jpeg" a JPEG target.
    const std::string mixed = TempPath("mixed.Bmp");
    WriteWholeFile(mixed, testing_bmp::MakeBmp({}));
    // This picture is saved again further down under a .png name, so there only the target's
    // extension separates the refusal from the success here.
    CJpegGroup2Bmp fromMixed;
    fromMixed.fileName.Assign(mixed);
    ASSERT_EQ(fromMixed.CreateBlank(8, 8, 8, true), 1);
    const auto mixedRun = SaveAsJpeg(fromMixed, TempPath("mixed.jpeg"), quality);
    EXPECT_EQ(mixedRun.result, 1);
    EXPECT_TRUE(mixedRun.boxes.empty());

    // A picture with neither a file the compressor reads nor an image in memory: one box.
    const std::string pcx = TempPath("EMPTY.PCX");
    WriteWholeFile(pcx, std::vector<std::uint8_t>{10, 5, 1, 8});
    CJpegGroup2Bmp nothing;
    nothing.fileName.Assign(pcx);
    const auto run = SaveAsJpeg(nothing, TempPath("empty.jpg"), quality);
    EXPECT_EQ(run.result, 6);
    // ASSERT rather than EXPECT, since the lines below index the first box.
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, "JPG-Conversion");
    EXPECT_EQ(run.boxes[0].text, "<" + pcx + ">\ncannot be read.");
    EXPECT_EQ(run.boxes[0].flags, MB_TASKMODAL | MB_ICONERROR);
    EXPECT_EQ(run.boxes[0].owner, nullptr);
    // A refused save must not leave an empty or partial target behind.
    EXPECT_FALSE(std::filesystem::exists(TempPath("empty.jpg")));

    // Not a JPEG target, and a picture that is not valid.
    EXPECT_EQ(SaveAsJpeg(fromMixed, TempPath("mixed.png"), quality).result, 6);
    CJpegGroup2Bmp invalid;
    invalid.valid = 0;
    EXPECT_EQ(SaveAsJpeg(invalid, TempPath("invalid.jpg"), quality).result, 6);
}

} // namespace
