// One file, one answer: a damaged or unusual picture that the thumbnail tools read is read
// by the export too, and one the export refuses gets no thumbnail. Each case runs both
// paths as the tools do: a thumbnail made away from the window (the --thumbnails workers,
// the mosaic's decoder pool) and the export loop (the Export button, --export).
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "mosaic/export_loop.h"
#include "mosaic/thumbnail_picture.h"
#include "picture/export_options.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/file_io.h"
#include "platform/user/dialogs/message_box.h"
#include "tests/picture/bmp_builder.h"
#include "tests/picture/gif_builder.h"
#include "tests/picture/jpeg_test_support.h"
#include "tests/support/scratch_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A 24-bit BMP of width × height whose info header is headerSize bytes long (40, or the 52
// and 56 of the headers with colour masks), with biSizeImage as given (0: the true size).
Bytes Bmp(int width, int height, std::uint32_t headerSize = 40, std::uint32_t sizeImage = 0)
{
    testing_bmp::BmpRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.pixel = [](int x, int y) { return static_cast<std::uint32_t>(0x204080 + 0x10 * x + 0x1000 * y); };
    Bytes f = testing_bmp::MakeBmp(recipe);
    if (sizeImage != 0)
        StoreU32LE(&f[34], sizeImage);
    const std::uint32_t extra = headerSize - 40;
    f.insert(f.begin() + 54, extra, 0);
    StoreU32LE(&f[14], headerSize);
    StoreU32LE(&f[10], LoadU32LE(&f[10]) + extra);
    StoreU32LE(&f[2], static_cast<std::uint32_t>(f.size()));
    return f;
}

// A GIF whose logical screen is 0 × 0 while its one image is 16 × 16.
Bytes GifOnAnEmptyScreen()
{
    testing_gif::GifRecipe recipe;
    recipe.screenWidth = recipe.screenHeight = 0;
    recipe.globalBits = 2;
    recipe.width = recipe.height = 16;
    for (int i = 0; i < 16 * 16; ++i)
        recipe.pixels.push_back(static_cast<std::uint8_t>(i % 4));
    return testing_gif::MakeGif(recipe);
}

// A GIF of width × height on a screen of its size.
Bytes Gif(int width, int height)
{
    testing_gif::GifRecipe recipe;
    recipe.screenWidth = recipe.width = width;
    recipe.screenHeight = recipe.height = height;
    recipe.globalBits = 2;
    for (int i = 0; i < width * height; ++i)
        recipe.pixels.push_back(static_cast<std::uint8_t>(i % 4));
    return testing_gif::MakeGif(recipe);
}

// A baseline colour JPEG of width × height.
Bytes Jpeg(const std::string& scratch, int width, int height)
{
    testing_jpeg::JpegImage image;
    image.width = width;
    image.height = height;
    image.components = 3;
    for (int i = 0; i < width * height * 3; ++i)
        image.samples.push_back(static_cast<std::uint8_t>(i * 7));
    testing_jpeg::WriteJpeg(scratch, image, 75);
    return ReadWholeFile(scratch).value_or(Bytes{});
}

// A Photo CD image pac cut off where its Base image would begin (0x30000 bytes): its two
// smaller resolutions are whole, the Base image is missing.
Bytes PhotoCdWithoutItsBaseImage()
{
    Bytes b(0x30000, 0x80);
    std::fill(b.begin(), b.begin() + 0x2000, 0);
    const char mark[] = "PCD_IPI";
    std::copy(mark, mark + 7, b.begin() + 2048);
    b[194635] = 0;
    return b;
}

// A 16 × 16 baseline JPEG whose frame header claims 16000 × 16000: a few hundred bytes for
// 256 million pixels.
Bytes JpegTooShortForItsSize(const std::string& scratch)
{
    Bytes bytes = Jpeg(scratch, 16, 16);
    for (std::size_t i = 2; i + 9 <= bytes.size(); i += 2 + LoadU16BE(&bytes[i + 2]))
        if (bytes[i + 1] == 0xC0) {
            StoreU16BE(&bytes[i + 5], 16000);
            StoreU16BE(&bytes[i + 7], 16000);
            break;
        }
    return bytes;
}

