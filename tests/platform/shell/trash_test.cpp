// The trash: where a file goes, what its .trashinfo says, unique names, the checks of a
// mount's shared .Trash, links trashed as links, and failures that leave the file in place.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <cctype>
#include <fstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shell/trash.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// XDG_DATA_HOME inside the scratch directory, given back when the test ends.
class TrashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            saved_ = old;
        ::setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
    }
    void TearDown() override
    {
        if (saved_)
            ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }

    std::string Trash() const { return scratch / "data/Trash"; }
    static std::string Uid() { return std::to_string(::geteuid()); }

    ScratchDir scratch;

private:
    std::optional<std::string> saved_;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The Path value of a .trashinfo file, checking its layout on the way.
std::string InfoPath(const std::string& infoFile)
{
    const std::string info = ReadFile(infoFile);
    const std::string head = "[Trash Info]\nPath=";
    const auto dateAt = info.find("\nDeletionDate=");
    if (!info.starts_with(head) || dateAt == std::string::npos) {
        ADD_FAILURE() << "not a .trashinfo file: " << info;
        return {};
    }
    // DeletionDate=YYYY-MM-DDThh:mm:ss and the closing line feed.
    const std::string date = info.substr(dateAt + 14);
    const std::string shape = "dddd-dd-ddTdd:dd:dd\n";
    bool dateOk = date.size() == shape.size();
    for (std::size_t i = 0; dateOk && i < shape.size(); ++i)
        dateOk = shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(date[i])) != 0 : date[i] == shape[i];
    EXPECT_TRUE(dateOk) << date;
    return info.substr(head.size(), dateAt - head.size());
}

} // namespace

