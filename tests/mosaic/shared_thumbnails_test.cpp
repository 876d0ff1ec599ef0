// The desktop's shared thumbnail cache: a fresh shared thumbnail makes the .TMB without the
// picture being decoded, a stale or too small one is passed over, and the thumbnails made are
// written there with the keys other programs check.
#include "mosaic/shared_thumbnails.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include "codecs/png_codec.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/file_status.h"
#include "platform/kernel/file_uri.h"
#include "platform/kernel/md5.h"
#include "tests/mosaic/mosaic_test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kRed = 0xE01010;
constexpr std::uint32_t kBlue = 0x1010E0;

// A packed DIB (no file header) of one colour.
GlobalBlock SolidDib(int width, int height, std::uint32_t colour)
{
    testing_bmp::BmpRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.pixel = [colour](int, int) { return colour; };
    const auto file = testing_bmp::MakeBmp(recipe);
    GlobalBlock dib = GlobalBlock::Allocate(file.size() - kBitmapFileHeaderSize);
    std::copy(file.begin() + kBitmapFileHeaderSize, file.end(), dib.data());
    return dib;
}

std::string WriteSolidBmp(const std::string& path, int width, int height, std::uint32_t colour)
{
    testing_bmp::BmpRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.pixel = [colour](int, int) { return colour; };
    WriteWholeFile(path, testing_bmp::MakeBmp(recipe));
    return path;
}

std::uint32_t Modified(const std::string& path)
{
    FileStatus status;
    EXPECT_TRUE(GetFileStatus(path, status)) << path;
    return status.modified;
}

// The colour (0xRRGGBB) of the bottom-left pixel of a BMP file of 8 (palette) or 24 bits.
std::uint32_t FirstPixel(const std::string& bmp)
{
    const auto bytes = ReadWholeFile(bmp);
    if (!bytes || bytes->size() < 58)
        return 0xFFFFFFFF;
    const std::uint32_t offBits = LoadU32LE(bytes->data() + 10);
    const std::uint16_t bitCount = LoadU16LE(bytes->data() + 28);
    if (offBits + 3 > bytes->size())
        return 0xFFFFFFFF;
    const std::uint8_t* p = bytes->data() + offBits;
    if (bitCount == 8) {
        const std::size_t entry = 54 + 4 * std::size_t{p[0]};
        if (entry + 3 > bytes->size())
            return 0xFFFFFFFF;
        p = bytes->data() + entry;
    }
    return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

class SharedThumbnailTest : public ::testing::Test {
protected:
    // A shared thumbnail of the picture as another program writes it.
    // A full size of 0 leaves the picture's size out, as some thumbnailers do.
    void PlaceShared(const std::string& directory, const std::string& picture, int width, int height,
                     std::uint32_t mtime, int fullWidth = 400, int fullHeight = 300, std::string uri = {})
    {
        if (uri.empty())
            uri = FileUri(picture);
        std::vector<PngText> texts = {{"Thumb::URI", uri}, {"Thumb::MTime", std::to_string(mtime)}};
        if (fullWidth > 0) {
            texts.emplace_back("Thumb::Image::Width", std::to_string(fullWidth));
            texts.emplace_back("Thumb::Image::Height", std::to_string(fullHeight));
        }
        fs::create_directories(shared + "/" + directory);
        ASSERT_TRUE(WriteWholeFile(SharedThumbnailPath(shared, directory, picture),
                                   EncodePng(SolidDib(width, height, kRed), texts)));
    }
    std::unique_ptr<ThumbnailPicture> Make(const std::string& picture, int storedCx = 80, int storedCy = 60,
                                           const std::string& sharedRoot = "")
    {
        const std::string root = sharedRoot.empty() ? shared : sharedRoot;
        return ThumbnailPicture::MakeDetached(picture.c_str(), cache.c_str(), static_cast<std::int16_t>(storedCx),
                                              static_cast<std::int16_t>(storedCy), 2, nullptr,
                                              root == "off" ? nullptr : root.c_str());
    }

    ScratchDir dir;
    std::string pictures = fs::canonical(dir.path()).string();
    std::string cache = pictures + "/TEMP";
    std::string shared = pictures + "/thumbnails";
};

} // namespace

