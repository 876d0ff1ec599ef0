/*
 * Drives CTambFmt2Bmp end to end with small picture files built in memory. Bytes are written under
 * a temporary name, and Open constructs an object that loads during construction and leaves the
 * outcome in valid. The checks then look at its pixels, bitmap handle and packed copy, or call
 * Save and load the result through a fresh object. Save gives 1 when written, 6 when the target
 * extension has no writer for this picture, and 0 when the object holds no valid picture. The
 * packed-DIB and Photo CD tests start from a default-constructed object instead and fill it
 * themselves.
 */
#include "picture/format_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "codecs/tiff_writer.h"
#include "picture/export_options.h"
#include "platform/user/dialogs/dialog.h"
#include "platform/user/dialogs/dialog_script.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/user/window.h"
#include "resources/codec_dialogs.h"
#include "tests/picture/bmp_builder.h"
#include "tests/picture/jpeg_test_support.h"
#include "tests/picture/picture_test_support.h"
#include "tests/support/byte_append.h"

namespace {

using testing_jpeg::TempPath;
using testing_picture::GetPixel;

std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    std::string path = TempPath(name);
    WriteWholeFile(path, bytes);
    return path;
}

std::vector<std::uint8_t> SmallBmp()
{
    return testing_bmp::MakeBmp(
        {.width = 12, .height = 6, .bitCount = 8, .palette = testing_bmp::GreyPalette(256), .pixel = [](int x, int y) {
             // The value is unique per pixel because y stays below 6, and it peaks at 10 * 11 + 5
             // = 115, inside the 256-entry palette. One sampled pixel therefore shows up flipped
             // or shifted rows.
             return std::uint32_t(10 * x + y);
         }});
}

// A minimal icon file: one 32 × 32 image of 4 bits.
std::vector<std::uint8_t> SmallIco()
{
    // 40 bytes of info header, 16 palette entries of 4 bytes, 32 colour rows of 16 bytes (two
    // pixels a byte), then 32 mask rows of 4 bytes (eight pixels a byte): 744 in all.
    std::vector<std::uint8_t> image(40 + 64 + 32 * 16 + 32 * 4);
    StoreU32LE(&image[0], 40);
    StoreI32LE(&image[4], 32);
    // An icon's header counts the colour rows and the mask rows together, so 32 rows of picture
    // are stored as 64.
    StoreI32LE(&image[8], 64);
    StoreU16LE(&image[12], 1);
    StoreU16LE(&image[14], 4);
    // The 6-byte directory header plus one 16-byte entry; the image follows directly, hence the
    // offset 22 stored below.
    std::vector<std::uint8_t> f(22);
    StoreU16LE(&f[2], 1);
    StoreU16LE(&f[4], 1);
    f[6] = f[7] = 32;
    StoreU32LE(&f[14], static_cast<std::uint32_t>(image.size()));
    StoreU32LE(&f[18], 22);
    testing_bytes::AppendBytes(f, image);
    return f;
}

// A nonzero freeAfterLoad makes the object drop its packed copy once loaded; the default keeps it.
std::unique_ptr<CTambFmt2Bmp> Open(const std::string& path, int freeAfterLoad = 0)
{
    return std::make_unique<CTambFmt2Bmp>(nullptr, nullptr, path.c_str(), SRCCOPY, freeAfterLoad, 0);
}

TEST(FormatPicture, ExtensionsAreComparedWithoutRegardToCase)
{
    struct Case {
        const char* name;
        int valid;
    };
    constexpr Case kCases[] = {{"picture.bmp", 1}, {"PICTURE.BMP", 1}, {"PICTURE.Bmp", 1},
                               {"thumb.TMB", 1},   {"thumb.tmb", 1},   {"picture.xyz", 1}};
    // An unknown extension reads by the file's signature; without one nothing reads it.
    EXPECT_EQ(Open(Write("words.xyz", {'t', 'e', 'x', 't', '\n'}))->valid, 0);
    for (const auto& c : kCases) {
        // The content is a BMP under each name, so picture.xyz loads through its signature even
        // though its extension is unknown.
        const auto picture = Open(Write(c.name, SmallBmp()));
        EXPECT_EQ(picture->valid, c.valid) << c.name;
        if (c.valid) {
            EXPECT_EQ(picture->bitCount, 8);
            EXPECT_EQ(GetPixel(*picture, 11, 5), 115u) << c.name;
            EXPECT_NE(picture->ddb, nullptr);
            EXPECT_TRUE(picture->packedDib) << c.name; // kept for the writers
        }
    }
    EXPECT_STREQ(Open(Write("x.bmp", SmallBmp()))->GetClassName(), "CTambFmt2Bmp");
    EXPECT_FALSE(Open(Write("freed.bmp", SmallBmp()), 1)->packedDib);
}

