// A directory scan adds its files to the master list together. The lists it leaves must be
// those that one AddItem after another leaves, in every sort mode, with equal names and
// times (equal items, whose order the sorted list's search decides), files added twice and
// names that differ only in case.
#include "tests/mosaic/mosaic_fixture.h"

#include <array>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

#include "foundation/mints.h"
#include "platform/kernel/dir_search.h"
#include "platform/kernel/paths.h"

using namespace testing_mosaic;

namespace {

void SetTimeStamp(const std::string& path, std::time_t when)
{
    const utimbuf times{when, when};
    ASSERT_EQ(::utime(path.c_str(), &times), 0) << path;
}

// Everything of a mosaic's lists that the program reads: the master order, the display
// order with its master indexes, the scan list and the counters.
struct Lists {
    std::vector<std::string> master;
    std::vector<std::string> display;
    std::vector<int> indexes;
    std::vector<std::string> scan;
    int count = 0;
    int firstVisible = 0;
    int lastVisible = 0;
    int scrollMax = 0;

    bool operator==(const Lists&) const = default;
};

std::vector<std::string> PathsOf(const MCollection& list)
{
    std::vector<std::string> paths;
    for (int i = 0; i <= list.GetHighest(); ++i) {
        const auto* item = dynamic_cast<const SlideFile*>(list.At(i));
        paths.emplace_back(item != nullptr ? std::string(item->fullPath().View()) : "(none)");
    }
    return paths;
}

Lists ListsOf(const MosaicWnd& mosaic)
{
    Lists lists;
    lists.master = PathsOf(*mosaic.Contents().masterList);
    lists.display = PathsOf(*mosaic.Contents().displayList);
    for (int i = 0; i <= mosaic.Contents().indexList->GetHighest(); ++i) {
        const auto* index = dynamic_cast<const MInts*>(mosaic.Contents().indexList->At(i));
        lists.indexes.push_back(index != nullptr ? index->value : -1);
    }
    lists.scan = PathsOf(*mosaic.Contents().scanList);
    lists.count = mosaic.GetCount();
    lists.firstVisible = mosaic.Geometry().firstVisible;
    lists.lastVisible = mosaic.Geometry().lastVisible;
    lists.scrollMax = mosaic.Geometry().scrollMax;
    return lists;
}

std::string Describe(const std::vector<std::string>& paths)
{
    std::string text;
    for (const auto& path : paths)
        text += std::string(FileNameOf(path)) + " ";
    return text;
}

// The scan done by one AddItem after another, each file at once in the master list.
void AddOneByOne(MosaicWnd& mosaic, const std::string& filePattern, int position)
{
    std::string drive;
    std::string directory;
    _splitpath(filePattern, &drive, &directory, nullptr, nullptr);
    // A new scan list: the display order when unsorted.
    MArray& scan = mosaic.NewScan();
    find_t found;
    for (unsigned end = _dos_findfirst(filePattern, 0, &found); end == 0; end = _dos_findnext(&found)) {
        const std::string path = drive + directory + found.name;
        if (mosaic.AddItem(path.c_str(), found.name.c_str(), position, scan) != nullptr)
            ++position;
    }
    mosaic.Layout();
    mosaic.RebuildDisplay(scan);
}

class MosaicScanOrderTest : public MosaicTest {
protected:
    void SetUp() override
    {
        MosaicTest::SetUp();
        const std::time_t base = 1'000'000'000;
        // Runs of equal items: one base name and one time with many extensions.
        for (const char* ext : {"bmp", "BMP", "gif", "GIF", "pcx", "tif", "jpg"})
            WriteStamped(scratch / (std::string("tie.") + ext), base + 500);
        // Names that differ in case, and times shared by many files.
        const char* names[] = {"Alpha", "alpha", "ALPHA", "beta", "Beta", "b", "B", "_x", "x_", "0", "zeta"};
        int i = 0;
        for (const char* name : names)
            for (const char* ext : {"bmp", "gif"})
                WriteStamped(scratch / (std::string(name) + "." + ext), base + 100 * (i++ % 3));
        for (int n = 0; n < 30; ++n)
            WriteStamped(scratch / ("img" + std::to_string(n % 10) +
                                    (n < 10   ? ".bmp"
                                     : n < 20 ? ".gif"
                                              : ".BMP")),
                         base + 100 * (n % 4));
        // A second directory with files equal to those of the first (same name and time).
        std::filesystem::create_directories(scratch / "more");
        for (const char* ext : {"bmp", "png", "webp"})
            WriteStamped(scratch / (std::string("more/tie.") + ext), base + 500);
        for (int n = 0; n < 20; ++n)
            WriteStamped(scratch / ("more/img" + std::to_string(n % 7) + (n < 10 ? ".bmp" : ".ico")),
                         base + 100 * (n % 4));
        WriteStamped(scratch / "more/Alpha.bmp", base);

        other = std::make_unique<MosaicWnd>();
        ASSERT_EQ(other->Create(parent, WS_CHILD | WS_CLIPSIBLINGS | WS_GROUP, 0, 0, 0, 0), 1);
        other->ApplyMainMosaicSettings(80, 60, 80, 60, 0);
        other->SetCacheRoot(cacheRoot.c_str());
        other->Show();
        // A small window: a few visible cells, so that most of a scan joins the master list
        // together.
        Place(300, 120);
        other->Move(0, 0, 300, 120);
        PumpMessages();
    }

