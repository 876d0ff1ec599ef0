#include "mosaic/thumbnail_picture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include "dib/dib_header.h"
#include "picture/bitmap_file.h"
#include "platform/kernel/endian.h"
#include "platform/gdi/gdi_bitmap.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/user/window_paint.h"
#include "tests/mosaic/mosaic_test_support.h"
#include "tests/picture/jpeg_test_support.h"
#include "tests/picture/picture_test_support.h"
#include "tests/support/qt_glue.h"

using testing_mosaic::FileSize;
using testing_mosaic::WriteBmp;

namespace {

// The loader's construction: cache root, stored size, box 80 x 60, writeCache 1, exactSize 0.
struct Thumb {
    std::int16_t fromCache = -1;
    std::unique_ptr<ThumbnailPicture> picture;
};

Thumb MakeThumb(const std::string& path, const std::string& root, int storedCx = 80, int storedCy = 60, int boxCx = 80,
                int boxCy = 60)
{
    Thumb t;
    t.picture = std::make_unique<ThumbnailPicture>(
        nullptr, path.c_str(), root.c_str(), static_cast<std::int16_t>(storedCx), static_cast<std::int16_t>(storedCy),
        static_cast<std::int16_t>(boxCx), static_cast<std::int16_t>(boxCy), SRCCOPY, 1, 0, &t.fromCache);
    return t;
}

// Top half green, bottom half red.
void WriteJpegHalves(const std::string& path, int width, int height)
{
    testing_jpeg::JpegImage image{width, height, 3, false, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool top = y < height / 2;
            image.samples.insert(image.samples.end(), {static_cast<std::uint8_t>(top ? 20 : 230),
                                                       static_cast<std::uint8_t>(top ? 230 : 20), 20});
        }
    testing_jpeg::WriteJpeg(path, image, 92);
}

BITMAPINFOHEADER CacheHeader(const std::string& tmb)
{
    BITMAPINFOHEADER header{};
    EXPECT_EQ(ReadBmpInfoHeader(tmb, &header), 1) << tmb;
    return header;
}

class ThumbnailPictureTest : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string root = dir / "TEMP";
    // No test expects a message box.
    ScopedMessageBoxHandler boxes{[](const MessageBoxRequest& r) {
        ADD_FAILURE() << "unexpected box: " << r.caption << ": " << r.text;
        return IDOK;
    }};
};

} // namespace

