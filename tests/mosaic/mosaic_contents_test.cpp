// The items of a mosaic: adding by file pattern, duplicates, the display orders,
// removing items and deleting their files only with the permission.
#include "tests/mosaic/mosaic_fixture.h"

#include <optional>
#include <sys/stat.h>
#include <utime.h>

#include "mosaic/thumbnail_picture.h"
#include "platform/kernel/dir_search.h"
#include "platform/kernel/paths.h"
#include "platform/shell/trash.h"
#include "platform/user/dialogs/message_box.h"

using namespace testing_mosaic;

namespace {

// Sets the access and the modification time alike, in whole seconds. A failing ASSERT here leaves
// just this helper, so the calling test records the failure but runs on.
void SetTimeStamp(const std::string& path, std::time_t when)
{
    const utimbuf times{when, when};
    ASSERT_EQ(::utime(path.c_str(), &times), 0) << path;
}

// Asks the mosaic by display position, so the result shows the order on screen and not the order
// in which the files were loaded.
std::vector<std::string> DisplayedNames(const MosaicWnd& mosaic)
{
    std::vector<std::string> names;
    for (int i = 0; i < mosaic.GetCount(); ++i)
        names.emplace_back(FileNameOf(mosaic.GetPath(i)));
    return names;
}

} // namespace