    void TearDown() override
    {
        other.reset();
        MosaicTest::TearDown();
    }

    void WriteStamped(const std::string& path, std::time_t when)
    {
        WriteBmp(path, 4, 4);
        SetTimeStamp(path, when);
    }

    std::unique_ptr<MosaicWnd> other;
};

} // namespace

TEST_F(MosaicScanOrderTest, ScanLeavesTheListsThatOneAddItemAfterAnotherLeaves)
{
    for (int mode : {kSortNone, kSortByName, kSortByDate}) {
        SCOPED_TRACE("sort mode " + std::to_string(mode));
        mosaic->SetSortMode(mode);
        other->SetSortMode(mode);
        mosaic->Clear();
        other->Clear();

        // A fresh directory.
        mosaic->LoadFiles(Spec("*.*"), 0, 1, 1);
        AddOneByOne(*other, Spec("*.*"), 0);
        ASSERT_GT(mosaic->GetCount(), 50);
        EXPECT_EQ(ListsOf(*mosaic), ListsOf(*other)) << "scan:        " << Describe(ListsOf(*mosaic).display)
                                                     << "\none by one:  " << Describe(ListsOf(*other).display);

        // Appended: equal items of another directory among those already held.
        mosaic->LoadFiles(scratch / "more/*.*", mosaic->GetCount(), 1, 1);
        AddOneByOne(*other, scratch / "more/*.*", other->GetCount());
        EXPECT_EQ(ListsOf(*mosaic), ListsOf(*other));

        // The same files again add nothing; some of them again among new ones (inserted in
        // the middle when unsorted) add only the new ones.
        const int held = mosaic->GetCount();
        mosaic->LoadFiles(Spec("*.*"), 3, 1, 1);
        EXPECT_EQ(mosaic->GetCount(), held);
        for (int n = 0; n < 12; ++n)
            WriteStamped(scratch / ("tie" + std::to_string(n) + ".bmp"), 1'000'000'500 - 100 * (n % 2));
        mosaic->LoadFiles(Spec("tie*"), 3, 1, 1);
        AddOneByOne(*other, Spec("tie*"), 3);
        EXPECT_EQ(mosaic->GetCount(), held + 12);
        EXPECT_EQ(ListsOf(*mosaic), ListsOf(*other));
        for (int n = 0; n < 12; ++n)
            std::filesystem::remove(scratch / ("tie" + std::to_string(n) + ".bmp"));
    }
}

TEST_F(MosaicScanOrderTest, ItemsOfARunningScanCountAndTheFinalListsMatchTheMasterList)
{
    // A scan whose last call does not rebuild (more calls follow) still leaves display and
    // index lists of one entry per item, each pointing at its own item.
    mosaic->SetSortMode(kSortByName);
    mosaic->LoadFiles(Spec("*.*"), 0, 1, 0);
    const int count = mosaic->GetCount();
    ASSERT_EQ(count, mosaic->Contents().masterList->Count());
    ASSERT_EQ(mosaic->Contents().displayList->Count(), count);
    ASSERT_EQ(mosaic->Contents().indexList->Count(), count);
    for (int p = 0; p < count; ++p) {
        const auto* index = dynamic_cast<const MInts*>(mosaic->Contents().indexList->At(p));
        ASSERT_NE(index, nullptr);
        EXPECT_EQ(mosaic->Contents().masterList->At(index->value), mosaic->Contents().displayList->At(p)) << p;
    }
}

TEST_F(MosaicScanOrderTest, ScannedItemsHaveTheTimeStampsOfTheirFiles)
{
    // The scan reads each file's time once, with the search; an item made from the path
    // alone reads it itself. Both must agree, also for a link (its target's time counts).
    std::filesystem::create_symlink(scratch / "Alpha.bmp", scratch / "link.bmp");
    ::utimensat(AT_FDCWD, (scratch / "link.bmp").c_str(), std::array<timespec, 2>{{{7, 0}, {7, 0}}}.data(),
                AT_SYMLINK_NOFOLLOW);
    for (int mode : {kSortNone, kSortByName, kSortByDate}) {
        SCOPED_TRACE("sort mode " + std::to_string(mode));
        mosaic->SetSortMode(mode);
        mosaic->Clear();
        mosaic->LoadFiles(Spec("*.*"), 0, 1, 1);
        ASSERT_GT(mosaic->GetCount(), 50);
        for (int p = 0; p < mosaic->GetCount(); ++p) {
            const SlideFile* item = mosaic->GetItem(p);
            ASSERT_NE(item, nullptr);
            const std::string path(item->fullPath().View());
            const SlideFile alone(path.c_str(), "caption", 1, static_cast<std::int16_t>(mode));
            EXPECT_EQ(item->timeStamp(), alone.timeStamp()) << path;
            EXPECT_NE(item->timeStamp(), 0u) << path;
        }
    }
}

TEST_F(MosaicScanOrderTest, UnsortedDisplayFollowsTheScanListAndPointsAtItsOwnItems)
{
    // Equal items (same name and time) lie side by side in the master list; every display
    // position must still show its own item, in the scan's order. Also when the master list
    // holds items of an earlier sort mode, whose order differs from the mosaic's.
    const auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        ASSERT_EQ(mosaic->Contents().displayList->Count(), mosaic->Contents().masterList->Count());
        ASSERT_EQ(mosaic->Contents().scanList->Count(), mosaic->Contents().masterList->Count());
        for (int p = 0; p < mosaic->GetCount(); ++p) {
            EXPECT_EQ(mosaic->Contents().displayList->At(p), mosaic->Contents().scanList->At(p)) << p;
            const auto* index = dynamic_cast<const MInts*>(mosaic->Contents().indexList->At(p));
            ASSERT_NE(index, nullptr);
            EXPECT_EQ(mosaic->Contents().masterList->At(index->value), mosaic->Contents().displayList->At(p)) << p;
        }
    };
    mosaic->SetSortMode(kSortNone);
    mosaic->LoadFiles(Spec("*.*"), 0, 1, 1);
    mosaic->LoadFiles(scratch / "more/*.*", 2, 1, 1);
    check("one sort mode");
    ASSERT_GT(mosaic->GetCount(), 60);

    mosaic->Clear();
    mosaic->SetSortMode(kSortByDate);
    mosaic->LoadFiles(scratch / "more/*.*", 0, 1, 1);
    mosaic->SetSortMode(kSortNone);
    mosaic->LoadFiles(Spec("*.*"), 0, 1, 1);
    // Items whose own search fails in the mixed list are not shown; those shown are right.
    ASSERT_GT(mosaic->Contents().displayList->Count(), 0);
    ASSERT_EQ(mosaic->Contents().indexList->Count(), mosaic->Contents().displayList->Count());
    for (int p = 0; p < mosaic->Contents().displayList->Count(); ++p) {
        const auto* index = dynamic_cast<const MInts*>(mosaic->Contents().indexList->At(p));
        ASSERT_NE(index, nullptr);
        EXPECT_EQ(mosaic->Contents().masterList->At(index->value), mosaic->Contents().displayList->At(p)) << p;
    }
}