TEST(SharedThumbnailNames, AreTheMd5OfTheFileUri)
{
    // The RFC's test vectors, across the one- and two-block tails.
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5Hex("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(Md5Hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
              "57edf4a22be3c955ac49da2e2107b67a");
    // The standard's own example, and a name that needs percent-encoding.
    EXPECT_EQ(FileUri("/home/jens/photos/me.png"), "file:///home/jens/photos/me.png");
    EXPECT_EQ(Md5Hex(FileUri("/home/jens/photos/me.png")), "c6ee772d9e49320e97ec29a7eb5b1697");
    EXPECT_EQ(FileUri("/a b/%\xc3\xa4.png"), "file:///a%20b/%25%C3%A4.png");
    EXPECT_EQ(SharedThumbnailPath("/c/thumbnails", "normal", "/home/jens/photos/me.png"),
              "/c/thumbnails/normal/c6ee772d9e49320e97ec29a7eb5b1697.png");
}

// The picture's bytes are no picture at all: only the shared thumbnail can give the thumbnail,
// so a valid one shows that nothing was decoded.
TEST_F(SharedThumbnailTest, AFreshOneMakesTheCacheCopyWithoutDecodingThePicture)
{
    const std::string picture = dir.Write("photo.bmp", "not a picture, never decoded");
    PlaceShared("normal", picture, 128, 96, Modified(picture));
    const auto thumbnail = Make(picture);
    ASSERT_TRUE(thumbnail->valid);
    EXPECT_TRUE(thumbnail->fromSharedThumbnail);
    EXPECT_FALSE(thumbnail->sharedWritten) << "the shared thumbnail is not written again";
    EXPECT_EQ(thumbnail->width, 80);
    EXPECT_EQ(thumbnail->height, 60);
    // The .TMB holds the shared pixels and the picture's full size and time stamp.
    const std::string tmb = CachePathFor(cache, picture);
    ASSERT_TRUE(fs::exists(tmb));
    EXPECT_EQ(FirstPixel(tmb), kRed);
    BITMAPINFOHEADER header{};
    ASSERT_EQ(ReadBmpInfoHeader(tmb, &header), 1);
    EXPECT_EQ(header.biXPelsPerMeter, 400);
    EXPECT_EQ(header.biYPelsPerMeter, 300);
    EXPECT_EQ(header.biClrImportant, Modified(picture));
}

TEST_F(SharedThumbnailTest, StaleForeignAndTooSmallOnesArePassedOver)
{
    struct Case {
        const char* what;
        int width, height;
        std::int64_t mtimeShift;
        bool otherUri;
        int fullWidth;
    };
    const Case cases[] = {
        {"made before the picture changed", 128, 96, -10, false, 400},
        {"of another file", 128, 96, 0, true, 400},
        {"smaller than the thumbnail the cache keeps", 64, 48, 0, false, 400},
        {"a picture not larger than the stored size", 128, 96, 0, false, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string picture = WriteSolidBmp(dir / "blue.bmp", 400, 300, kBlue);
        const std::uint32_t mtime = Modified(picture);
        fs::remove_all(shared);
        fs::remove_all(cache);
        PlaceShared("normal", picture, c.width, c.height, static_cast<std::uint32_t>(mtime + c.mtimeShift), c.fullWidth,
                    300, c.otherUri ? FileUri(pictures + "/other.bmp") : std::string());
        const auto thumbnail = Make(picture);
        ASSERT_TRUE(thumbnail->valid);
        EXPECT_FALSE(thumbnail->fromSharedThumbnail);
        EXPECT_EQ(FirstPixel(CachePathFor(cache, picture)), kBlue) << "decoded from the picture";
    }
}

// Without Thumb::Image::Width and Height the picture's header gives its size; the picture is
// still not decoded (its pixels are cut off after the header).
TEST_F(SharedThumbnailTest, WithoutTheSizeKeysThePicturesHeaderGivesItsSize)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> head;
    };
    const auto bmp = [] {
        testing_bmp::BmpRecipe recipe;
        recipe.width = 400;
        recipe.height = 300;
        auto bytes = testing_bmp::MakeBmp(recipe);
        bytes.resize(60); // the headers, no pixels
        return bytes;
    }();
    auto png = EncodePng(SolidDib(400, 300, kBlue));
    png.resize(40);
    const std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 0x90, 0x01, 0x2C, 0x01, 0, 0, 0};
    // SOI, an APP1 block, a DQT block, then SOF0 with height 300 and width 400.
    std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x06, 'E',  'x',  'i',  'f',  0xFF, 0xDB, 0x00,
                                      0x03, 0x00, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x01, 0x2C, 0x01, 0x90, 0x03};
    for (const Case& c : {Case{"cut.bmp", bmp}, Case{"cut.png", png}, Case{"cut.gif", gif}, Case{"cut.jpg", jpeg}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(shared);
        fs::remove_all(cache);
        const std::string picture = dir / c.name;
        ASSERT_TRUE(WriteWholeFile(picture, c.head));
        PlaceShared("normal", picture, 128, 96, Modified(picture), 0, 0);
        const auto thumbnail = Make(picture);
        ASSERT_TRUE(thumbnail->valid);
        EXPECT_TRUE(thumbnail->fromSharedThumbnail);
        BITMAPINFOHEADER header{};
        ASSERT_EQ(ReadBmpInfoHeader(CachePathFor(cache, picture), &header), 1);
        EXPECT_EQ(header.biXPelsPerMeter, 400);
        EXPECT_EQ(header.biYPelsPerMeter, 300);
    }
    // Neither keys nor a header to read: the thumbnail is passed over.
    const std::string unknown = dir.Write("unknown.bmp", "no header");
    PlaceShared("normal", unknown, 128, 96, Modified(unknown), 0, 0);
    EXPECT_FALSE(Make(unknown)->fromSharedThumbnail);
}

