// A picture whose file records an orientation shows upright: in its thumbnail (and the cache
// file, whose header gives the upright full size), at full size and in every export, which
// holds the upright pixels and no orientation of its own. A cache file made before
// orientations were applied is made again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <utime.h>

#include "codecs/exif_orientation.h"
#include "codecs/gif_codec.h"
#include "codecs/png_codec.h"
#include "codecs/tiff_reader.h"
#include "codecs/tiff_writer.h"
#include "codecs/pcx_codec.h"
#include "dib/bmp_file.h"
#include "mosaic/thumbnail_picture.h"
#include "picture/export_options.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/file_io.h"
#include "platform/user/dialogs/message_box.h"
#include "tests/picture/jpeg_test_support.h"
#include "tests/picture/picture_test_support.h"
#include "tests/support/scratch_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The upright picture: four quadrants of different colours, wider than high.
constexpr int kWidth = 48;
constexpr int kHeight = 32;
constexpr std::uint32_t kTopLeft = 0xE01414, kTopRight = 0x14D214, kBottomLeft = 0x1414E0, kBottomRight = 0xF0F0F0;

std::uint32_t Upright(int x, int y)
{
    if (y < kHeight / 2)
        return x < kWidth / 2 ? kTopLeft : kTopRight;
    return x < kWidth / 2 ? kBottomLeft : kBottomRight;
}

// What a camera stores for an orientation: the side of the upright picture that its row 0
// shows, and the side its column 0 shows. The stored pixel (column c, row r) is the upright
// pixel this gives.
std::uint32_t Stored(int orientation, int c, int r)
{
    switch (orientation) {
    case 2: return Upright(kWidth - 1 - c, r);               // row 0 top, column 0 right
    case 3: return Upright(kWidth - 1 - c, kHeight - 1 - r); // row 0 bottom, column 0 right
    case 4: return Upright(c, kHeight - 1 - r);              // row 0 bottom, column 0 left
    case 5: return Upright(r, c);                            // row 0 left, column 0 top
    case 6: return Upright(kWidth - 1 - r, c);               // row 0 right, column 0 top
    case 7: return Upright(kWidth - 1 - r, kHeight - 1 - c); // row 0 right, column 0 bottom
    case 8: return Upright(r, kHeight - 1 - c);              // row 0 left, column 0 bottom
    default: return Upright(c, r);
    }
}

