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
#include "tests/picture/qlb_builder.h"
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

// A GIF of width × height whose one image holds the given LZW codes (minimum code size 2,
// widths growing as the decoders grow them), with or without the end code after them.
Bytes GifOfCodes(int width, int height, const std::vector<int>& codes, bool endCode = true)
{
    Bytes f = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0x81, 0, 0};
    StoreU16LE(&f[6], static_cast<std::uint16_t>(width));
    StoreU16LE(&f[8], static_cast<std::uint16_t>(height));
    for (int i = 0; i < 4; ++i)
        f.insert(f.end(), {static_cast<std::uint8_t>(60 * i), 0, static_cast<std::uint8_t>(255 - 60 * i)});
    std::uint8_t descriptor[10] = {0x2C};
    StoreU16LE(descriptor + 5, static_cast<std::uint16_t>(width));
    StoreU16LE(descriptor + 7, static_cast<std::uint16_t>(height));
    f.insert(f.end(), descriptor, descriptor + 10);
    std::vector<int> all = codes;
    if (endCode)
        all.push_back(5);
    Bytes packed;
    std::uint32_t bits = 0;
    int held = 0;
    int codeWidth = 3;
    int next = 6;
    bool first = true; // the first code after a clear adds no string
    for (const int code : all) {
        bits |= static_cast<std::uint32_t>(code) << held;
        for (held += codeWidth; held >= 8; held -= 8, bits >>= 8)
            packed.push_back(static_cast<std::uint8_t>(bits));
        if (code == 4) {
            codeWidth = 3;
            next = 6;
            first = true;
        } else if (first) {
            first = false;
        } else if (next < 4096 && ++next == 1 << codeWidth && codeWidth < 12) {
            ++codeWidth;
        }
    }
    if (held > 0)
        packed.push_back(static_cast<std::uint8_t>(bits));
    f.push_back(2);
    f.push_back(static_cast<std::uint8_t>(packed.size()));
    f.insert(f.end(), packed.begin(), packed.end());
    f.push_back(0);
    f.push_back(';');
    return f;
}

// A GIF with a stray zero byte before its image descriptor.
Bytes GifWithAStrayZero()
{
    Bytes f = Gif(12, 9);
    const std::size_t descriptor = 6 + 7 + 3 * 4;
    f.insert(f.begin() + static_cast<std::ptrdiff_t>(descriptor), 0);
    return f;
}

// A GIF cut off in the middle of its image data, and one cut off before its image.
Bytes GifCut(std::size_t keep)
{
    Bytes f = Gif(40, 30);
    f.resize(keep);
    return f;
}

// A GIF whose codes carry the pixels at a minimum code size of 9.
Bytes GifOfCodeSize9()
{
    testing_gif::GifRecipe recipe;
    recipe.screenWidth = recipe.width = 12;
    recipe.screenHeight = recipe.height = 9;
    recipe.globalBits = 2;
    recipe.minCodeSize = 9;
    recipe.pixels.assign(12 * 9, 1);
    return testing_gif::MakeGif(recipe);
}

