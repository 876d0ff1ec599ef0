// A file is read by what its first bytes say it is: a ".jpg" that is a PNG file shows as a
// picture, while its type and cache file stay those of its name; a file of no known
// extension is a picture when it begins with a known signature.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "codecs/gif_codec.h"
#include "codecs/png_codec.h"
#include "dib/bmp_file.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/kernel/file_io.h"
#include "platform/user/dialogs/message_box.h"
#include "tests/picture/bmp_builder.h"
#include "tests/picture/jpeg_test_support.h"
#include "tests/picture/picture_test_support.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 90;

// Left half 0x2060A0, right half 0xE0C020.
std::uint32_t Colour(int x) { return x < kWidth / 2 ? 0x2060A0u : 0xE0C020u; }

class ContentSniffing : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteWholeFile(
            dir / "source.bmp",
            testing_bmp::MakeBmp(
                {.width = kWidth, .height = kHeight, .bitCount = 24, .pixel = [](int x, int) { return Colour(x); }}));
    }

    // The source picture written by the named writer into a file of the given name.
    std::string AsPng(const std::string& name) const
    {
        std::string path = dir / name;
        EXPECT_EQ(WritePngFile(path, ReadBmpFile(dir / "source.bmp")), 1);
        return path;
    }
    std::string AsGif(const std::string& name) const
    {
        GifExportSettings colour;
        colour.grayscale = 0;
        std::string path = dir / name;
        EXPECT_EQ(WriteGifFile(path, ReadBmpFile(dir / "source.bmp"), colour), 1);
        return path;
    }
    std::string AsJpeg(const std::string& name) const
    {
        testing_jpeg::JpegImage image{kWidth, kHeight, 3, false, {}};
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                image.samples.insert(image.samples.end(),
                                     {static_cast<std::uint8_t>(Colour(x) >> 16),
                                      static_cast<std::uint8_t>(Colour(x) >> 8), static_cast<std::uint8_t>(Colour(x))});
        std::string path = dir / name;
        testing_jpeg::WriteJpeg(path, image, 95);
        return path;
    }
    std::string AsText(const std::string& name) const
    {
        return dir.Write(name, "Not a picture at all, only some words of text.\n");
    }
    std::string Sample(const std::string& sample, const std::string& name) const
    {
        std::string path = dir / name;
        std::filesystem::copy_file(std::string(VELLUMI_BINARY_DIR) + "/share/vellumi/" + sample, path);
        return path;
    }

    std::unique_ptr<ThumbnailPicture> FullSize(const std::string& path) const
    {
        return std::make_unique<ThumbnailPicture>(nullptr, path.c_str(), nullptr, -1, -1, -1, -1, SRCCOPY, 0, 0);
    }
    std::unique_ptr<ThumbnailPicture> Thumbnail(const std::string& path) const
    {
        return std::make_unique<ThumbnailPicture>(nullptr, path.c_str(), (dir / "cache").c_str(), 40, 30, 40, 30,
                                                  SRCCOPY, 1, 0);
    }

    ScratchDir dir;
    // No reader may complain about a file it was never meant to read.
    int messages = 0;
    ScopedMessageBoxHandler boxes{[this](const MessageBoxRequest&) {
        ++messages;
        return IDOK;
    }};
};

// The colour of a pixel as 0x00RRGGBB, through the colour table below 24 bits.
std::uint32_t RgbAt(const BitmapFile& picture, int x, int y)
{
    const std::uint32_t value = testing_picture::GetPixel(picture, x, y);
    return picture.bitCount == 24 ? value : testing_picture::TableColour(picture, static_cast<int>(value));
}

// Within a few steps of the colour: the lossy formats change it a little.
bool Near(std::uint32_t got, std::uint32_t want)
{
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((got >> shift) & 0xFF);
        const int b = static_cast<int>((want >> shift) & 0xFF);
        if (a - b > 12 || b - a > 12)
            return false;
    }
    return true;
}