TEST(FormatPicture, IconsLoadAndAreExportedOnlyAsJpeg)
{
    const auto icon = Open(Write("icon.ico", SmallIco()));
    ASSERT_EQ(icon->valid, 1);
    // An icon yields no device bitmap, only the packed copy, and the JPEG export below has to work
    // from that.
    EXPECT_EQ(icon->ddb, nullptr);
    EXPECT_TRUE(icon->packedDib);
    for (const char* target : {"icon.bmp", "icon.gif"}) {
        EXPECT_EQ(icon->Save(TempPath(target).c_str()), 6) << target;
        // A refused save must not leave an empty or partial file behind.
        EXPECT_FALSE(std::filesystem::exists(TempPath(target))) << target;
    }
    EXPECT_EQ(icon->Save(TempPath("icon.jpg").c_str()), 1);
    EXPECT_TRUE(testing_jpeg::ReadJpeg(TempPath("icon.jpg")));
    EXPECT_EQ(Open(Write("ICON.ICO", SmallIco()))->valid, 1);
}

TEST(FormatPicture, JpegLoadsIntoTheObject)
{
    testing_jpeg::JpegImage grey{16, 8, 1, false, std::vector<std::uint8_t>(16 * 8, 90)};
    const std::string path = TempPath("photo.jpg");
    testing_jpeg::WriteJpeg(path, grey, 100);
    const auto picture = Open(path);
    ASSERT_EQ(picture->valid, 1);
    EXPECT_EQ(picture->bitCount, 8);
    // The packed copy starts with the info header.
    ASSERT_TRUE(picture->packedDib);
    EXPECT_EQ(LoadU32LE(picture->packedDib.data()), 40u);
    EXPECT_EQ(LoadI32LE(picture->packedDib.data() + 4), 16);

    // Start-of-image and APP0 markers followed by a segment length of 0, less than the 2 bytes the
    // length field itself occupies. The file looks like a JPEG at its start but holds no picture.
    const std::string broken = Write("broken.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0});
    EXPECT_EQ(Open(broken)->valid, 0);
}

TEST(FormatPicture, SaveByTargetExtension)
{
    const auto picture = Open(Write("save-me.bmp", SmallBmp()));
    ASSERT_EQ(picture->valid, 1);
    const std::string bmp = TempPath("saved.BMP");
    EXPECT_EQ(picture->Save(bmp.c_str()), 1);
    // A successful save makes the target the object's own file name.
    EXPECT_EQ(picture->fileName.View(), bmp);
    const auto again = Open(bmp);
    ASSERT_EQ(again->valid, 1);
    // 10 * 3 + 2 = 32: the palette indices survive the round trip.
    EXPECT_EQ(GetPixel(*again, 3, 2), 32u);

    for (const char* target : {"saved.pcd", "saved.xyz", "saved.jpe"})
        EXPECT_EQ(picture->Save(TempPath(target).c_str()), 6) << target;
    // Mixed-case and long forms of the extensions choose their writers.
    for (const char* target : {"saved.Jpg", "saved.JPEG", "saved.Tiff", "saved.tif", "saved.Pcx"}) {
        EXPECT_EQ(picture->Save(TempPath(target).c_str()), 1) << target;
        const auto reread = Open(TempPath(target));
        EXPECT_EQ(reread->valid, 1) << target;
        EXPECT_EQ(reread->width, 12) << target;
    }

    ExportOptions options;
    options.jpeg.quality = 90;
    const auto source = Open(Write("to-jpeg.bmp", SmallBmp()));
    const std::string jpg = TempPath("to-jpeg.jpg");
    EXPECT_EQ(source->Save(jpg.c_str(), options), 1);
    const auto jpeg = testing_jpeg::ReadJpeg(jpg);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->width, 12);

    CTambFmt2Bmp never;
    never.valid = 0;
    EXPECT_EQ(never.Save(TempPath("never.bmp").c_str()), 0);
}