// A camera's picture recorded 400 x 300 whose thumbnail stands upright (96 x 128): the .TMB's
// header describes its own shape, so that it counts as fresh next time.
TEST_F(SharedThumbnailTest, AnUprightThumbnailTurnsTheRecordedSize)
{
    const std::string picture = dir.Write("turned.jpg", "never decoded");
    PlaceShared("normal", picture, 96, 128, Modified(picture), 400, 300);
    const auto thumbnail = Make(picture);
    ASSERT_TRUE(thumbnail->valid);
    EXPECT_TRUE(thumbnail->fromSharedThumbnail);
    EXPECT_EQ(thumbnail->width, 45);
    EXPECT_EQ(thumbnail->height, 60);
    BITMAPINFOHEADER header{};
    ASSERT_EQ(ReadBmpInfoHeader(CachePathFor(cache, picture), &header), 1);
    EXPECT_EQ(header.biXPelsPerMeter, 300);
    EXPECT_EQ(header.biYPelsPerMeter, 400);
    // Served from the .TMB the next time.
    std::int16_t fromCache = 0;
    ThumbnailPicture::MakeDetached(picture.c_str(), cache.c_str(), 80, 60, 2, &fromCache, shared.c_str());
    EXPECT_EQ(fromCache, 1);
}

TEST_F(SharedThumbnailTest, ALargerDirectoryServesWhenTheNormalOneIsTooSmall)
{
    const std::string picture = dir.Write("big.bmp", "never decoded");
    PlaceShared("normal", picture, 128, 96, Modified(picture), 2000, 1500);
    PlaceShared("large", picture, 256, 192, Modified(picture), 2000, 1500);
    const auto thumbnail = Make(picture, 200, 150);
    ASSERT_TRUE(thumbnail->valid);
    EXPECT_TRUE(thumbnail->fromSharedThumbnail);
    EXPECT_EQ(thumbnail->width, 200);
}

