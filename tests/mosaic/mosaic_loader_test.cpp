// Contents and background loading: the scan, the loader ticks, the cache window.
#include "tests/mosaic/mosaic_fixture.h"

#include "mosaic/thumbnail_picture.h"

using namespace testing_mosaic;

// The recording parent window sees the loader through UM_LOADING, with wParam 1 when loading
// begins and 0 when it ends. Thumbnails appear only once ticks run, so the counts are checked
// before RunLoader and the items after it.
TEST_F(MosaicTest, LoadFilesAddsEveryMatchAndTheLoaderMakesTheThumbnails)
{
    WritePictures(6);
    // Lies in the scanned directory but does not match *.bmp, so the count must stay at 6.
    scratch.Write("notes.txt", "text");
    Place(500, 300);
    mosaic->ShowFiles(Spec(), true);
    EXPECT_EQ(mosaic->GetCount(), 6);
    EXPECT_EQ(mosaic->Contents().displayList->Count(), 6);
    EXPECT_EQ(mosaic->Contents().indexList->Count(), 6);
    EXPECT_EQ(mosaic->GetCurrent(), 0);
    ASSERT_FALSE(Received(UM_LOADING).empty());
    EXPECT_EQ(Received(UM_LOADING).back().wParam, 1u);
    RunLoader();
    EXPECT_FALSE(mosaic->Loader().timerRunning);
    EXPECT_EQ(Received(UM_LOADING).back().wParam, 0u);
    for (int i = 0; i < 6; ++i) {
        const SlideFile* item = mosaic->GetItem(i);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->thumbnail(), nullptr) << i;
        // The pictures are 100 x 75, the same 4:3 shape as the 80 x 60 box, so scaling by 0.8
        // fills it in both directions.
        EXPECT_EQ(item->displayCx, 80);
        EXPECT_EQ(item->displayCy, 60);
        EXPECT_TRUE(std::filesystem::exists(CachePathFor(cacheRoot, item->fullPath().View()))) << i;
    }
}

namespace {

// Stands in for the decode step: makes the real thumbnail and counts, per tick, how many
// came from the cache and how many had to be decoded.
struct CountingMaker {
    // Counts run on over ticks until Reset. A picture that cannot be decoded counts under decodes
    // too, because only the cache flag is looked at, not the returned thumbnail.
    int hits = 0;
    int decodes = 0;
    std::vector<std::string> decodedPaths;
    std::vector<std::string> hitPaths;

    ThumbnailMaker Maker()
    {
        // The lambda keeps a pointer to this object, so the counter must stay where it is for as
        // long as ticks can call the maker.
        return [this](const ThumbnailRequest& request, std::int16_t* fromCache) {
            // Must run before the flag is read, since this call is what reports through fromCache
            // whether the cache served the request.
            auto thumbnail = MakeThumbnail(request, fromCache);
            if (*fromCache) {
                ++hits;
                hitPaths.push_back(request.path);
            } else {
                ++decodes;
                decodedPaths.push_back(request.path);
            }
            return thumbnail;
        };
    }
    // Assigns in place, so a maker already handed to the mosaic goes on counting into the same
    // object and need not be set again.
    void Reset() { *this = CountingMaker{}; }
};

} // namespace

// A 600 x 300 grid has room for more than ten cells, so all the pictures are visible and a warm
// tick can serve them without stopping at the edge of the visible range.
TEST_F(MosaicTest, ColdTicksDecodeOnePictureEachAndWarmTicksServeEveryCacheHit)
{
    WritePictures(10);
    Place(600, 300);
    CountingMaker counter;
    mosaic->SetThumbnailMaker(counter.Maker());
    mosaic->ShowFiles(Spec(), true);
    for (int tick = 1; tick <= 10; ++tick) {
        Tick();
        EXPECT_EQ(counter.decodes, tick) << "one decode ends a tick";
        EXPECT_EQ(counter.hits, 0);
    }
    // Uses up whatever ticks remain; the total staying at 10 shows that no picture is decoded
    // twice.
    RunLoader();
    EXPECT_EQ(counter.decodes, 10);

    // The same directory again: every thumbnail comes from the cache in one tick.
    counter.Reset();
    mosaic->ShowFiles(Spec(), true);
    ASSERT_EQ(mosaic->GetCount(), 10);
    Tick();
    EXPECT_EQ(counter.hits, 10);
    EXPECT_EQ(counter.decodes, 0);
    for (int i = 0; i < 10; ++i)
        EXPECT_NE(mosaic->GetItem(i)->thumbnail(), nullptr) << i;
    Tick(); // nothing left: the loader stops at once and says so
    EXPECT_FALSE(mosaic->Loader().timerRunning);
    EXPECT_EQ(Received(UM_LOADING).back().wParam, 0u);
}