TEST(FormatPicture, PackedDibsOfOtherDepthsAndDamagedOnes)
{
    CTambFmt2Bmp picture;
    // A 24-bit packed DIB with a short block: the missing rows stay black.
    GlobalBlock dib = GlobalBlock::Allocate(40 + 24 * 3);
    StoreU32LE(dib.data(), 40);
    StoreI32LE(dib.data() + 4, 8);
    StoreI32LE(dib.data() + 8, 4);
    StoreU16LE(dib.data() + 12, 1);
    StoreU16LE(dib.data() + 14, 24);
    std::fill(dib.data() + 40, dib.data() + dib.size(), 0x55);
    ASSERT_EQ(picture.BuildFromPackedDib(dib), 1);
    // Eight 24-bit pixels take 24 bytes a row, so the 72 bytes after the header fill three of the
    // four rows. Rows are stored bottom first, which leaves the top one, y = 0, without data.
    EXPECT_EQ(GetPixel(picture, 0, 3), 0x555555u);
    EXPECT_EQ(GetPixel(picture, 0, 0), 0u);
    // A colour count far beyond the block is cut to what both tables hold.
    StoreU16LE(dib.data() + 14, 8);
    // 70000 entries would need 280000 bytes, while 72 follow the header.
    StoreU32LE(dib.data() + 32, 70000);
    EXPECT_EQ(picture.BuildFromPackedDib(dib), 1);
    // Run-length rows whose coding does not fit the depth give no picture.
    StoreU16LE(dib.data() + 14, 4);
    // Clearing the count leaves the mismatch of RLE8 with 4 bits as the thing under test.
    StoreU32LE(dib.data() + 32, 0);
    StoreU32LE(dib.data() + 16, BI_RLE8);
    EXPECT_EQ(picture.BuildFromPackedDib(dib), 0);
    GlobalBlock empty;
    EXPECT_EQ(picture.BuildFromPackedDib(empty), 0);
}

} // namespace

// The Photo CD question is asked by the picture on its own thread before the read, only when
// its maker wants it asked and only for a file that is an image pac; the answer is what it
// reads. Otherwise it reads at the resolution it was given.
TEST(FormatPicture, APhotoCdFileIsAskedForItsResolutionBeforeItIsRead)
{
    // The 768 × 512 image starts at 0x30000 and takes one and a half bytes a pixel: full
    // brightness plus two colour planes at half width and height.
    std::vector<std::uint8_t> pac(0x30000 + 768 * 512 * 3 / 2, 128);
    std::memcpy(&pac[2048], "PCD_IPI", 7);
    pac[194635] = 0; // not turned
    const std::string path = Write("holiday.pcd", pac);
    std::vector<std::uint8_t> unmarked = pac;
    unmarked[2048] = 'X';
    const std::string plain = Write("plain.pcd", unmarked);
    struct Case {
        std::string path;
        int ask;
        int resolution; // what the maker gives
        int click;      // 0: none
        int end;
        int asked;
        int width; // 0: not read
    };
    // Resolution 0 reads 768 wide and 1 reads 384. The fourth row shows that Cancel does not abort
    // the load and that the clicked choice still replaces the given one.
    const Case cases[] = {
        {path, 0, 1, 0, IDOK, 0, 384},     {path, 1, 1, kPhotoCdBase16Radio, IDOK, 1, 192},
        {path, 1, 0, 0, IDCANCEL, 1, 768}, {path, 1, 2, kPhotoCdBase4Radio, IDCANCEL, 1, 384},
        {plain, 1, 0, 0, IDOK, 0, 0},
    };
    for (const Case& c : cases) {
        int asked = 0;
        // The script must be in place before Load, which opens the dialog and waits for its
        // answer.
        ScopedDialogScript script([&](HWND dialog) {
            ++asked;
            EXPECT_EQ(GetWindowText(dialog), "Photo-CD Size of <holiday.pcd>");
            if (c.click)
                ClickDlgItem(dialog, c.click);
            ClickDlgItem(dialog, c.end);
        });
        CTambFmt2Bmp picture;
        picture.fileName.Assign(c.path.c_str());
        picture.rasterOp = SRCCOPY;
        picture.askPhotoCdSize = static_cast<std::int16_t>(c.ask);
        picture.photoCdResolution = static_cast<std::int16_t>(c.resolution);
        picture.valid = static_cast<std::int16_t>(picture.Load());
        EXPECT_EQ(asked, c.asked) << c.path << " " << c.click;
        EXPECT_EQ(picture.valid, c.width ? 1 : 0) << c.path << " " << c.click;
        if (c.width) {
            EXPECT_EQ(picture.width, c.width) << c.click;
        }
    }
}
