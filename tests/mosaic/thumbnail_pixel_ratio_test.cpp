// Thumbnails on a HiDPI screen: the stored size times the device pixel ratio, the cache copies
// that serve a screen of another ratio, and the thumbnail's pixels one to one on the screen.
#include <gtest/gtest.h>

#include "mosaic/thumbnail_picture.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/file_status.h"
#include "tests/picture/bmp_builder.h"
#include "platform/user/dialogs/message_box.h"
#include "tests/mosaic/mosaic_fixture.h"
#include "tests/support/qt_glue.h"

using testing_mosaic::FilePixels;
using testing_mosaic::ReadFilePixels;
using testing_mosaic::WriteBmp;

namespace {

struct Made {
    std::int16_t fromCache = -1;
    int width = 0;
    int height = 0;
};

// The mosaic's thumbnail of path for the stored size 80 × 60 on a screen of the ratio.
Made MakeAt(const std::string& path, const std::string& root, double ratio, int storedCx = 80, int storedCy = 60)
{
    Made made;
    ThumbnailPicture picture(nullptr, path.c_str(), root.c_str(), static_cast<std::int16_t>(storedCx),
                             static_cast<std::int16_t>(storedCy), 80, 60, SRCCOPY, 1, 0, &made.fromCache, nullptr,
                             ratio);
    EXPECT_TRUE(picture.valid) << path;
    made.width = picture.width;
    made.height = picture.height;
    return made;
}

// The ratio a cache file says it was made for, in hundredths (bfReserved2).
int MadeHundredths(const std::string& tmb)
{
    const std::vector<std::uint8_t> head = ReadFileHead(tmb, 14);
    return head.size() == 14 ? LoadU16LE(head.data() + 8) : -1;
}

class ThumbnailPixelRatioTest : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string root = dir / "TEMP";
    ScopedMessageBoxHandler boxes{[](const MessageBoxRequest& r) {
        ADD_FAILURE() << "unexpected box: " << r.caption << ": " << r.text;
        return IDOK;
    }};
};

} // namespace

TEST(StoredPixels, AreTheStoredSizeTimesTheRatioRoundedUp)
{
    struct Case {
        int stored;
        double ratio;
        int expected;
    };
    constexpr Case kCases[] = {{80, 1.0, 80},   {80, 2.0, 160}, {60, 1.5, 90}, {81, 1.5, 122},
                               {80, 1.25, 100}, {79, 1.1, 87},  {80, 1.1, 88}, {-1, 2.0, -1}};
    for (const auto& c : kCases)
        EXPECT_EQ(StoredPixels(c.stored, c.ratio), c.expected) << c.stored << " at " << c.ratio;
}

TEST_F(ThumbnailPixelRatioTest, ACopyAtLeastTheNeededSizeAndAtMostTwiceItServesASmallerOneIsMadeAgain)
{
    struct Case {
        const char* what;
        double madeAt; // the ratio the first visit makes the copy at
        double readAt; // the ratio of the second visit
        int storedCx, storedCy;
        std::int16_t fromCache;
        int width, height; // what the second visit holds
    };
    // A 400 × 300 picture; 80 × 60 is stored unless told.
    constexpr Case kCases[] = {
        {"ratio 2 stores twice the setting", 2.0, 2.0, 80, 60, 1, 160, 120},
        {"a copy made at 2 serves 1", 2.0, 1.0, 80, 60, 1, 160, 120},
        {"a copy made at 2 serves 1.5", 2.0, 1.5, 80, 60, 1, 160, 120},
        {"a copy made at 1 is too small for 2", 1.0, 2.0, 80, 60, 0, 160, 120},
        {"a copy made at 1 is too small for 1.25", 1.0, 1.25, 80, 60, 0, 100, 75},
        {"a copy made at 3 is more than twice what 1 needs", 3.0, 1.0, 80, 60, 0, 80, 60},
        {"a new stored size makes a copy of 2 stale", 2.0, 2.0, 79, 59, 0, 157, 118},
        {"ratio 1 as ever", 1.0, 1.0, 80, 60, 1, 80, 60},
    };
    int n = 0;
    for (const Case& c : kCases) {
        const std::string number = std::to_string(n++);
        const std::string bmp = WriteBmp(dir / ("P" + number + ".BMP"), 400, 300);
        const std::string tmb = CachePathFor(root, bmp);
        const Made first = MakeAt(bmp, root, c.madeAt);
        EXPECT_EQ(first.fromCache, 0) << c.what;
        EXPECT_EQ(ReadFilePixels(tmb).width, StoredPixels(80, c.madeAt)) << c.what;
        EXPECT_EQ(MadeHundredths(tmb), c.madeAt == 1.0 ? 0 : static_cast<int>(c.madeAt * 100)) << c.what;

        const Made second = MakeAt(bmp, root, c.readAt, c.storedCx, c.storedCy);
        EXPECT_EQ(second.fromCache, c.fromCache) << c.what;
        EXPECT_EQ(second.width, c.width) << c.what;
        EXPECT_EQ(second.height, c.height) << c.what;
        // What was made again is the copy from now on.
        if (c.fromCache == 0) {
            EXPECT_EQ(ReadFilePixels(tmb).width, c.width) << c.what;
        }
    }
}