TEST_F(ContentSniffing, AFileOfAnotherKnownFormatIsReadByThatFormatsReader)
{
    struct Case {
        std::string path;
        PictureType type; // the type of its name
    };
    const Case cases[] = {
        {AsPng("png-named.jpg"), PictureType::kJpeg},
        {AsPng("png-named.GIF"), PictureType::kGif},
        {AsJpeg("jpeg-named.gif"), PictureType::kGif},
        {AsJpeg("jpeg-named.png"), PictureType::kByDispatcher},
        {AsGif("gif-named.bmp"), PictureType::kBmp},
        {AsGif("gif-named.tif"), PictureType::kByDispatcher},
        {Sample("desert.webp", "webp-named.png"), PictureType::kByDispatcher},
        {Sample("azulejos.tif", "tiff-named.jpeg"), PictureType::kJpeg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PictureTypeOf(c.path), c.type);
        const auto full = FullSize(c.path);
        ASSERT_EQ(full->valid, 1);
        EXPECT_EQ(full->pictureType, c.type);
        if (c.path.find("webp") == std::string::npos && c.path.find("tiff") == std::string::npos) {
            EXPECT_EQ(full->width, kWidth);
            EXPECT_EQ(full->height, kHeight);
            EXPECT_TRUE(Near(RgbAt(*full, 10, 40), Colour(10)));
            EXPECT_TRUE(Near(RgbAt(*full, 110, 40), Colour(110)));
        }
        // The thumbnail is cached under the picture's own name.
        const auto thumb = Thumbnail(c.path);
        ASSERT_EQ(thumb->valid, 1);
        EXPECT_EQ(thumb->pictureType, c.type);
        EXPECT_LE(thumb->width, 40);
        EXPECT_TRUE(std::filesystem::exists(CachePathFor(dir / "cache", c.path)));
        // Export reads it the same way.
        CTambFmt2Bmp exported(nullptr, nullptr, c.path.c_str(), SRCCOPY, 0, 0);
        ASSERT_EQ(exported.valid, 1);
        EXPECT_EQ(exported.Save((dir / "exported.bmp").c_str()), 1);
    }
    EXPECT_EQ(messages, 0);
}

TEST_F(ContentSniffing, ATextFileNamedAsAPictureStaysAFailedPicture)
{
    for (const char* name : {"text.jpg", "text.png", "text.gif", "text.webp"}) {
        const std::string path = AsText(name);
        SCOPED_TRACE(path);
        EXPECT_NE(PictureTypeOf(path), PictureType::kOther);
        EXPECT_EQ(FullSize(path)->valid, 0);
        EXPECT_EQ(Thumbnail(path)->valid, 0);
        EXPECT_FALSE(std::filesystem::exists(CachePathFor(dir / "cache", path)));
    }
}

TEST_F(ContentSniffing, AnUnknownExtensionWithAKnownSignatureIsAPictureOfThatType)
{
    const std::string png = AsPng("download.dat");
    EXPECT_EQ(PictureTypeOf(png), PictureType::kByDispatcher);
    const auto full = FullSize(png);
    ASSERT_EQ(full->valid, 1);
    EXPECT_EQ(full->width, kWidth);
    EXPECT_EQ(Thumbnail(png)->valid, 1);

    const std::string jpeg = AsJpeg("photo-without-extension");
    EXPECT_EQ(PictureTypeOf(jpeg), PictureType::kJpeg);
    EXPECT_EQ(FullSize(jpeg)->valid, 1);

    // Without a known signature it stays a file of no picture type: the document icon in a
    // mosaic, nothing at full size.
    const std::string text = AsText("readme.dat");
    EXPECT_EQ(PictureTypeOf(text), PictureType::kOther);
    EXPECT_EQ(FullSize(text)->valid, 0);
    EXPECT_EQ(PictureTypeOf(dir / "missing.dat"), PictureType::kOther);
    EXPECT_EQ(messages, 0);
}

// An icon named like a PNG is drawn on the window thread; a worker thread leaves it alone.
TEST_F(ContentSniffing, WhatNeedsADeviceContextIsNotMadeOnAWorkerThread)
{
    const std::string icon = Sample("flower.ico", "icon-named.png");
    const auto detached = ThumbnailPicture::MakeDetached(icon.c_str(), (dir / "cache").c_str(), 16, 16, -1, nullptr);
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(detached->valid, 0);
    const auto full = FullSize(icon);
    EXPECT_EQ(full->valid, 1);
}

} // namespace