// A little-endian EXIF block with the orientation in its first directory.
Bytes ExifBlock(int orientation)
{
    Bytes b{'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0};
    b.insert(b.end(), {0x12, 0x01, 3, 0, 1, 0, 0, 0, static_cast<std::uint8_t>(orientation), 0, 0, 0});
    b.insert(b.end(), 4, 0);
    return b;
}

// A JPEG of the stored pixels with an EXIF APP1 segment right after its SOI marker.
Bytes OrientedJpeg(const std::string& scratch, int orientation)
{
    const bool swaps = orientation >= 5;
    testing_jpeg::JpegImage image{swaps ? kHeight : kWidth, swaps ? kWidth : kHeight, 3, false, {}};
    for (int r = 0; r < image.height; ++r)
        for (int c = 0; c < image.width; ++c) {
            const std::uint32_t v = Stored(orientation, c, r);
            image.samples.insert(
                image.samples.end(),
                {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
        }
    testing_jpeg::WriteJpeg(scratch, image, 95);
    Bytes jpeg = *ReadWholeFile(scratch);
    Bytes app1{'E', 'x', 'i', 'f', 0, 0};
    const Bytes exif = ExifBlock(orientation);
    app1.insert(app1.end(), exif.begin(), exif.end());
    const std::size_t length = app1.size() + 2;
    Bytes segment{0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    segment.insert(segment.end(), app1.begin(), app1.end());
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

// A 24-bit uncompressed TIFF of the stored pixels with the orientation tag.
Bytes OrientedTiff(int orientation)
{
    const bool swaps = orientation >= 5;
    const int w = swaps ? kHeight : kWidth;
    const int h = swaps ? kWidth : kHeight;
    constexpr std::uint32_t kEntries = 10;
    constexpr std::uint32_t kBitsAt = 8 + 2 + 12 * kEntries + 4;
    constexpr std::uint32_t kPixelsAt = kBitsAt + 6;
    Bytes t{'I', 'I', 42, 0, 8, 0, 0, 0};
    auto u16 = [&t](std::uint32_t v) {
        t.insert(t.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
        u16(tag);
        u16(type);
        u32(count);
        if (type == 3 && count == 1) {
            u16(value);
            u16(0);
        } else {
            u32(value);
        }
    };
    u16(kEntries);
    entry(256, 3, 1, static_cast<std::uint32_t>(w));
    entry(257, 3, 1, static_cast<std::uint32_t>(h));
    entry(258, 3, 3, kBitsAt);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 2);
    entry(273, 4, 1, kPixelsAt);
    entry(274, 3, 1, static_cast<std::uint32_t>(orientation));
    entry(277, 3, 1, 3);
    entry(278, 3, 1, static_cast<std::uint32_t>(h));
    entry(279, 4, 1, static_cast<std::uint32_t>(w * h * 3));
    u32(0);
    u16(8);
    u16(8);
    u16(8);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const std::uint32_t v = Stored(orientation, c, r);
            t.insert(t.end(), {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v)});
        }
    return t;
}

std::uint32_t Crc32(const std::uint8_t* p, std::size_t n)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG of the stored pixels (written by the program's PNG writer) with an eXIf chunk after
// its header chunk.
Bytes OrientedPng(const ScratchDir& dir, int orientation)
{
    const Bytes tiff = OrientedTiff(orientation);
    WriteWholeFile(dir / "stored.tif", tiff);
    const std::string png = dir / "stored.png";
    EXPECT_EQ(WritePngFile(png, ReadTiffFile(dir / "stored.tif")), 1);
    Bytes file = *ReadWholeFile(png);
    const Bytes exif = ExifBlock(orientation);
    Bytes chunk(4);
    StoreU32BE(chunk.data(), static_cast<std::uint32_t>(exif.size()));
    chunk.insert(chunk.end(), {'e', 'X', 'I', 'f'});
    chunk.insert(chunk.end(), exif.begin(), exif.end());
    chunk.resize(chunk.size() + 4);
    StoreU32BE(chunk.data() + chunk.size() - 4, Crc32(chunk.data() + 4, chunk.size() - 8));
    file.insert(file.begin() + 8 + 25, chunk.begin(), chunk.end()); // after the signature and IHDR
    return file;
}

std::uint32_t RgbAt(const BitmapFile& picture, int x, int y)
{
    const std::uint32_t value = testing_picture::GetPixel(picture, x, y);
    return picture.bitCount == 24 ? value : testing_picture::TableColour(picture, static_cast<int>(value));
}

bool Near(std::uint32_t got, std::uint32_t want, int tolerance)
{
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

// The picture is the upright one at its size: each quadrant's middle has its colour.
void ExpectUpright(const BitmapFile& picture, int width, int height, const std::string& what, int tolerance = 40)
{
    ASSERT_TRUE(picture.valid) << what;
    ASSERT_EQ(picture.width, width) << what;
    ASSERT_EQ(picture.height, height) << what;
    const struct {
        int x, y;
        std::uint32_t colour;
    } quadrants[] = {{width / 4, height / 4, kTopLeft},
                     {3 * width / 4, height / 4, kTopRight},
                     {width / 4, 3 * height / 4, kBottomLeft},
                     {3 * width / 4, 3 * height / 4, kBottomRight}};
    for (const auto& q : quadrants)
        EXPECT_TRUE(Near(RgbAt(picture, q.x, q.y), q.colour, tolerance))
            << what << ": at " << q.x << "," << q.y << " " << std::hex << RgbAt(picture, q.x, q.y) << " for "
            << q.colour;
}

std::unique_ptr<ThumbnailPicture> FullSize(const std::string& path)
{
    return std::make_unique<ThumbnailPicture>(nullptr, path.c_str(), nullptr, -1, -1, -1, -1, SRCCOPY, 0, 0);
}

std::unique_ptr<ThumbnailPicture> Thumbnail(const std::string& path, const std::string& root, std::int16_t* fromCache)
{
    return std::make_unique<ThumbnailPicture>(nullptr, path.c_str(), root.c_str(), 24, 24, 24, 24, SRCCOPY, 1, 0,
                                              fromCache);
}

class Orientation : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string root = dir / "cache";
    ScopedMessageBoxHandler boxes{[](const MessageBoxRequest& r) {
        ADD_FAILURE() << r.caption << ": " << r.text;
        return IDOK;
    }};
};

TEST_F(Orientation, EachOfTheEightOnAJpegIsUprightInThumbnailFullSizeAndExport)
{
    ExportOptions options; // as the export dialogs open, but for these
    options.jpeg.quality = 95;
    options.gif.grayscale = 0;
    for (int o = 1; o <= 8; ++o) {
        const std::string name = "photo-" + std::to_string(o);
        const std::string path = dir / (name + ".jpg");
        WriteWholeFile(path, OrientedJpeg(dir / "plain.jpg", o));
        ASSERT_EQ(JpegOrientation(path), o);
        const std::string what = "orientation " + std::to_string(o);

        ExpectUpright(*FullSize(path), kWidth, kHeight, what + " full size");

        std::int16_t fromCache = -1;
        const auto made = Thumbnail(path, root, &fromCache);
        EXPECT_EQ(fromCache, 0);
        ExpectUpright(*made, 24, 16, what + " thumbnail");
        // The cache file holds the upright thumbnail, the upright full size and its version.
        const std::string tmb = CachePathFor(root, path);
        const Bytes cached = *ReadWholeFile(tmb);
        ASSERT_GE(cached.size(), 54u);
        EXPECT_EQ(LoadU16LE(cached.data() + 6), kThumbnailCacheVersion);
        EXPECT_EQ(LoadI32LE(cached.data() + 14 + 4), 24);
        EXPECT_EQ(LoadI32LE(cached.data() + 14 + 24), kWidth) << what;
        EXPECT_EQ(LoadI32LE(cached.data() + 14 + 28), kHeight) << what;
        const auto served = Thumbnail(path, root, &fromCache);
        EXPECT_EQ(fromCache, 1);
        ExpectUpright(*served, 24, 16, what + " thumbnail from the cache");
        // The background workers and --thumbnails make it away from the window thread.
        const auto detached = ThumbnailPicture::MakeDetached(path.c_str(), (dir / "detached").c_str(), 24, 24,
                                                             kThumbnailPhotoCdResolution, &fromCache);
        ASSERT_NE(detached, nullptr);
        EXPECT_EQ(fromCache, 0);
        ExpectUpright(*detached, 24, 16, what + " made on a worker thread");

        // Every export target holds the upright pixels.
        for (const char* extension : {".bmp", ".png", ".jpg", ".tif", ".gif", ".pcx"}) {
            CTambFmt2Bmp source(nullptr, nullptr, path.c_str(), SRCCOPY, 0, 0);
            ASSERT_EQ(source.valid, 1);
            const std::string target = dir / (name + "-exported" + extension);
            ASSERT_EQ(source.Save(target.c_str(), options), 1) << what << extension;
            const auto exported = FullSize(target);
            ExpectUpright(*exported, kWidth, kHeight, what + " exported as " + extension);
        }
        // Nor do the exports record an orientation that would turn them once more.
        EXPECT_EQ(JpegOrientation(dir / (name + "-exported.jpg")), 1);
        EXPECT_EQ(PngOrientation(dir / (name + "-exported.png")), 1);
        EXPECT_EQ(TiffOrientation(dir / (name + "-exported.tif")), 1);
    }
}

TEST_F(Orientation, MirroredAndTurnedTiffsAndAPngWithItsExifChunk)
{
    for (int o : {2, 4, 5, 7}) {
        const std::string what = "TIFF orientation " + std::to_string(o);
        const std::string path = dir / ("scan-" + std::to_string(o) + ".tif");
        WriteWholeFile(path, OrientedTiff(o));
        ExpectUpright(*FullSize(path), kWidth, kHeight, what, 0);
        std::int16_t fromCache = -1;
        ExpectUpright(*Thumbnail(path, root, &fromCache), 24, 16, what + " thumbnail", 0);
    }
    for (int o : {3, 6}) {
        const std::string path = dir / ("shot-" + std::to_string(o) + ".png");
        WriteWholeFile(path, OrientedPng(dir, o));
        ASSERT_EQ(PngOrientation(path), o);
        ExpectUpright(*FullSize(path), kWidth, kHeight, "PNG orientation " + std::to_string(o), 0);
    }
}

// A damaged or strange EXIF block leaves the picture as it is stored.
TEST_F(Orientation, ValuesOutsideOneToEightShowThePictureAsStored)
{
    for (int o : {0, 9}) {
        const std::string path = dir / ("odd-" + std::to_string(o) + ".jpg");
        Bytes jpeg = OrientedJpeg(dir / "plain.jpg", 1);
        // The orientation value lies 12 + 8 bytes into the block, after SOI, marker, length and header.
        jpeg[2 + 4 + 6 + 8 + 2 + 8] = static_cast<std::uint8_t>(o);
        WriteWholeFile(path, jpeg);
        EXPECT_EQ(JpegOrientation(path), 1);
        ExpectUpright(*FullSize(path), kWidth, kHeight, "orientation " + std::to_string(o));
    }
}

// A cache file made before orientations were applied (version 0, sideways) is made again
// once, and served from then on.
TEST_F(Orientation, AnOldCacheFileOfAPortraitJpegIsMadeAgain)
{
    const std::string path = dir / "portrait.jpg";
    WriteWholeFile(path, OrientedJpeg(dir / "plain.jpg", 6));
    // The old cache file: the thumbnail of the stored (sideways) pixels, as the cache made it
    // before, with its version field 0.
    const std::string sideways = dir / "sideways.jpg";
    WriteWholeFile(sideways, *ReadWholeFile(dir / "plain.jpg"));
    std::int16_t fromCache = -1;
    const auto old = Thumbnail(sideways, root, &fromCache);
    ASSERT_EQ(old->valid, 1);
    ASSERT_EQ(old->width, 16);
    ASSERT_EQ(old->height, 24);
    Bytes tmb = *ReadWholeFile(CachePathFor(root, sideways));
    StoreU16LE(tmb.data() + 6, 0);
    WriteWholeFile(CachePathFor(root, path), tmb);
    // Both files of the same time, so that the old copy is fresh by every other test.
    struct stat status {};
    ASSERT_EQ(::stat(sideways.c_str(), &status), 0);
    const utimbuf times{status.st_atime, status.st_mtime};
    ASSERT_EQ(::utime(path.c_str(), &times), 0);

    const auto remade = Thumbnail(path, root, &fromCache);
    EXPECT_EQ(fromCache, 0);
    ExpectUpright(*remade, 24, 16, "remade");
    const Bytes now = *ReadWholeFile(CachePathFor(root, path));
    EXPECT_EQ(LoadU16LE(now.data() + 6), kThumbnailCacheVersion);
    EXPECT_EQ(LoadI32LE(now.data() + 14 + 4), 24);

    const auto served = Thumbnail(path, root, &fromCache);
    EXPECT_EQ(fromCache, 1);
    ExpectUpright(*served, 24, 16, "served");
}

} // namespace