TEST_F(MosaicTest, PicturesThatCannotBeShownLeaveTheMosaicAndTheirFilesStay)
{
    WritePictures(4);
    // Overwrites one of the four pictures just written, so the scan still finds four names and the
    // failure comes only when a tick tries to decode this one.
    scratch.Write("pic001.bmp", "BM but not a picture");
    Place(600, 300);
    CountingMaker counter;
    mosaic->SetThumbnailMaker(counter.Maker());
    mosaic->ShowFiles(Spec("pic*.bmp"), true);
    ASSERT_EQ(mosaic->GetCount(), 4);
    RunLoader();
    // A damaged cache file of pic002 is made again from the picture.
    const std::string damagedCache = CachePathFor(cacheRoot, scratch / "pic002.bmp");
    // Has to follow the first full run, which creates the cache file; written earlier, the damage
    // would be replaced before the second load could meet it.
    WriteWholeFile(damagedCache, std::vector<std::uint8_t>{'B', 'M', 1, 2, 3});

    counter.Reset();
    mosaic->ShowFiles(Spec("pic*.bmp"), true);
    // Four again, although the first run dropped pic001 from the list: its file is still on disk
    // and the new scan finds it.
    ASSERT_EQ(mosaic->GetCount(), 4);
    Tick(); // pic000 from the cache, pic001 fails (a decode) and ends the tick
    EXPECT_EQ(mosaic->GetCount(), 3);
    EXPECT_TRUE(std::filesystem::exists(scratch / "pic001.bmp"));
    Tick(); // pic002: its cache file is damaged, so it is decoded again
    // One decode is the failed pic001, the other pic002; pic000 came from the cache.
    EXPECT_EQ(counter.decodes, 2);
    RunLoader();
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(mosaic->GetItem(i)->thumbnail(), nullptr) << i;
    // With pic001 gone the later items move up by one, so pic002 is now at position 1.
    EXPECT_STREQ(mosaic->GetPath(1), (scratch / "pic002.bmp").c_str());
    EXPECT_EQ(ReadFilePixels(damagedCache).width, 80) << "the cache file was written anew";
}

TEST_F(MosaicTest, CorruptPictureInTheVisibleRangeIsRemovedAndTheNextStillLoads)
{
    WritePictures(3);
    scratch.Write("pic001.bmp", "not a picture at all");
    Place(600, 300);
    mosaic->ShowFiles(Spec(), true);
    RunLoader();
    ASSERT_EQ(mosaic->GetCount(), 2);
    EXPECT_STREQ(mosaic->GetPath(0), (scratch / "pic000.bmp").c_str());
    EXPECT_STREQ(mosaic->GetPath(1), (scratch / "pic002.bmp").c_str());
    EXPECT_NE(mosaic->GetItem(1)->thumbnail(), nullptr);
    // A removal has to take the item out of both lists, or their positions would no longer agree.
    EXPECT_EQ(mosaic->Contents().displayList->Count(), 2);
    EXPECT_EQ(mosaic->Contents().indexList->Count(), 2);
}

TEST_F(MosaicTest, DirectoryThatVanishesWhileLoadingEmptiesTheMosaicQuietly)
{
    WritePictures(5);
    Place(600, 300);
    mosaic->ShowFiles(Spec(), true);
    Tick();
    // Takes the cache directory along with the pictures, as it lies inside the scratch directory.
    // The four items still without a thumbnail can then be read from neither place and drop out,
    // leaving 5 - 4 = 1.
    std::filesystem::remove_all(scratch.path());
    RunLoader();
    EXPECT_EQ(mosaic->GetCount(), 1) << "the thumbnail loaded before stays";
    EXPECT_FALSE(mosaic->Loader().timerRunning);
}