// A 24-bit PackBits TIFF of width × height whose strips all share one block of runs: a file
// of a few kilobytes for a picture of width × height × 3 bytes.
Bytes TiffOfSharedStrips(std::uint32_t width, std::uint32_t height)
{
    constexpr std::uint32_t kRowsPerStrip = 16;
    Bytes run;
    for (std::uint32_t left = width * 3; left > 0; left -= std::min<std::uint32_t>(left, 128))
        run.insert(run.end(), {static_cast<std::uint8_t>(257 - std::min<std::uint32_t>(left, 128)), 0x80});
    Bytes strip;
    for (std::uint32_t r = 0; r < kRowsPerStrip + 2; ++r) // a little more than the strip needs
        strip.insert(strip.end(), run.begin(), run.end());
    const std::uint32_t strips = (height + kRowsPerStrip - 1) / kRowsPerStrip;
    struct Entry {
        std::uint16_t tag;
        std::uint16_t type;
        std::uint32_t count;
        std::uint32_t value;
    };
    const std::uint32_t ifdSize = 2 + 12 * 10 + 4;
    const std::uint32_t bitsAt = 8 + ifdSize;
    const std::uint32_t offsetsAt = bitsAt + 6;
    const std::uint32_t countsAt = offsetsAt + 4 * strips;
    const std::uint32_t dataAt = countsAt + 4 * strips;
    const Entry entries[] = {{256, 4, 1, width},
                             {257, 4, 1, height},
                             {258, 3, 3, bitsAt},
                             {259, 3, 1, 32773},
                             {262, 3, 1, 2},
                             {273, 4, strips, offsetsAt},
                             {277, 3, 1, 3},
                             {278, 3, 1, kRowsPerStrip},
                             {279, 4, strips, countsAt},
                             {284, 3, 1, 1}};
    Bytes f = {'I', 'I', 42, 0, 8, 0, 0, 0, 10, 0};
    auto put32 = [&f](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    for (const Entry& e : entries) {
        f.insert(f.end(), {static_cast<std::uint8_t>(e.tag), static_cast<std::uint8_t>(e.tag >> 8),
                           static_cast<std::uint8_t>(e.type), 0});
        put32(e.count);
        put32(e.value); // a short in the low half, as little-endian files hold it
    }
    put32(0);
    f.insert(f.end(), {8, 0, 8, 0, 8, 0});
    for (std::uint32_t s = 0; s < strips; ++s)
        put32(dataAt);
    for (std::uint32_t s = 0; s < strips; ++s)
        put32(static_cast<std::uint32_t>(strip.size()));
    f.insert(f.end(), strip.begin(), strip.end());
    return f;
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

// A QLB of width × height at b bits.
Bytes Qlb(int width, int height, int b)
{
    return testing_qlb::MakeQlb(width, height, b, testing_qlb::QlbPattern(width, height, 1 << b));
}

// The same cut off in the middle of its LZW data.
Bytes QlbCutShort()
{
    Bytes bytes = Qlb(40, 30, 4);
    bytes.resize(bytes.size() * 2 / 3);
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
        // GIF streams: the data may end without the end code once they hold every pixel; the
        // first code needs no clear code before it; a stray zero before an image is passed over.
        {"no-end-code.gif", GifOfCodes(2, 2, {4, 1, 2, 1, 2}, false), true},
        {"no-leading-clear.gif", GifOfCodes(4, 1, {1, 2, 6}), true},
        {"stray-zero.gif", GifWithAStrayZero(), true},
        // Damaged GIF streams: a code beyond the string table, a first code not yet in it, too
        // few pixels without the end code, data cut off, no image at all, a code size beyond
        // 8 bits. Neither path makes a picture of what the file does not hold.
        {"code-beyond.gif", GifOfCodes(2, 2, {4, 1, 7}), false},
        {"first-code-unknown.gif", GifOfCodes(2, 2, {4, 6}), false},
        {"too-few.gif", GifOfCodes(2, 3, {4, 1, 1}, false), false},
        {"cut-data.gif", GifCut(6 + 7 + 12 + 10 + 40), false},
        {"no-image.gif", GifCut(6 + 7 + 12), false},
        {"code-size-9.gif", GifOfCodeSize9(), false},
        {"picture.qlb", Qlb(40, 30, 4), true},
        {"large.qlb", Qlb(300, 200, 8), true},
        {"cut.qlb", QlbCutShort(), false},
        // Damaged: the file cannot hold the picture it claims.
        {"short16k.jpg", JpegTooShortForItsSize(dir / "scratch.jpg"), false},
        {"no-base.pcd", PhotoCdWithoutItsBaseImage(), false},
        // A picture larger than the program holds whole (over 1 GiB of rows), which a reduced
        // read could make a thumbnail of.
        {"larger-than-held.tif", TiffOfSharedStrips(16384, 22000), false},
        {"held.tif", TiffOfSharedStrips(1200, 900), true},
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
            // A picture kept whole by its thumbnail has the exported rows.
            if (!thumbnail->shrunk && exportedWidth == thumbnail->width) {
                const std::span<const std::uint8_t> shown = thumbnail->FileImage();
                const std::size_t rows = thumbnail->PixelBytes().size();
                const std::uint32_t offBits = LoadU32LE(&written[10]);
                ASSERT_GE(written.size(), offBits + rows) << c.name;
                EXPECT_TRUE(std::equal(written.begin() + offBits, written.begin() + offBits + rows,
                                       shown.end() - static_cast<std::ptrdiff_t>(rows)))
                    << c.name << ": the rows";
            }
        }
    }
}

TEST(OneAnswer, AnExportedQlbHasThePixelsOfItsThumbnail)
{
    ScratchDir dir;
    ScopedMessageBoxHandler boxes([](const MessageBoxRequest& r) { return DefaultMessageBoxButton(r.flags); });
    struct Case {
        const char* name;
        std::string path;
    };
    const std::string built = dir / "built.qlb";
    ASSERT_TRUE(WriteWholeFile(built, Qlb(61, 45, 3)));
    const Case kCases[] = {{"built", built}, {"sample", std::string(VELLUMI_SOURCE_DIR) + "/samples/ladybird.qlb"}};
    std::filesystem::create_directories(dir / "out");
    for (const Case& c : kCases) {
        // Pictures within the stored size: the thumbnail is the whole decode.
        std::int16_t fromCache = 0;
        const auto thumbnail = ThumbnailPicture::MakeDetached(c.path.c_str(), (dir / "cache").c_str(), 200, 150, 0,
                                                              &fromCache);
        ASSERT_TRUE(thumbnail && thumbnail->valid) << c.name;
        ASSERT_FALSE(thumbnail->shrunk) << c.name;
        const ExportSource source{c.path, c.name};
        CountingReporter reporter;
        ExportOptions options;
        const ExportOutcome outcome = ExportPictures({&source, 1}, dir / "out/", ".bmp", ExportReading{}, options,
                                                     100.0, reporter);
        ASSERT_EQ(outcome.written, 1) << c.name;
        const Bytes exported = ReadWholeFile(dir / ("out/" + std::string(c.name) + ".bmp")).value_or(Bytes{});
        // Header, colour table and rows: the export writes the picture its thumbnail shows.
        const std::span<const std::uint8_t> shown = thumbnail->FileImage();
        ASSERT_EQ(exported.size(), shown.size()) << c.name;
        EXPECT_TRUE(std::equal(exported.begin() + 14, exported.end(), shown.begin() + 14)) << c.name;
        EXPECT_EQ(LoadU32LE(&exported[18]), static_cast<std::uint32_t>(thumbnail->width)) << c.name;
    }
}