TEST_F(TrashTest, HomeTrashTakesTheFileWithItsInfoAndGivesTwinsUniqueNames)
{
    fs::create_directories(scratch / "a");
    fs::create_directories(scratch / "b");
    const std::string first = scratch.Write("a/photo.jpg", "first bytes");
    const std::string second = scratch.Write("b/photo.jpg", "second bytes");

    EXPECT_EQ(MoveToTrash(first), "photo.jpg");
    EXPECT_EQ(MoveToTrash(second), "photo.2.jpg");
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
    EXPECT_EQ(ReadFile(Trash() + "/files/photo.jpg"), "first bytes");
    EXPECT_EQ(ReadFile(Trash() + "/files/photo.2.jpg"), "second bytes");
    // The home trash records absolute paths; the info files are the user's alone.
    EXPECT_EQ(InfoPath(Trash() + "/info/photo.jpg.trashinfo"), fs::canonical(scratch / "a").string() + "/photo.jpg");
    EXPECT_EQ(InfoPath(Trash() + "/info/photo.2.jpg.trashinfo"), fs::canonical(scratch / "b").string() + "/photo.jpg");
    struct stat st {};
    ASSERT_EQ(::stat((Trash() + "/info/photo.jpg.trashinfo").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Restoring as a file manager does: the file back at its recorded path, bytes unchanged.
    fs::rename(Trash() + "/files/photo.2.jpg", InfoPath(Trash() + "/info/photo.2.jpg.trashinfo"));
    EXPECT_EQ(ReadFile(second), "second bytes");
}

TEST_F(TrashTest, RecordedPathIsPercentEncoded)
{
    const std::string file = scratch.Write("a b%c\xc3\xa4.png", "x");
    ASSERT_EQ(MoveToTrash(file), "a b%c\xc3\xa4.png");
    const std::string recorded = InfoPath(Trash() + "/info/a b%c\xc3\xa4.png.trashinfo");
    EXPECT_TRUE(recorded.ends_with("/a%20b%25c%C3%A4.png")) << recorded;
}

TEST_F(TrashTest, SymbolicLinkIsTrashedAsTheLink)
{
    ScratchDir elsewhere;
    const std::string target = elsewhere.Write("target.bmp", "the target");
    const std::string link = scratch / "link.bmp";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);

    EXPECT_EQ(MoveToTrash(link), "link.bmp");
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_TRUE(fs::is_symlink(Trash() + "/files/link.bmp"));
    EXPECT_EQ(ReadFile(target), "the target") << "the file the link pointed to stays where it is";
}

TEST_F(TrashTest, MissingFileAndUsableTrashMissingLeaveEverythingInPlace)
{
    EXPECT_EQ(MoveToTrash(scratch / "nothing.bmp"), "");
    // A home trash that cannot be made (a file in its place): the picture stays.
    fs::create_directories(scratch / "data");
    scratch.Write("data/Trash", "not a directory");
    const std::string file = scratch.Write("keep.bmp", "keep");
    EXPECT_EQ(MoveToTrash(file), "");
    EXPECT_EQ(ReadFile(file), "keep");
}

// A directory of the scratch plays the top directory of another mount: its shared .Trash is
// used only when it is a real directory with the sticky bit.
TEST_F(TrashTest, TopDirectoryTrashFollowsTheChecksOfTheSharedTrash)
{
    struct Case {
        const char* what;
        void (*prepare)(const std::string& top);
        const char* expectedTrash; // below top; $uid stands for the user's id
    };
    const Case cases[] = {
        {"no .Trash", [](const std::string&) {}, ".Trash-$uid"},
        {"sticky .Trash",
         [](const std::string& top) {
             fs::create_directory(top + "/.Trash");
             ::chmod((top + "/.Trash").c_str(), 01777);
         },
         ".Trash/$uid"},
        {".Trash without the sticky bit",
         [](const std::string& top) {
             fs::create_directory(top + "/.Trash");
             ::chmod((top + "/.Trash").c_str(), 0777);
         },
         ".Trash-$uid"},
        {".Trash a link to a sticky directory",
         [](const std::string& top) {
             fs::create_directory(top + "/elsewhere");
             ::chmod((top + "/elsewhere").c_str(), 01777);
             fs::create_directory_symlink(top + "/elsewhere", top + "/.Trash");
         },
         ".Trash-$uid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir top;
        c.prepare(top.path());
        fs::create_directories(top / "photos/2026");
        const std::string file = top.Write("photos/2026/beach.png", "beach");

        ASSERT_EQ(MoveToTrashOnTop(file, top.path()), "beach.png");
        std::string trash = c.expectedTrash;
        trash.replace(trash.find("$uid"), 4, Uid());
        EXPECT_EQ(ReadFile(top / trash + "/files/beach.png"), "beach");
        // A mount's trash records the path from its top directory.
        EXPECT_EQ(InfoPath(top / trash + "/info/beach.png.trashinfo"), "photos/2026/beach.png");
        EXPECT_FALSE(fs::exists(file));
        EXPECT_FALSE(fs::exists(Trash())) << "nothing went to the home trash";
        if (fs::exists(top / "elsewhere")) {
            EXPECT_TRUE(fs::is_empty(top / "elsewhere")) << "nothing went through the link";
        }
    }
}

TEST_F(TrashTest, TopDirectoryWithoutAnyUsableTrashLeavesTheFile)
{
    ScratchDir top;
    top.Write(".Trash-" + Uid(), "a file where the trash would go");
    const std::string file = top.Write("picture.gif", "stays");
    EXPECT_EQ(MoveToTrashOnTop(file, top.path()), "");
    EXPECT_EQ(ReadFile(file), "stays");
    // A file outside the given top directory is not trashed there.
    const std::string outside = scratch.Write("outside.gif", "outside");
    ScratchDir otherTop;
    EXPECT_EQ(MoveToTrashOnTop(outside, otherTop.path()), "");
    EXPECT_EQ(ReadFile(outside), "outside");
}

// A real second mount where the test may make one (a tmpfs, as root): MoveToTrash itself
// finds the mount's top directory and never uses the home trash for it.
TEST_F(TrashTest, FileOnAnotherMountGoesToThatMountsTrash)
{
    ScratchDir mountPoint;
    if (::mount("tmpfs", mountPoint.path().c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root); the top-directory test covers the rules";
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount(path.c_str()); }
    } unmount{mountPoint.path()};
    fs::create_directories(mountPoint / "pics");
    const std::string file = mountPoint.Write("pics/mounted.tif", "mounted");

    EXPECT_EQ(MoveToTrash(file), "mounted.tif");
    const std::string trash = mountPoint / (".Trash-" + Uid());
    EXPECT_EQ(ReadFile(trash + "/files/mounted.tif"), "mounted");
    EXPECT_EQ(InfoPath(trash + "/info/mounted.tif.trashinfo"), "pics/mounted.tif");
    EXPECT_FALSE(fs::exists(Trash()));
    fs::remove_all(trash);
}
