// Contents and background loading: the scan, the loader ticks, the cache window.
#include "tests/mosaic/mosaic_fixture.h"

#include "mosaic/thumbnail_picture.h"

using namespace testing_mosaic;

TEST_F(MosaicTest, LoadFilesAddsEveryMatchAndTheLoaderMakesTheThumbnails)
{
    WritePictures(6);
    scratch.Write("notes.txt", "text");
    Place(500, 300);
    mosaic->ShowFiles(Spec(), true);
    EXPECT_EQ(mosaic->GetCount(), 6);
    EXPECT_EQ(mosaic->displayList->Count(), 6);
    EXPECT_EQ(mosaic->indexList->Count(), 6);
    EXPECT_EQ(mosaic->GetCurrent(), 0);
    ASSERT_FALSE(Received(UM_LOADING).empty());
    EXPECT_EQ(Received(UM_LOADING).back().wParam, 1u);
    RunLoader();
    EXPECT_FALSE(mosaic->timerRunning);
    EXPECT_EQ(Received(UM_LOADING).back().wParam, 0u);
    for (int i = 0; i < 6; ++i) {
        const SlideFile* item = mosaic->GetItem(i);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->thumbnail(), nullptr) << i;
        EXPECT_EQ(item->displayCx, 80);
        EXPECT_EQ(item->displayCy, 60);
        EXPECT_TRUE(std::filesystem::exists(CachePathFor(cacheRoot, item->fullPath().View()))) << i;
    }
}