class CountingReporter : public ExportReporter {
public:
    bool ContinueAfterFailure(const ExportSource&, const std::string&) override { return true; }
};

} // namespace

TEST(OneAnswer, TheThumbnailAndTheExportOfAFileAgree)
{
    ScratchDir dir;
    // Boxes the readers show are answered; a reader's question must not hold the test.
    ScopedMessageBoxHandler boxes([](const MessageBoxRequest& r) { return DefaultMessageBoxButton(r.flags); });
    struct Case {
        const char* name;
        Bytes bytes;
        bool readable;
    };
    const Case kCases[] = {
        // A picture narrower than 8 pixels is a picture: every width from 1 up is read.
        {"one.bmp", Bmp(1, 1), true},
        {"seven.bmp", Bmp(7, 3), true},
        {"eight.bmp", Bmp(8, 3), true},
        // biSizeImage is recomputed from the size for uncompressed rows.
        {"huge-size-image.bmp", Bmp(1, 1, 40, 0xFFFFFFF0u), true},
        {"header52.bmp", Bmp(4, 4, 52), true},
        {"header56.bmp", Bmp(4, 4, 56), true},
        {"header56-wide.bmp", Bmp(120, 90, 56), true},
        {"narrow.gif", Gif(3, 5), true},
        {"narrow.jpg", Jpeg(dir / "scratch.jpg", 2, 16), true},
        // The first image gives an empty screen its size.
        {"empty-screen.gif", GifOnAnEmptyScreen(), true},
        // Damaged: the file cannot hold the picture it claims.
        {"short16k.jpg", JpegTooShortForItsSize(dir / "scratch.jpg"), false},
        {"no-base.pcd", PhotoCdWithoutItsBaseImage(), false},
    };
    std::filesystem::create_directories(dir / "out");
    for (const Case& c : kCases) {
        const std::string path = dir / c.name;
        ASSERT_TRUE(WriteWholeFile(path, c.bytes)) << c.name;
        // The thumbnail, as the tools make it (Photo CD at its smallest resolution).
        std::int16_t fromCache = 0;
        const auto thumbnail = ThumbnailPicture::MakeDetached(path.c_str(), (dir / "cache").c_str(), 80, 60, 0,
                                                              &fromCache);
        const bool thumbnailMade = thumbnail && thumbnail->valid != 0;
        // The export to BMP (Photo CD at its largest resolution, as --export reads it).
        ExportReading reading;
        reading.photoCdResolution = 2;
        const ExportSource source{path, std::filesystem::path(c.name).stem().string()};
        CountingReporter reporter;
        ExportOptions options;
        const ExportOutcome outcome = ExportPictures({&source, 1}, dir / "out/", ".bmp", reading, options, 100.0,
                                                     reporter);
        EXPECT_EQ(thumbnailMade, c.readable) << c.name << ": the thumbnail";
        EXPECT_EQ(outcome.written == 1, c.readable) << c.name << ": the export";
        EXPECT_EQ(outcome.unreadable.size() == 1, !c.readable) << c.name << ": the export";
        if (c.readable && thumbnailMade && outcome.written == 1) {
            // Both read the picture at the same size.
            const std::string exported = dir / ("out/" + source.baseName + ".bmp");
            const Bytes written = ReadWholeFile(exported).value_or(Bytes{});
            ASSERT_GE(written.size(), 26u) << c.name;
            const std::int32_t exportedWidth = static_cast<std::int32_t>(LoadU32LE(&written[18]));
            // A shrunk thumbnail keeps the full width in its header's biXPelsPerMeter.
            const std::int32_t fullWidth =
                thumbnail->shrunk ? static_cast<std::int32_t>(LoadU32LE(thumbnail->info + 24)) : thumbnail->width;
            EXPECT_EQ(exportedWidth, fullWidth) << c.name;
        }
    }
}
