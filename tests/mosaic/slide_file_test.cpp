/*
 * Checks what a SlideFile takes from its path and file, how two of them order under each sort key,
 * and what a copy carries over. The tests work on real files in a scratch directory, stamped
 * before the items are built from them, so the expected stamps and order don't depend on the
 * clock. The copy test also runs a real thumbnail through the disk cache.
 */
#include "mosaic/slide_file.h"

#include <gtest/gtest.h>
#include <utime.h>

#include "mosaic/thumbnail_picture.h"
#include "tests/mosaic/mosaic_test_support.h"

using testing_mosaic::WriteBmp;

namespace {

std::string Touch(const ScratchDir& dir, const std::string& name, std::uint32_t stamp)
{
    std::string path = dir / name;
    WriteWholeFile(path, std::vector<std::uint8_t>{0});
    // Set after the write, which would otherwise leave the current time on the file. Access and
    // modification time both get the stamp.
    const utimbuf times{stamp, stamp};
    ::utime(path.c_str(), &times);
    return path;
}

} // namespace

TEST(SlideFile, TakesItsNamesAndTimeStampFromThePath)
{
    ScratchDir dir;
    const std::string path = Touch(dir, "Holiday.Photo.BMP", 1'100'000'000);
    SlideFile item(path.c_str(), "Holiday.Photo.BMP", 1, kSortByName);
    EXPECT_STREQ(item.GetClassName(), "SlideFile");
    // Only the last extension is dropped, so the inner dot stays; the caption keeps the whole
    // name.
    EXPECT_EQ(item.baseName().View(), "Holiday.Photo");
    EXPECT_EQ(item.fullPath().View(), path);
    EXPECT_EQ(item.caption()->View(), "Holiday.Photo.BMP");
    EXPECT_EQ(item.timeStamp(), 1'100'000'000u);
    EXPECT_EQ(item.marked, 0);
    EXPECT_EQ(item.displayCx, 0);

    // With no file to ask, the stamp is 0, and a null caption stays null instead of turning into
    // an empty string.
    SlideFile missing((dir / "gone.bmp").c_str(), nullptr, 1, kSortByDate);
    EXPECT_EQ(missing.timeStamp(), 0u);
    EXPECT_EQ(missing.caption(), nullptr);
}

TEST(SlideFile, ComparesByNameThenNewestOrByDateThenName)
{
    ScratchDir dir;
    struct Case {
        const char* a;
        std::uint32_t aStamp;
        const char* b;
        std::uint32_t bStamp;
        std::int16_t key;
        int less;
        // 1 in the rows where base name and stamp both match, even if directory and extension
        // differ; 9 against 5 under one name gives 0.
        int equal;
    };
    const Case kCases[] = {
        // By name: byte order, so upper case before lower case; equal names: newer first.
        {"B.BMP", 5, "a.bmp", 5, kSortByName, 1, 0},
        {"a.bmp", 5, "B.BMP", 5, kSortByName, 0, 0},
        {"x/same.bmp", 9, "y/same.gif", 5, kSortByName, 1, 0},
        {"x/same.bmp", 5, "y/same.gif", 9, kSortByName, 0, 0},
        {"x/same.bmp", 5, "y/same.gif", 5, kSortNone, 0, 1}, // two directories, one entry
        // By date: newer first; equal stamps keep name order.
        {"old.bmp", 100, "new.bmp", 200, kSortByDate, 0, 0},
        {"new.bmp", 200, "old.bmp", 100, kSortByDate, 1, 0},
        {"a.bmp", 100, "b.bmp", 100, kSortByDate, 1, 0},
        {"b.bmp", 100, "a.bmp", 100, kSortByDate, 0, 0},
        {"x/same.bmp", 7, "y/same.tif", 7, kSortByDate, 0, 1},
        // Any other key compares nothing.
        {"a.bmp", 1, "b.bmp", 2, 3, 0, 0},
    };
    int n = 0;
    for (const auto& c : kCases) {
        // Several rows reuse names such as x/same.bmp, so each row gets its own directory.
        const std::string sub = "case" + std::to_string(n++);
        std::filesystem::create_directories(dir / (sub + "/x"));
        std::filesystem::create_directories(dir / (sub + "/y"));
        const std::string a = Touch(dir, sub + "/" + c.a, c.aStamp);
        const std::string b = Touch(dir, sub + "/" + c.b, c.bStamp);
        SlideFile first(a.c_str(), c.a, 1, c.key);
        SlideFile second(b.c_str(), c.b, 1, c.key);
        EXPECT_EQ(first.IsLess(second), c.less) << c.a << " < " << c.b << " key " << c.key;
        EXPECT_EQ(first == second, c.equal) << c.a << " == " << c.b << " key " << c.key;
        EXPECT_EQ(first < second, c.less) << c.a << " < " << c.b;
    }
}

TEST(SlideFile, AFileWithoutStatusSortsLastByDate)
{
    ScratchDir dir;
    const std::string there = Touch(dir, "there.bmp", 1);
    SlideFile present(there.c_str(), "there.bmp", 1, kSortByDate);
    SlideFile absent((dir / "absent.bmp").c_str(), "absent.bmp", 1, kSortByDate);
    // Newer goes first, so even stamp 1, the lowest above the missing file's 0, comes before it.
    EXPECT_EQ(present < absent, 1);
    EXPECT_EQ(absent < present, 0);
}

TEST(SlideFile, TheCopyReadsItsThumbnailAgainAndHasNoSortKey)
{
    ScratchDir dir;
    const std::string bmp = WriteBmp(dir / "COPY.BMP", 200, 100);
    const std::string root = dir / "TEMP";
    SlideFile item(bmp.c_str(), "COPY.BMP", 1, kSortByDate);
    item.marked = 1;
    item.displayCx = 80;
    item.displayCy = 40;
    // 200 x 100 fits into 80 x 60 as 80 x 40. The picture exceeds the stored size both ways, so
    // this first load leaves a cache file below root.
    item.SetThumbnail(
        std::make_unique<ThumbnailPicture>(nullptr, bmp.c_str(), root.c_str(), 80, 60, 80, 60, SRCCOPY, 1, 0));
    ASSERT_TRUE(item.thumbnail()->valid);

    SlideFile copy(item);
    EXPECT_EQ(copy.sortKey(), 0);
    EXPECT_EQ(copy.marked, 1);
    EXPECT_EQ(copy.displayCx, 80);
    EXPECT_EQ(copy.timeStamp(), item.timeStamp());
    ASSERT_NE(copy.thumbnail(), nullptr);
    // The copy owns a second thumbnail object; it is loaded from the cache file written above,
    // hence fromCache 1.
    EXPECT_NE(copy.thumbnail(), item.thumbnail());
    EXPECT_TRUE(copy.thumbnail()->valid);
    EXPECT_EQ(copy.thumbnail()->fromCache, 1);
    EXPECT_EQ(copy.thumbnail()->width, 80);

    // Without a thumbnail nothing is drawn.
    SlideFile bare(bmp.c_str(), "COPY.BMP", 1, kSortByName);
    EXPECT_EQ(bare.Draw(nullptr, 0, 0), 0);
    EXPECT_EQ(bare.PaletteChanged(nullptr, nullptr), 1);
}