TEST_F(SharedThumbnailTest, AMadeThumbnailIsWrittenWithTheKeysOfTheStandard)
{
    struct Case {
        int storedCx, storedCy;
        const char* directory;
        std::uint32_t width, height;
    };
    for (const Case& c : {Case{80, 60, "normal", 128, 96}, Case{160, 120, "large", 256, 192}}) {
        SCOPED_TRACE(c.directory);
        fs::remove_all(shared);
        fs::remove_all(cache);
        const std::string picture = testing_mosaic::WriteBmp(dir / "wide.bmp", 640, 480); // a colour ramp
        const auto thumbnail = Make(picture, c.storedCx, c.storedCy);
        ASSERT_TRUE(thumbnail->valid);
        EXPECT_TRUE(thumbnail->sharedWritten);
        const std::string png = SharedThumbnailPath(shared, c.directory, picture);
        const auto bytes = ReadWholeFile(png);
        ASSERT_TRUE(bytes) << png;
        const auto summary = SummarizePng(*bytes);
        ASSERT_TRUE(summary);
        EXPECT_EQ(summary->width, c.width);
        EXPECT_EQ(summary->height, c.height);
        EXPECT_EQ(summary->texts.at("Thumb::URI"), "file://" + picture);
        EXPECT_EQ(summary->texts.at("Thumb::MTime"), std::to_string(Modified(picture)));
        EXPECT_EQ(summary->texts.at("Thumb::Size"), std::to_string(fs::file_size(picture)));
        EXPECT_EQ(summary->texts.at("Thumb::Image::Width"), "640");
        EXPECT_EQ(summary->texts.at("Thumb::Image::Height"), "480");
        // A PNG that decodes, and only the user may read it.
        const GlobalBlock decoded = ReadPngFromBytes(*bytes);
        ASSERT_TRUE(decoded);
        struct stat st {};
        ASSERT_EQ(::stat(png.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        ASSERT_EQ(::stat((shared + "/" + c.directory).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // Nothing but the thumbnail is left in the directory (no temporary file).
        EXPECT_EQ(std::distance(fs::directory_iterator(shared + "/" + c.directory), {}), 1);
        // The .TMB is byte for byte the one made without shared thumbnails.
        const auto withShared = ReadWholeFile(CachePathFor(cache, picture));
        fs::remove_all(cache);
        const auto alone = Make(picture, c.storedCx, c.storedCy, "off");
        const auto withoutShared = ReadWholeFile(CachePathFor(cache, picture));
        ASSERT_TRUE(withShared && withoutShared);
        EXPECT_TRUE(*withShared == *withoutShared);
    }
}

TEST_F(SharedThumbnailTest, NothingIsReadOrWrittenWithoutARootOrForTheCachesOwnFiles)
{
    const std::string picture = WriteSolidBmp(dir / "plain.bmp", 400, 300, kBlue);
    PlaceShared("normal", picture, 128, 96, Modified(picture));
    const auto off = Make(picture, 80, 60, "off");
    ASSERT_TRUE(off->valid);
    EXPECT_FALSE(off->fromSharedThumbnail);
    EXPECT_FALSE(off->sharedWritten);
    EXPECT_EQ(FirstPixel(CachePathFor(cache, picture)), kBlue);

    // A picture inside the shared cache itself gets no shared thumbnail.
    fs::create_directories(shared + "/normal");
    const std::string inside = WriteSolidBmp(shared + "/normal/inside.bmp", 400, 300, kBlue);
    const auto own = Make(inside);
    ASSERT_TRUE(own->valid);
    EXPECT_FALSE(own->sharedWritten);
    EXPECT_FALSE(fs::exists(SharedThumbnailPath(shared, "normal", inside)));
}

TEST(PngSummary, ReadsSizeAndTextsAndRefusesDamagedBytes)
{
    const std::vector<PngText> texts = {{"Thumb::URI", "file:///x.png"}, {"Thumb::MTime", "12"}};
    const std::vector<std::uint8_t> png = EncodePng(SolidDib(9, 7, kRed), texts);
    const auto summary = SummarizePng(png);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->width, 9u);
    EXPECT_EQ(summary->height, 7u);
    EXPECT_EQ(summary->texts.at("Thumb::URI"), "file:///x.png");
    EXPECT_EQ(summary->texts.at("Thumb::MTime"), "12");
    // Cut anywhere before the end, a wrong signature, a chunk claiming more than there is.
    for (std::size_t keep : {std::size_t{0}, std::size_t{7}, std::size_t{20}, png.size() / 2, png.size() - 1})
        EXPECT_FALSE(SummarizePng(std::span(png).first(keep))) << keep;
    std::vector<std::uint8_t> wrong = png;
    wrong[1] = 'Q';
    EXPECT_FALSE(SummarizePng(wrong));
    std::vector<std::uint8_t> huge = png;
    huge[8] = 0x7f; // IHDR's length
    EXPECT_FALSE(SummarizePng(huge));
    // A keyword a PNG may not hold is refused when writing.
    EXPECT_TRUE(EncodePng(SolidDib(9, 7, kRed), std::vector<PngText>{{"", "x"}}).empty());
}