TEST(ThumbnailCachePath, MirrorsThePicturesDirectoryBelowTheRoot)
{
    struct Case {
        const char* root;
        const char* picture;
        const char* expected;
    };
    constexpr Case kCases[] = {
        {"/home/ann/.local/share/vellumi/TEMP", "/photos/1995/IMG01.PCD",
         "/home/ann/.local/share/vellumi/TEMP/photos/1995/IMG01.PCD.TMB"},
        {"/TEMP", "/IMG01.BMP", "/TEMP/IMG01.BMP.TMB"},
        {"/start/TEMP", "/a/b.c/name.with.dots.gif", "/start/TEMP/a/b.c/name.with.dots.gif.TMB"},
        {"/TEMP", "/p/noextension", "/TEMP/p/noextension.TMB"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(CachePathFor(c.root, c.picture), c.expected) << c.picture;
    EXPECT_EQ(CacheDirectoryFor("/TEMP", "/photos/IMG01.PCD"), "/TEMP/photos/");
    // The extension is kept: a BMP and a GIF of one name have a cache file each.
    EXPECT_NE(CachePathFor("/r", "/p/IMG01.BMP"), CachePathFor("/r", "/p/IMG01.GIF"));
}

TEST(ThumbnailCachePath, ExtraDotDotsStayBelowTheRoot)
{
    struct Case {
        const char* root;
        const char* picture;
        const char* expected;
    };
    constexpr Case kCases[] = {
        {"/start/TEMP", "/../../home/user/victim/photo.jpg", "/start/TEMP/home/user/victim/photo.jpg.TMB"},
        {"/start/TEMP", "/media/../../../home/user/pics/a.bmp", "/start/TEMP/home/user/pics/a.bmp.TMB"},
        {"/start/TEMP/", "//missing/./x//y/../z.gif", "/start/TEMP/missing/x/z.gif.TMB"},
        {"/start/./TEMP/../TEMP", "/missing/p.pcx", "/start/TEMP/missing/p.pcx.TMB"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(CachePathFor(c.root, c.picture), c.expected) << c.picture;
}

TEST_F(ThumbnailPictureTest, APathClimbingOutOfTheCacheWritesItsCopyBelowTheRootAndLeavesTheUsersFileAlone)
{
    // The picture, and beside it the user's own file of the name a cache copy would have.
    std::filesystem::create_directories(dir / "pics");
    const std::string bmp = WriteBmp(dir / "pics/photo.bmp", 400, 300);
    const std::string usersFile = bmp + ".TMB";
    {
        std::ofstream out(usersFile);
        out << "the user's own file";
    }
    // Enough ".." after the first separator to climb from the cache root to "/": joined to the
    // root without resolving, this path would name the user's directory.
    std::string climbing = "/";
    for (std::size_t i = 0; i < 12; ++i)
        climbing += "../";
    climbing += bmp.substr(1);
    auto t = MakeThumb(climbing, root);
    ASSERT_TRUE(t.picture->valid);
    EXPECT_EQ(t.fromCache, 0);
    EXPECT_TRUE(std::filesystem::exists(root + bmp + ".TMB"));
    std::ifstream in(usersFile);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "the user's own file");
    // A link to the picture's directory shares the directory's cache copy.
    std::filesystem::create_directory_symlink(dir / "pics", dir / "link");
    EXPECT_EQ(CachePathFor(root, dir / "link/photo.bmp"), root + bmp + ".TMB");
}

TEST(ThumbnailCachePath, NamesTooLongForTheSuffixAreCutAndKeptApartByAHash)
{
    const std::string fits(251, 'a');
    EXPECT_EQ(CacheFileNameFor(fits), fits + ".TMB");              // 255 bytes
    const std::string longer = std::string(240, 'a') + "-one.jpg"; // 248 + 4 fits as well
    EXPECT_EQ(CacheFileNameFor(longer), longer + ".TMB");
    const std::string first = std::string(250, 'b') + "-1.jpg";
    const std::string second = std::string(250, 'b') + "-2.jpg";
    for (const std::string& name : {first, second}) {
        const std::string cache = CacheFileNameFor(name);
        EXPECT_LE(cache.size(), 255u) << name.size();
        EXPECT_TRUE(cache.ends_with(".TMB"));
        EXPECT_TRUE(cache.starts_with(std::string(200, 'b')));
        EXPECT_EQ(cache, CacheFileNameFor(name)); // the same name every time
    }
    EXPECT_NE(CacheFileNameFor(first), CacheFileNameFor(second));
    // A cut never splits a UTF-8 sequence: 'e' then "é" (two bytes) repeated.
    std::string accented = "e";
    while (accented.size() < 300)
        accented += "\xC3\xA9";
    const std::string cut = CacheFileNameFor(accented);
    const std::size_t tilde = cut.rfind('~');
    ASSERT_NE(tilde, std::string::npos);
    EXPECT_NE(static_cast<unsigned char>(cut[tilde - 1]), 0xC3u);
}

TEST(PictureTypeOf, ComparesExtensionsWithoutRegardToCaseAndKnowsTheLongForms)
{
    struct Case {
        const char* path;
        PictureType type;
    };
    const Case kCases[] = {
        {"a.GIF", PictureType::kGif},           {"a.gif", PictureType::kGif},
        {"a.BMP", PictureType::kBmp},           {"a.qlb", PictureType::kQlb},
        {"a.JPG", PictureType::kJpeg},          {"a.pcd", PictureType::kByDispatcher},
        {"a.TIF", PictureType::kByDispatcher},  {"a.pcx", PictureType::kByDispatcher},
        {"a.WMF", PictureType::kMetafile},      {"a.ico", PictureType::kIcon},
        {"IMG.Jpg", PictureType::kJpeg},        {"a.jpeg", PictureType::kJpeg},
        {"a.JPEG", PictureType::kJpeg},         {"a.Tiff", PictureType::kByDispatcher},
        {"a.tiff", PictureType::kByDispatcher}, {"a.Gif", PictureType::kGif},
        {"a.bMp", PictureType::kBmp},           {"a.txt", PictureType::kOther},
        {"noextension", PictureType::kOther},   {"a.jpe", PictureType::kOther},
        {"a.tif.txt", PictureType::kOther},     {"a.png", PictureType::kByDispatcher},
        {"a.PNG", PictureType::kByDispatcher},  {"a.WebP", PictureType::kByDispatcher},
        {"a.webp", PictureType::kByDispatcher}, {"a.web", PictureType::kOther},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(PictureTypeOf(c.path), c.type) << c.path;
}

TEST_F(ThumbnailPictureTest, MakesAShrunkCopyWithItsOwnHeaderFieldsAndServesItNextTime)
{
    const std::string bmp = WriteBmp(dir / "IMG01.BMP", 400, 200);
    // A known time stamp for the picture file.
    const utimbuf times{1'000'000'000, 1'234'567'890};
    ASSERT_EQ(::utime(bmp.c_str(), &times), 0);

    auto first = MakeThumb(bmp, root);
    ASSERT_TRUE(first.picture->valid);
    EXPECT_EQ(first.fromCache, 0);
    EXPECT_EQ(first.picture->width, 80);
    EXPECT_EQ(first.picture->height, 40);
    const std::string tmb = root + dir.path() + "/IMG01.BMP.TMB";
    const auto header = CacheHeader(tmb);
    EXPECT_EQ(header.biWidth, 80);
    EXPECT_EQ(header.biHeight, 40);
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biXPelsPerMeter, 400); // full width
    EXPECT_EQ(header.biYPelsPerMeter, 200); // full height
    EXPECT_EQ(header.biClrImportant, 1'234'567'890u);
    // The picture keeps its own name, not the cache file's.
    EXPECT_EQ(first.picture->fileName.View(), bmp);
    // No temporary file is left beside the cache file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root + dir.path()), {}), 1);

    // A fresh copy is served without opening the picture file: remove the picture.
    ASSERT_TRUE(std::filesystem::remove(bmp));
    auto second = MakeThumb(bmp, root);
    ASSERT_TRUE(second.picture->valid);
    EXPECT_EQ(second.fromCache, 1);
    EXPECT_EQ(second.picture->width, 80);
    EXPECT_EQ(second.picture->height, 40);
    EXPECT_EQ(testing_picture::GetPixel(*second.picture, 10, 5), testing_picture::GetPixel(*first.picture, 10, 5));
}

TEST_F(ThumbnailPictureTest, PicturesNotLargerThanTheStoredSizeInBothDimensionsAreNeverCached)
{
    struct Case {
        int width;
        int height;
    };
    constexpr Case kCases[] = {{60, 40}, {200, 60}, {80, 300}, {80, 60}};
    for (const auto& c : kCases) {
        const std::string name = "small" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".bmp";
        const std::string bmp = WriteBmp(dir / name, c.width, c.height);
        for (int visit = 0; visit < 2; ++visit) {
            auto t = MakeThumb(bmp, root);
            ASSERT_TRUE(t.picture->valid) << name;
            EXPECT_EQ(t.fromCache, 0) << name << " visit " << visit;
            EXPECT_EQ(t.picture->width, c.width) << name; // read in full
            EXPECT_EQ(t.picture->height, c.height) << name;
        }
        EXPECT_FALSE(std::filesystem::exists(CachePathFor(root, bmp))) << name;
    }
}

TEST_F(ThumbnailPictureTest, ABmpAndAGifOfOneNameHaveACacheFileEach)
{
    const std::string bmp = WriteBmp(dir / "photo.bmp", 400, 300);
    // A "GIF" that is a BMP file: no reader takes it, so it shows the document icon.
    const std::string gif = WriteBmp(dir / "photo.gif", 400, 200);
    auto fromBmp = MakeThumb(bmp, root);
    ASSERT_EQ(fromBmp.fromCache, 0);
    ASSERT_TRUE(fromBmp.picture->cacheWritten);
    auto fromGif = MakeThumb(gif, root);
    EXPECT_EQ(fromGif.fromCache, 0); // never the BMP's copy
    EXPECT_NE(*fromGif.picture->cachePath, *fromBmp.picture->cachePath);
    EXPECT_EQ(MakeThumb(bmp, root).fromCache, 1);
    EXPECT_EQ(CacheHeader(CachePathFor(root, bmp)).biYPelsPerMeter, 300);
}

TEST_F(ThumbnailPictureTest, AnEditedPictureGetsANewCopy)
{
    const std::string bmp = WriteBmp(dir / "edited.bmp", 400, 300);
    const utimbuf before{1'000'000'000, 1'000'000'000};
    ASSERT_EQ(::utime(bmp.c_str(), &before), 0);
    ASSERT_EQ(MakeThumb(bmp, root).fromCache, 0);
    ASSERT_EQ(MakeThumb(bmp, root).fromCache, 1);

    // An editor saves the picture at another size: the old copy must not be shown.
    WriteBmp(bmp, 300, 400);
    const utimbuf after{1'000'000'100, 1'000'000'100};
    ASSERT_EQ(::utime(bmp.c_str(), &after), 0);
    auto edited = MakeThumb(bmp, root);
    ASSERT_TRUE(edited.picture->valid);
    EXPECT_EQ(edited.fromCache, 0);
    EXPECT_EQ(edited.picture->width, 45); // 300 x 400 fitted into 80 x 60
    EXPECT_EQ(edited.picture->height, 60);
    const auto header = CacheHeader(CachePathFor(root, bmp));
    EXPECT_EQ(header.biClrImportant, 1'000'000'100u);
    EXPECT_EQ(header.biXPelsPerMeter, 300);
    EXPECT_EQ(MakeThumb(bmp, root).fromCache, 1);
}

TEST_F(ThumbnailPictureTest, PicturesWithNamesOf250And255BytesAreCached)
{
    for (std::size_t length : {250u, 255u}) {
        const std::string name = std::string(length - 4, 'L') + ".bmp";
        const std::string bmp = WriteBmp(dir / name, 400, 300);
        auto t = MakeThumb(bmp, root);
        ASSERT_TRUE(t.picture->valid) << length;
        EXPECT_TRUE(t.picture->cacheWritten) << length;
        EXPECT_EQ(MakeThumb(bmp, root).fromCache, 1) << length;
    }
    // Nothing but the two copies is left in the cache directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root + dir.path()), {}), 2);
}

TEST_F(ThumbnailPictureTest, StaleCopiesAreMadeAgain)
{
    const std::string bmp = WriteBmp(dir / "P.BMP", 400, 300);
    const std::string tmb = CachePathFor(root, bmp);
    ASSERT_EQ(MakeThumb(bmp, root).fromCache, 0);

    // The stored size changed by one pixel in both dimensions.
    auto smaller = MakeThumb(bmp, root, 79, 59);
    EXPECT_EQ(smaller.fromCache, 0);
    EXPECT_EQ(CacheHeader(tmb).biHeight, 59); // 400 x 300 fits 79 x 59 as 78 x 59
    EXPECT_EQ(MakeThumb(bmp, root, 79, 59).fromCache, 1);

    // A cache file another program wrote: both resolutions 0, so its aspect is 0.
    WriteBmp(tmb, 79, 59);
    EXPECT_EQ(MakeThumb(bmp, root, 79, 59).fromCache, 0);
    EXPECT_EQ(CacheHeader(tmb).biXPelsPerMeter, 400);

    // exactSize 1: only the exact stored size is fresh, and the copy is 78 x 59.
    std::int16_t fromCache = -1;
    ThumbnailPicture exact(nullptr, bmp.c_str(), root.c_str(), 79, 59, 80, 60, SRCCOPY, 1, 1, &fromCache);
    EXPECT_EQ(fromCache, 0);
}

TEST_F(ThumbnailPictureTest, ATruncatedCacheFileIsMadeAgain)
{
    const std::string bmp = WriteBmp(dir / "T.BMP", 400, 300);
    const std::string tmb = CachePathFor(root, bmp);
    ASSERT_EQ(MakeThumb(bmp, root).fromCache, 0);
    const auto fullSize = FileSize(tmb);
    std::filesystem::resize_file(tmb, fullSize - 500);

    auto again = MakeThumb(bmp, root);
    ASSERT_TRUE(again.picture->valid);
    EXPECT_EQ(again.fromCache, 0);
    EXPECT_EQ(FileSize(tmb), fullSize);
}

TEST_F(ThumbnailPictureTest, AFailedCacheWriteStillGivesTheShrunkPicture)
{
    const std::string bmp = WriteBmp(dir / "W.BMP", 400, 300);
    // The cache root lies below an ordinary file: no directory can be made there.
    WriteWholeFile(dir / "plainfile", std::vector<std::uint8_t>{1});
    const std::string badRoot = dir / "plainfile/TEMP";
    auto t = MakeThumb(bmp, badRoot);
    ASSERT_TRUE(t.picture->valid);
    EXPECT_EQ(t.picture->width, 80);
    EXPECT_EQ(t.picture->height, 60);
    EXPECT_TRUE(t.picture->shrunk);
    EXPECT_FALSE(t.picture->cacheWritten);
}

TEST_F(ThumbnailPictureTest, TheFullSizeViewTouchesNoCache)
{
    const std::string bmp = WriteBmp(dir / "F.BMP", 400, 300);
    ThumbnailPicture full(nullptr, bmp.c_str(), nullptr, -1, -1, -1, -1, SRCCOPY, 0, 0);
    ASSERT_TRUE(full.valid);
    EXPECT_EQ(full.width, 400);
    EXPECT_EQ(full.height, 300);
    EXPECT_FALSE(std::filesystem::exists(root));
}

TEST_F(ThumbnailPictureTest, FilesWithoutAReaderShowTheDocumentIconAtTheBoxSize)
{
    const std::string text = dir / "notes.Txt"; // no reader
    WriteWholeFile(text, std::vector<std::uint8_t>{'h', 'i'});
    auto t = MakeThumb(text, root, 60, 45, 80, 60);
    ASSERT_TRUE(t.picture->valid);
    EXPECT_EQ(t.picture->pictureType, PictureType::kOther);
    EXPECT_EQ(t.picture->width, 60); // rendered 80 x 60 and then fitted into the stored size
    EXPECT_EQ(t.picture->height, 45);

    // At the box size (stored size not smaller): white around a drawn icon in the middle.
    auto boxed = MakeThumb(text, root, 80, 60, 80, 60);
    ASSERT_TRUE(boxed.picture->valid);
    EXPECT_EQ(boxed.picture->width, 80);
    EXPECT_EQ(testing_picture::GetPixel(*boxed.picture, 2, 2), 0xFFFFFFu);
    int dark = 0;
    for (int y = 14; y < 46; ++y)
        for (int x = 24; x < 56; ++x)
            dark += testing_picture::GetPixel(*boxed.picture, x, y) == 0 ? 1 : 0;
    EXPECT_GT(dark, 20);                                                     // the icon's black outline
    EXPECT_EQ(testing_picture::GetPixel(*boxed.picture, 20, 30), 0xFFFFFFu); // outside the icon
    // A full-size load of such a file fails.
    ThumbnailPicture full(nullptr, text.c_str(), nullptr, -1, -1, -1, -1, SRCCOPY, 0, 0);
    EXPECT_FALSE(full.valid);
}

namespace {

// An icon file with one 32 x 32 16-colour image: colour index 9 (red) everywhere, the
// mask clear in the left half and set (transparent) in the right half.
std::vector<std::uint8_t> RedHalfIcon()
{
    const std::uint32_t xorBytes = 16 * 32, andBytes = 4 * 32;
    const std::uint32_t imageBytes = 40 + 64 + xorBytes + andBytes;
    std::vector<std::uint8_t> f(6 + 16 + imageBytes);
    StoreU16LE(&f[2], 1);
    StoreU16LE(&f[4], 1);
    f[6] = 32;
    f[7] = 32;
    f[8] = 16;
    StoreU16LE(&f[10], 1);
    StoreU16LE(&f[12], 4);
    StoreU32LE(&f[14], imageBytes);
    StoreU32LE(&f[18], 22);
    std::uint8_t* image = &f[22];
    StoreU32LE(image, 40);
    StoreI32LE(image + 4, 32);
    StoreI32LE(image + 8, 64);
    StoreU16LE(image + 12, 1);
    StoreU16LE(image + 14, 4);
    std::uint8_t* table = image + 40;
    table[9 * 4 + 2] = 255; // entry 9: red
    std::uint8_t* xorRows = table + 64;
    for (std::uint32_t i = 0; i < xorBytes; ++i)
        xorRows[i] = 0x99;
    std::uint8_t* andRows = xorRows + xorBytes;
    for (int row = 0; row < 32; ++row)
        for (int b = 2; b < 4; ++b)
            andRows[row * 4 + b] = 0xFF;
    // Where the mask is set the colour must be black for the screen to show through.
    for (int row = 0; row < 32; ++row)
        for (int b = 8; b < 16; ++b)
            xorRows[row * 16 + b] = 0;
    return f;
}

} // namespace

TEST_F(ThumbnailPictureTest, IconsAreDrawnInTheMiddleOfAWhiteBox)
{
    const std::string ico = dir / "RED.ICO";
    WriteWholeFile(ico, RedHalfIcon());
    auto t = MakeThumb(ico, root, 80, 60, 80, 60);
    ASSERT_TRUE(t.picture->valid);
    ASSERT_EQ(t.picture->width, 80);
    ASSERT_EQ(t.picture->height, 60);
    // The icon's corner at (80 / 2 - 16, 60 / 2 - 16) = (24, 14).
    struct Probe {
        int x;
        int y;
        std::uint32_t rgb;
    };
    constexpr Probe kProbes[] = {
        {24, 14, 0xFF0000}, {39, 45, 0xFF0000}, // the opaque left half
        {40, 14, 0xFFFFFF}, {55, 45, 0xFFFFFF}, // the masked right half shows the white box
        {23, 14, 0xFFFFFF}, {24, 13, 0xFFFFFF}, {24, 46, 0xFFFFFF}, {0, 0, 0xFFFFFF},
    };
    for (const auto& p : kProbes)
        EXPECT_EQ(testing_picture::GetPixel(*t.picture, p.x, p.y), p.rgb) << p.x << "," << p.y;
    // Not larger than the stored size: no cache file.
    EXPECT_FALSE(std::filesystem::exists(CachePathFor(root, ico)));
}

TEST_F(ThumbnailPictureTest, CloneReadsThePictureAgain)
{
    const std::string bmp = WriteBmp(dir / "C.BMP", 400, 300);
    auto t = MakeThumb(bmp, root);
    auto copy = t.picture->Clone();
    auto* clone = dynamic_cast<ThumbnailPicture*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->valid);
    EXPECT_EQ(clone->fromCache, 1); // the copy made by the first is fresh
    EXPECT_EQ(clone->width, 80);
    EXPECT_EQ(clone->fileName.View(), bmp);
}

namespace {

// A placeable metafile of an empty 800 x 600 picture: the 22-byte header, the metafile
// header and the end record.
std::vector<std::uint8_t> EmptyMetafile()
{
    std::vector<std::uint8_t> f(22 + 18 + 6);
    StoreU32LE(&f[0], 0x9AC6CDD7);
    StoreU16LE(&f[10], 800); // right
    StoreU16LE(&f[12], 600); // bottom
    StoreU16LE(&f[14], 100); // units per inch
    std::uint16_t sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum = static_cast<std::uint16_t>(sum ^ LoadU16LE(&f[i]));
    StoreU16LE(&f[20], sum);
    std::uint8_t* h = &f[22];
    StoreU16LE(h, 1);
    StoreU16LE(h + 2, 9);
    StoreU16LE(h + 4, 0x300);
    StoreU32LE(h + 6, (18 + 6) / 2);
    StoreU32LE(h + 12, 3);
    StoreU32LE(&f[40], 3); // the end record: 3 words, function 0
    return f;
}

} // namespace

TEST_F(ThumbnailPictureTest, MetafilesAreRenderedAtTheStoredSizeAndNeverCached)
{
    const std::string wmf = dir / "DRAWING.WMF";
    WriteWholeFile(wmf, EmptyMetafile());
    for (int visit = 0; visit < 2; ++visit) {
        auto t = MakeThumb(wmf, root, 80, 60);
        ASSERT_TRUE(t.picture->valid);
        EXPECT_EQ(t.fromCache, 0);
        EXPECT_EQ(t.picture->width, 80);
        EXPECT_EQ(t.picture->height, 60);
        EXPECT_EQ(t.picture->bitCount, 24);
        EXPECT_EQ(testing_picture::GetPixel(*t.picture, 40, 30), 0xC0C0C0u); // the light grey background
    }
    EXPECT_FALSE(std::filesystem::exists(CachePathFor(root, wmf)));
}

// A thumbnail decodes no more than it keeps: JPEGs at a DCT scale, no device bitmap until it
// is drawn; the cache file still records the full picture's size.
TEST_F(ThumbnailPictureTest, ScaledJpegKeepsTheFullSizeInItsCacheFile)
{
    const std::string path = dir / "photo.jpg";
    WriteJpegHalves(path, 700, 500);
    const auto made = std::move(MakeThumb(path, root).picture);
    ASSERT_EQ(made->valid, 1);
    EXPECT_EQ(made->fromCache, 0);
    // Decoded at 1/8 (88 x 63), then reduced into 80 x 60 as ever.
    EXPECT_EQ(made->fileWidth, 700);
    EXPECT_EQ(made->width, 80);
    EXPECT_EQ(made->height, 57);
    ASSERT_TRUE(made->cacheWritten);

    BITMAPINFOHEADER header{};
    ASSERT_EQ(ReadBmpInfoHeader(made->cachePath->View(), &header), 1);
    EXPECT_EQ(header.biWidth, 80);
    EXPECT_EQ(header.biHeight, 57);
    EXPECT_EQ(header.biXPelsPerMeter, 700);
    EXPECT_EQ(header.biYPelsPerMeter, 500);

    // The freshness rules accept it next time; the full-size view reads the whole picture.
    const Thumb again = MakeThumb(path, root);
    EXPECT_EQ(again.fromCache, 1);
    EXPECT_EQ(again.picture->width, 80);
    ThumbnailPicture full(nullptr, path.c_str(), nullptr, -1, -1, -1, -1, SRCCOPY, 0, 0);
    ASSERT_EQ(full.valid, 1);
    EXPECT_EQ(full.width, 700);
    EXPECT_EQ(full.height, 500);
    EXPECT_NE(full.ddb, nullptr);
}

TEST_F(ThumbnailPictureTest, TheDeviceBitmapIsMadeWhenTheThumbnailIsDrawn)
{
    const std::string jpeg = dir / "photo.jpg";
    WriteJpegHalves(jpeg, 400, 300);
    const std::string bmp = testing_mosaic::WriteBmp(dir / "ramp.bmp", 200, 150);
    for (const std::string& path : {jpeg, bmp})
        for (int pass = 0; pass < 2; ++pass) { // made, then served from the cache
            const Thumb made = MakeThumb(path, root);
            ThumbnailPicture* thumb = made.picture.get();
            ASSERT_EQ(thumb->valid, 1) << path;
            EXPECT_EQ(made.fromCache, pass) << path;
            EXPECT_EQ(thumb->ddb, nullptr) << path << " pass " << pass;

            HDC screen = GetDC(nullptr);
            HDC memory = CreateCompatibleDC(screen);
            HBITMAP target = CreateCompatibleBitmap(screen, 100, 100);
            HGDIOBJ previous = SelectObject(memory, target);
            thumb->Draw(memory, 0, 0);
            EXPECT_NE(thumb->ddb, nullptr) << path;
            if (path == jpeg) {
                // 80 x 60: green above, red below, as the DIB holds them.
                const COLORREF top = GetPixel(memory, 40, 5);
                const COLORREF bottom = GetPixel(memory, 40, 55);
                EXPECT_GT(GetGValue(top), 180) << pass;
                EXPECT_LT(GetRValue(top), 70) << pass;
                EXPECT_GT(GetRValue(bottom), 180) << pass;
                EXPECT_LT(GetGValue(bottom), 70) << pass;
            }
            SelectObject(memory, previous);
            DeleteObject(target);
            DeleteDC(memory);
            ReleaseDC(nullptr, screen);
        }
}