TEST_F(MosaicTest, ScrollingFarFreesThumbnailsAndScrollingBackReadsThemFromTheCache)
{
    WritePictures(300, 32, 24);
    mosaic->SetStoredSize(16, 12); // the pictures are larger, so they are cached
    Place(2 + 5 * 96 + 10, 263);   // 5 columns, 4 rows: a cache window of 8 screens, 160
    CountingMaker counter;
    mosaic->SetThumbnailMaker(counter.Maker());
    mosaic->ShowFiles(Spec(), true);
    ASSERT_EQ(mosaic->Loader().cacheSize, 160);
    RunLoader();
    EXPECT_EQ(counter.decodes, 161) << "positions 0 to 160 are loaded";
    EXPECT_EQ(mosaic->GetItem(161)->thumbnail(), nullptr);

    // Down to row 20: the window starts at the first visible cell, 100; thumbnails more
    // than half a window (80) above it are freed.
    const HWND grid = mosaic->GetGridWindow();
    // The scroll code goes in the low word and the row in the high word; row 20 of 5 columns puts
    // cell 20 x 5 = 100 first.
    SendMessage(grid, WM_VSCROLL, MAKELPARAM(SB_THUMBTRACK, 20), 0);
    ASSERT_EQ(mosaic->Geometry().firstVisible, 100);
    RunLoader();
    // The limit is 100 - 80 = 20, so 0 to 19 are freed while 20 itself stays. Freeing also sets
    // the display size back to 0.
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(mosaic->GetItem(i)->thumbnail(), nullptr) << "freed far above: " << i;
        ASSERT_EQ(mosaic->GetItem(i)->displayCx, 0) << i;
    }
    // Cells 20 to 160 are left from the first run, and 161 to 260 are new: the window ends at 100
    // + 160, inclusive.
    for (int i = 20; i <= 260; ++i)
        ASSERT_NE(mosaic->GetItem(i)->thumbnail(), nullptr) << "kept or loaded: " << i;
    for (int i = 261; i < 300; ++i)
        ASSERT_EQ(mosaic->GetItem(i)->thumbnail(), nullptr) << "beyond the window: " << i;

    // Back to the top: the freed thumbnails come from their cache files.
    counter.Reset();
    SendMessage(grid, WM_VSCROLL, MAKELPARAM(SB_THUMBTRACK, 0), 0);
    RunLoader();
    EXPECT_EQ(counter.decodes, 0);
    // Only 0 to 19 were missing, since 20 to 160 had been held all along.
    EXPECT_EQ(counter.hits, 20);
    for (int i = 0; i <= 160; ++i)
        ASSERT_NE(mosaic->GetItem(i)->thumbnail(), nullptr) << i;
    for (int i = 161; i < 300; ++i)
        ASSERT_EQ(mosaic->GetItem(i)->thumbnail(), nullptr) << "freed below the window: " << i;
    int loaded = 0;
    for (int i = 0; i < 300; ++i)
        loaded += mosaic->GetItem(i)->thumbnail() != nullptr;
    // The extra one is there because both ends of the window count, 0 to 160 making 161. The bound
    // is tested at the top, where nothing lies above the window; at row 20 the half window kept
    // above it brought the total to 241.
    EXPECT_LE(loaded, mosaic->Loader().cacheSize + 1) << "memory is bounded by the cache window";
}