// The two names differ in the case of their extension alone, so this test needs a file system that
// tells upper from lower case; elsewhere the second write would replace the first picture.
TEST_F(MosaicTest, SameNameAndTimeInOneDirectoryAreTwoFilesButTheSameFileIsAddedOnce)
{
    WriteBmp(scratch / "photo.bmp", 20, 20);
    WriteBmp(scratch / "photo.BMP", 20, 20);
    // Equal stamps leave the path as what tells the two entries apart.
    SetTimeStamp(scratch / "photo.bmp", 1'000'000'000);
    SetTimeStamp(scratch / "photo.BMP", 1'000'000'000);
    Place(600, 300);
    mosaic->LoadFiles(Spec("photo.*"), 0, 1, 1);
    EXPECT_EQ(mosaic->GetCount(), 2);
    // Loading the same files again adds nothing; the lists stay in step.
    mosaic->LoadFiles(Spec("photo.*"), mosaic->GetCount(), 1, 1);
    EXPECT_EQ(mosaic->GetCount(), 2);
    // The display list and the index list run in parallel, one element for each shown item, so a
    // rejected duplicate must not lengthen either of them.
    EXPECT_EQ(mosaic->Contents().displayList->Count(), 2);
    EXPECT_EQ(mosaic->Contents().indexList->Count(), 2);
    EXPECT_NE(std::string(mosaic->GetPath(0)), std::string(mosaic->GetPath(1)));
    // After a removal the file can come back.
    mosaic->RemoveEntry(0);
    // The pattern matches both files, but one is still held: 1 entry left plus 1 added makes 2
    // again.
    mosaic->LoadFiles(Spec("photo.*"), mosaic->GetCount(), 1, 1);
    EXPECT_EQ(mosaic->GetCount(), 2);
}

TEST_F(MosaicTest, SortOrders)
{
    struct File {
        const char* name;
        std::time_t stamp;
    };
    // The stamps are chosen so that name order and date order differ, with a.bmp and c.bmp sharing
    // one stamp to show how a tie is settled.
    const File files[] = {{"b.bmp", 300}, {"B.bmp", 100}, {"a.bmp", 200}, {"c.bmp", 200}};
    for (const File& f : files) {
        WriteBmp(scratch / f.name, 10, 10);
        SetTimeStamp(scratch / f.name, 1'000'000'000 + f.stamp);
    }
    Place(600, 300);
    mosaic->SetSortMode(kSortByName);
    mosaic->ShowFiles(Spec(), true);
    // Names compare by character code, so the capital B comes before the small a, and B.bmp and
    // b.bmp end up apart.
    EXPECT_EQ(DisplayedNames(*mosaic), (std::vector<std::string>{"B.bmp", "a.bmp", "b.bmp", "c.bmp"}));
    mosaic->SetSortMode(kSortByDate);
    mosaic->ShowFiles(Spec(), true);
    // The newest comes first: 300, then the two at 200, then 100. The tie at 200 comes out in name
    // order, a before c.
    EXPECT_EQ(DisplayedNames(*mosaic), (std::vector<std::string>{"b.bmp", "a.bmp", "c.bmp", "B.bmp"}));

    // Unsorted: the order of the directory search, and files added later go where asked.
    std::vector<std::string> searchOrder;
    find_t found;
    // The search returns 0 as long as it has found a file. Its order is up to the file system, so
    // the expectation is collected here and not written out.
    for (unsigned end = _dos_findfirst(Spec(), 0, &found); end == 0; end = _dos_findnext(&found))
        searchOrder.push_back(found.name);
    mosaic->SetSortMode(kSortNone);
    mosaic->ShowFiles(Spec(), true);
    EXPECT_EQ(DisplayedNames(*mosaic), searchOrder);
    WriteBmp(scratch / "new.gif.bmp", 10, 10);
    // The second argument is the display position for the new files. The pattern matches just the
    // new picture, which therefore lands between the former items 0 and 1, as the insertion at
    // begin() + 1 expects.
    mosaic->LoadFiles(Spec("new.*"), 1, 1, 1);
    searchOrder.insert(searchOrder.begin() + 1, "new.gif.bmp");
    EXPECT_EQ(DisplayedNames(*mosaic), searchOrder);
}

TEST_F(MosaicTest, LoadingAfreshReplacesAndOtherwiseAppends)
{
    WritePictures(3, 20, 15, "one");
    WritePictures(2, 20, 15, "two");
    Place(600, 300);
    mosaic->ShowFiles(Spec("one*.bmp"), true);
    EXPECT_EQ(mosaic->GetCount(), 3);
    mosaic->ShowFiles(Spec("two*.bmp"), false);
    EXPECT_EQ(mosaic->GetCount(), 5);
    // The "two" pictures are already among the five items. Clearing comes before the duplicate
    // check, so they are added again and the count is 2, not 0.
    mosaic->ShowFiles(Spec("two*.bmp"), true);
    EXPECT_EQ(mosaic->GetCount(), 2);
    mosaic->ShowFiles(Spec("none*.bmp"), false);
    EXPECT_EQ(mosaic->GetCount(), 2) << "a pattern that matches nothing adds nothing";
    mosaic->ShowFiles(Spec("none*.bmp"), true);
    EXPECT_EQ(mosaic->GetCount(), 0) << "loading afresh clears first";
}

// Starts each test with four pictures, pic000 to pic003, shown and loaded. The loader has to run
// before the check in SetUp, since it is what leaves the cache files that the tests later expect
// to stay or go.
class MosaicRemovalTest : public MosaicTest {
protected:
    void SetUp() override
    {
        MosaicTest::SetUp();
        WritePictures(4);
        Place(600, 300);
        mosaic->ShowFiles(Spec(), true);
        RunLoader();
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(std::filesystem::exists(CacheOf(i))) << i;
    }

    // The number belongs to the file and not to a display position: once an item is removed,
    // PictureOf(2) still names pic002.bmp although that picture has moved up to position 1.
    std::string PictureOf(int i) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "pic%03d.bmp", i);
        return scratch / name;
    }
    std::string CacheOf(int i) const { return CachePathFor(cacheRoot, PictureOf(i)); }

    // Records the pictures the loader has to decode from now on.
    void CountingDecodes()
    {
        // The real maker runs first because it fills fromCache; zero there means the thumbnail was
        // decoded from the picture. Thumbnails read from the cache are not recorded.
        mosaic->SetThumbnailMaker([this](const ThumbnailRequest& request, std::int16_t* fromCache) {
            auto thumbnail = MakeThumbnail(request, fromCache);
            if (!*fromCache)
                decodes_.push_back(request.path);
            return thumbnail;
        });
    }

    std::vector<std::string> decodes_;
};

// Walks one mosaic through three removals at position 1: pic001 without the permission, pic002
// with it, and pic003 after it was used up. That leaves pic000 alone, so index 5 is out of range.
TEST_F(MosaicRemovalTest, RemoveItemDeletesPictureAndCacheFileOnlyWithThePermission)
{
    EXPECT_EQ(mosaic->RemoveItem(1), 1);
    EXPECT_EQ(mosaic->GetCount(), 3);
    EXPECT_TRUE(std::filesystem::exists(PictureOf(1)));
    EXPECT_TRUE(std::filesystem::exists(CacheOf(1)));

    mosaic->SetDeleteFiles(1);
    EXPECT_EQ(mosaic->RemoveItem(1), 1); // pic002 now sits at 1
    EXPECT_FALSE(std::filesystem::exists(PictureOf(2)));
    EXPECT_FALSE(std::filesystem::exists(CacheOf(2)));
    EXPECT_EQ(mosaic->Contents().deleteFiles, 0) << "the permission is consumed";
    EXPECT_EQ(mosaic->RemoveItem(1), 1);
    EXPECT_TRUE(std::filesystem::exists(PictureOf(3)));

    EXPECT_EQ(mosaic->RemoveItem(5), 0) << "outside the items";
    EXPECT_EQ(mosaic->RemoveItem(-1), 0);
    EXPECT_EQ(mosaic->GetCount(), 1);
    EXPECT_EQ(mosaic->GetCurrent(), 0);
}

TEST_F(MosaicRemovalTest, CacheFileGoesAlsoWhenTheThumbnailIsNotLoaded)
{
    // Showing the files afresh makes new items, and without RunLoader they have no thumbnail. The
    // cache file must then be found without the help of a loaded one.
    mosaic->ShowFiles(Spec(), true); // thumbnails not loaded again
    ASSERT_EQ(mosaic->GetItem(0)->thumbnail(), nullptr);
    // Nothing is marked, so the command takes the current item, which is pic000.
    EXPECT_EQ(mosaic->DeleteSelection(true), 1);
    EXPECT_FALSE(std::filesystem::exists(PictureOf(0)));
    EXPECT_FALSE(std::filesystem::exists(CacheOf(0)));
}

TEST_F(MosaicRemovalTest, DeletePermissionEndsWithEveryDeleteCommand)
{
    // A Yes on an empty mosaic removes nothing and leaves no permission behind.
    mosaic->Clear();
    EXPECT_EQ(mosaic->DeleteSelection(true), 0);
    EXPECT_EQ(mosaic->Contents().deleteFiles, 0);
    mosaic->ShowFiles(Spec(), true);
    // A loader removal and a drag's removal afterwards delete nothing.
    EXPECT_EQ(mosaic->RemoveItem(0), 1);
    EXPECT_EQ(mosaic->RemoveEntry(0), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(std::filesystem::exists(PictureOf(i))) << i;
    // A No removes the entry only.
    EXPECT_EQ(mosaic->DeleteSelection(false), 1);
    EXPECT_TRUE(std::filesystem::exists(PictureOf(2)));
    // Even an entry removed directly with the permission set does not keep it for later.
    mosaic->SetDeleteFiles(1);
    // The permission is dropped even though no item was removed; otherwise the next unrelated
    // removal would delete a file.
    mosaic->RemoveMarked(); // nothing marked
    EXPECT_EQ(mosaic->Contents().deleteFiles, 0);
}

TEST_F(MosaicRemovalTest, DeleteMarkedRemovesEveryMarkedItemAndItsFiles)
{
    mosaic->MarkItem(0);
    mosaic->MarkItem(2);
    mosaic->MarkItem(3);
    ASSERT_EQ(mosaic->GetMarkedCount(), 3);
    // The result tells that the command removed something; it is 1 for three items, not their
    // number.
    EXPECT_EQ(mosaic->DeleteSelection(true), 1);
    EXPECT_EQ(mosaic->GetCount(), 1);
    EXPECT_EQ(mosaic->GetMarkedCount(), 0);
    EXPECT_EQ(DisplayedNames(*mosaic), std::vector<std::string>{"pic001.bmp"});
    EXPECT_TRUE(std::filesystem::exists(PictureOf(1)));
    for (int i : {0, 2, 3}) {
        EXPECT_FALSE(std::filesystem::exists(PictureOf(i))) << i;
        EXPECT_FALSE(std::filesystem::exists(CacheOf(i))) << i;
    }
    EXPECT_EQ(mosaic->GetCurrent(), 0) << "the current item falls back to the last one";
}

// One marked item is the selection, also when another item is current.
TEST_F(MosaicRemovalTest, DeleteTakesTheOneMarkedItemNotTheCurrentOne)
{
    ASSERT_EQ(mosaic->GetCurrent(), 0);
    mosaic->MarkItem(2);
    ASSERT_EQ(mosaic->GetMarkedCount(), 1);
    // Item 0 is current and unmarked, item 2 is marked: the mark wins, so pic002 goes and pic000
    // stays.
    EXPECT_EQ(mosaic->DeleteSelection(false), 1);
    EXPECT_EQ(DisplayedNames(*mosaic), (std::vector<std::string>{"pic000.bmp", "pic001.bmp", "pic003.bmp"}));
    EXPECT_EQ(mosaic->GetMarkedCount(), 0);
    EXPECT_TRUE(std::filesystem::exists(PictureOf(2))) << "without the permission the file stays";
}

TEST_F(MosaicRemovalTest, DeletedPictureGoesToTheTrash)
{
    const std::string picture = PictureOf(0);
    ASSERT_EQ(mosaic->GetCurrent(), 0);
    EXPECT_EQ(mosaic->DeleteSelection(true), 1);
    EXPECT_FALSE(std::filesystem::exists(picture));
    EXPECT_FALSE(std::filesystem::exists(CacheOf(0)));
    // A trash keeps the file under files/ and a record of the same name plus .trashinfo under
    // info/. Both halves are taken out again below.
    const std::string trashed = HomeTrashDirectory() + "/files/pic000.bmp";
    ASSERT_TRUE(std::filesystem::exists(trashed));
    std::filesystem::rename(trashed, picture); // the trash gives it back
    std::filesystem::remove(HomeTrashDirectory() + "/info/pic000.bmp.trashinfo");
}

// A trash that cannot be made asks once per command whether to delete for good.
TEST_F(MosaicRemovalTest, WithoutATrashTheQuestionDecidesOncePerCommand)
{
    ScratchDir home;
    // A plain file under the name Trash keeps the directory from being made, so moving a picture
    // there must fail.
    home.Write("Trash", "a file where the trash would be");
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string previous = old != nullptr ? old : "";
    ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    // No has to come first: it leaves all four items and their files in place for the Yes round,
    // which removes items 0 and 2 and leaves two.
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        std::vector<MessageBoxRequest> asked;
        // The handler and its list live for one round, so the count of questions starts at zero
        // for each answer.
        const ScopedMessageBoxHandler handler([&](const MessageBoxRequest& box) {
            asked.push_back(box);
            return answer;
        });
        mosaic->MarkItem(0);
        mosaic->MarkItem(2);
        const int before = mosaic->GetCount();
        EXPECT_EQ(mosaic->DeleteSelection(true), answer == IDYES ? 1 : 0);
        // This check has to stop the test, since the lines below read asked[0].
        ASSERT_EQ(asked.size(), 1u) << "one question for both pictures";
        EXPECT_EQ(asked[0].text, "Can't move to the trash. Delete permanently?");
        EXPECT_EQ(asked[0].caption, "Vellumi");
        EXPECT_EQ(asked[0].flags & MB_DEFMASK, MB_DEFBUTTON2) << "No is the default";
        if (answer == IDNO) {
            EXPECT_EQ(mosaic->GetCount(), before) << "the entries stay with their files";
            EXPECT_TRUE(std::filesystem::exists(PictureOf(0)));
            EXPECT_TRUE(std::filesystem::exists(PictureOf(2)));
            EXPECT_TRUE(std::filesystem::exists(CacheOf(0))) << "the cache file stays with its picture";
            // The refused command left its items in the list, so their marks are cleared to let
            // the next round start without any.
            mosaic->ClearMarks();
        } else {
            EXPECT_EQ(mosaic->GetCount(), before - 2);
            EXPECT_FALSE(std::filesystem::exists(PictureOf(0)));
            EXPECT_FALSE(std::filesystem::exists(PictureOf(2)));
        }
    }
    ::setenv("XDG_DATA_HOME", previous.c_str(), 1);
}

TEST_F(MosaicRemovalTest, RefreshMakesTheCurrentThumbnailAgain)
{
    CountingDecodes();
    mosaic->SetCurrent(2);
    const auto before = std::filesystem::last_write_time(CacheOf(2));
    mosaic->RecreateCurrentThumbnail();
    EXPECT_EQ(mosaic->GetItem(2)->thumbnail(), nullptr);
    RunLoader();
    // Exactly one decode shows two things: the old cache file was not reused for item 2, and the
    // other thumbnails were not made again.
    EXPECT_EQ(decodes_, std::vector<std::string>{PictureOf(2)});
    EXPECT_NE(mosaic->GetItem(2)->thumbnail(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(CacheOf(2)));
    // Not a strict comparison, because two writes close together can carry the same file time.
    EXPECT_GE(std::filesystem::last_write_time(CacheOf(2)), before);
    // Without a thumbnail nothing happens.
    mosaic->GetItem(1)->SetThumbnail(nullptr);
    mosaic->SetCurrent(1);
    mosaic->RecreateCurrentThumbnail();
    // Had the command gone ahead for an item without a thumbnail, its cache file would have been
    // dropped for a new one.
    EXPECT_TRUE(std::filesystem::exists(CacheOf(1)));
}

TEST(MosaicDefaultCacheRoot, IsTempInTheWindowsDirectoryWhichConstructionLeavesAsItWas)
{
    ScratchDir windows;
    const char* old = std::getenv("VELLUMI_WINDIR");
    // The optional keeps a variable that was unset apart from one that was set but empty, so that
    // the end of the test can restore either state.
    const std::optional<std::string> previous = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("VELLUMI_WINDIR", windows.path().c_str(), 1);
    {
        const MosaicWnd mosaic;
        ASSERT_NE(mosaic.Loader().cacheRoot, nullptr);
        // The path is worked out from the variable when the mosaic is constructed; the directory
        // itself must not be created, which the last check confirms once the mosaic is gone.
        EXPECT_EQ(mosaic.Loader().cacheRoot->View(), windows / "TEMP");
    }
    if (previous)
        ::setenv("VELLUMI_WINDIR", previous->c_str(), 1);
    else
        ::unsetenv("VELLUMI_WINDIR");
    // The samples' directory shows no directory of ours.
    EXPECT_TRUE(std::filesystem::is_empty(windows.path()));
}