TEST_F(ThumbnailPixelRatioTest, APictureNotLargerThanTheStoredPixelsIsShownAsItIs)
{
    // 120 × 90 is larger than 80 × 60 but not than the 160 × 120 that ratio 2 needs.
    const std::string bmp = WriteBmp(dir / "S.BMP", 120, 90);
    const Made made = MakeAt(bmp, root, 2.0);
    EXPECT_EQ(made.width, 120);
    EXPECT_EQ(made.height, 90);
    EXPECT_FALSE(std::filesystem::exists(CachePathFor(root, bmp)));
}

namespace {

// The mosaic on a screen of device pixel ratio 2.
class HiDpiMosaicTest : public testing_mosaic::MosaicTest {
protected:
    void SetUp() override { MosaicTest::SetUp(); }
    ScopedPixelRatio ratio{2.0};
};

} // namespace

TEST_F(HiDpiMosaicTest, EachThumbnailPixelIsOneScreenPixelInItsLogicalBox)
{
    // Landscape, portrait and a width whose thumbnail has an odd number of pixels.
    WriteBmp(scratch / "a.bmp", 400, 300);
    WriteBmp(scratch / "b.bmp", 300, 400);
    WriteBmp(scratch / "c.bmp", 401, 300);
    Place(400, 300);
    mosaic->ShowFiles(Spec(), true);
    RunLoader();
    Repaint();
    const QImage* surface = DialogSurface(mosaic->GetGridWindow());
    ASSERT_NE(surface, nullptr);
    RECT client{};
    GetClientRect(mosaic->GetGridWindow(), &client);
    EXPECT_EQ(surface->width(), 2 * client.right);

    struct Expected {
        const char* name;
        int width;
        int height;
    };
    constexpr Expected kExpected[] = {{"a.bmp", 160, 120}, {"b.bmp", 90, 120}, {"c.bmp", 160, 119}};
    for (int i = 0; i < 3; ++i) {
        const std::string path = scratch / kExpected[i].name;
        const FilePixels tmb = ReadFilePixels(CachePathFor(cacheRoot, path));
        ASSERT_EQ(tmb.width, kExpected[i].width) << path;
        ASSERT_EQ(tmb.height, kExpected[i].height) << path;
        const RECT box = mosaic->PictureBoxRect(i);
        EXPECT_EQ(box.right - box.left, 80); // the box stays in units
        int differing = 0;
        for (int y = 0; y < tmb.height; ++y)
            for (int x = 0; x < tmb.width; ++x) {
                const QRgb shown = surface->pixel(2 * box.left + x, 2 * box.top + y);
                const COLORREF stored = tmb.At(x, y);
                differing += shown != qRgb(GetRValue(stored), GetGValue(stored), GetBValue(stored));
            }
        EXPECT_EQ(differing, 0) << path;
        // Beside the thumbnail lies the cell colour, not a stretched column of it.
        if (tmb.width < 160) {
            const QRgb beside = surface->pixel(2 * box.left + tmb.width, 2 * box.top + 5);
            EXPECT_EQ(beside, qRgb(192, 192, 192)) << path;
        }
    }
}

using OrdinaryScreenMosaicTest = testing_mosaic::MosaicTest;

TEST_F(OrdinaryScreenMosaicTest, ACopyMadeForTwiceTheRatioIsShownReducedSmoothly)
{
    // A cache file as ratio 2 leaves it, 160 × 120 in black and white columns: reduced to the
    // 80 × 60 box by averaging every screen pixel is grey; dropping columns would keep black
    // or white.
    const std::string picture = WriteBmp(scratch / "p.bmp", 400, 300);
    testing_bmp::BmpRecipe recipe;
    recipe.width = 160;
    recipe.height = 120;
    recipe.pixel = [](int x, int) { return x % 2 == 0 ? 0x000000u : 0xFFFFFFu; };
    std::vector<std::uint8_t> tmb = testing_bmp::MakeBmp(recipe);
    FileStatus status;
    ASSERT_TRUE(GetFileStatus(picture, status));
    StoreU16LE(tmb.data() + 6, kThumbnailCacheVersion);
    StoreU16LE(tmb.data() + 8, 200); // made for ratio 2
    StoreU32LE(tmb.data() + 14 + 24, 400);
    StoreU32LE(tmb.data() + 14 + 28, 300);
    StoreU32LE(tmb.data() + 14 + 36, status.modified);
    const std::string cachePath = CachePathFor(cacheRoot, picture);
    std::filesystem::create_directories(std::filesystem::path(cachePath).parent_path());
    WriteWholeFile(cachePath, tmb);

    Place(400, 300);
    mosaic->ShowFiles(Spec(), true);
    RunLoader();
    ASSERT_NE(mosaic->GetItem(0)->thumbnail(), nullptr);
    EXPECT_EQ(mosaic->GetItem(0)->thumbnail()->width, 160); // served from the cache as it is
    Repaint();
    const RECT box = mosaic->PictureBoxRect(0);
    int grey = 0;
    for (int x = 0; x < 80; ++x) {
        const COLORREF p = Pixel(box.left + x, box.top + 30);
        grey += GetRValue(p) > 100 && GetRValue(p) < 156;
    }
    EXPECT_EQ(grey, 80);
}