TEST_F(MosaicTest, LoaderPausesWhileStoppedAndReportsProgress)
{
    WritePictures(4);
    Place(600, 300);
    std::vector<int> progress;
    // Set before ShowFiles, which already reports the initial 0.
    mosaic->SetProgressReporter([&](int percent) { progress.push_back(percent); });
    mosaic->ShowFiles(Spec(), true);
    mosaic->SetStop(1);
    Tick();
    EXPECT_EQ(mosaic->GetItem(0)->thumbnail(), nullptr);
    // A stopped loader skips its work but keeps its timer, so clearing the stop is enough to go
    // on, without another StartLoading.
    EXPECT_TRUE(mosaic->Loader().timerRunning);
    mosaic->SetStop(0);
    RunLoader();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(MosaicTest, EmptyMosaicTickStopsTheLoaderAtOnce)
{
    Place(600, 300);
    mosaic->StartLoading(0);
    ASSERT_TRUE(mosaic->Loader().timerRunning);
    // Drops the start notification, so that the single UM_LOADING expected below can only come
    // from the tick.
    notifications.clear();
    Tick();
    EXPECT_FALSE(mosaic->Loader().timerRunning);
    ASSERT_EQ(Received(UM_LOADING).size(), 1u);
    EXPECT_EQ(Received(UM_LOADING)[0].wParam, 0u);
}

TEST_F(MosaicTest, TheTimerLoadsThumbnailsWhileTheMessageLoopRuns)
{
    WritePictures(5);
    Place(600, 300);
    mosaic->ShowFiles(Spec(), true);
    // No tick is sent by hand here; the real timer has to deliver them through the message loop.
    EXPECT_TRUE(PumpMessagesUntil([&] { return !mosaic->Loader().timerRunning; }));
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(mosaic->GetItem(i)->thumbnail(), nullptr) << i;
}

TEST_F(MosaicTest, FirstWarmTickEndsWithTheVisibleCellsAndTheNextServesTheRest)
{
    WritePictures(40, 32, 24);
    mosaic->SetStoredSize(16, 12);
    Place(2 + 5 * 96 + 10, 226); // 5 columns, 3 rows: cells 0 to 14 show
    mosaic->ShowFiles(Spec(), true);
    // Fills the cache before the counter is installed, so these 40 decodes stay out of its
    // figures.
    RunLoader();
    CountingMaker counter;
    mosaic->SetThumbnailMaker(counter.Maker());
    mosaic->ShowFiles(Spec(), true);
    ASSERT_EQ(mosaic->Geometry().lastVisible, 14);
    Tick();
    // Five columns by three rows make 15 visible cells; the second tick adds the other 25, for 40
    // in all.
    EXPECT_EQ(counter.hits, 15);
    EXPECT_EQ(mosaic->GetItem(15)->thumbnail(), nullptr);
    Tick();
    EXPECT_EQ(counter.hits, 40);
    EXPECT_EQ(counter.decodes, 0);
}

TEST_F(MosaicTest, TheProgressIsWhatIsLoadedOfTheCacheWindowAndEndsAtAHundred)
{
    WritePictures(300, 32, 24);
    mosaic->SetStoredSize(16, 12);
    Place(2 + 5 * 96 + 10, 263); // a cache window of 160: positions 0 to 160 are loaded
    std::vector<int> progress;
    mosaic->SetProgressReporter([&](int percent) { progress.push_back(percent); });
    mosaic->ShowFiles(Spec(), true);
    ASSERT_EQ(mosaic->Loader().cacheSize, 160);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 0);
    // Stops with positions 0 to 80 loaded, which is 81 pictures. The timer check keeps the loop
    // from running forever if the loader ends early.
    while (mosaic->GetItem(80)->thumbnail() == nullptr && mosaic->Loader().timerRunning)
        Tick(); // one decode per tick
    ASSERT_FALSE(progress.empty());
    // Integer division: 8100 / 161 gives 50.
    EXPECT_EQ(progress.back(), 81 * 100 / 161) << "81 of the 161 pictures of the window are loaded";
    RunLoader();
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // No two neighbouring reports may be equal. With 161 loads and only 101 possible percentages,
    // many loads must pass without a report.
    EXPECT_EQ(std::adjacent_find(progress.begin(), progress.end()), progress.end()) << "drawn only when it moves";

    // A restart further down begins the bar again for its own window.
    progress.clear();
    SendMessage(mosaic->GetGridWindow(), WM_VSCROLL, MAKELPARAM(SB_THUMBTRACK, 20), 0);
    ASSERT_FALSE(progress.empty());
    // Starts at 0 even though positions 100 to 160 of the new window still have their thumbnails
    // from the first run.
    EXPECT_EQ(progress.front(), 0);
    RunLoader();
    EXPECT_EQ(progress.back(), 100);
}
