/*
 * Checks opening, reading, seeking, writing and closing through FileHandle on real files in a
 * scratch directory. OpenFile fills an OFSTRUCT and gives a handle that the other calls work on. A
 * created file's content stays apart from its target until the handle is closed, by _lclose, at
 * the end of its scope or when it is assigned over; DiscardFile drops it instead. Several tests
 * compare the whole set of names left in the directory, which would show a forgotten temporary
 * file.
 */
#include "platform/kernel/file_handle.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/scratch_dir.h"

namespace {

// Reads at most 100 bytes in one call from the current position, so a caller that has just written
// must seek back first. A failed read gives an empty string, the same as the end of the file.
std::string ReadAll(const FileHandle& file)
{
    std::string text(100, '\0');
    const UINT n = _lread(file, text.data(), 100);
    text.resize(n == static_cast<UINT>(HFILE_ERROR) ? 0 : n);
    return text;
}

} // namespace

TEST(FileHandle, OpensOrdinaryFilesOnly)
{
    ScratchDir dir;
    dir.Write("a.bmp", "abc");
    std::filesystem::create_directory(dir / "sub");
    ::mkfifo((dir / "pipe").c_str(), 0644); // would block a plain open for reading
    OFSTRUCT info;
    FileHandle file = OpenFile(dir / "a.bmp", info, OF_READ | OF_PROMPT | OF_CANCEL);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(info.szPathName, dir / "a.bmp");
    EXPECT_EQ(ReadAll(file), "abc");

    EXPECT_FALSE(OpenFile(dir / "missing", info, 0x2800).IsOpen());
    EXPECT_EQ(info.nErrCode, ENOENT);
    // A plain open for reading succeeds on a directory, so refusing one takes a check of what kind
    // of file it is.
    for (const char* name : {"sub", "pipe", ""})
        EXPECT_FALSE(OpenFile(dir / name, info, 0x2800).IsOpen()) << name;
    EXPECT_FALSE(OpenFile(dir / "sub", info, 0x3800).IsOpen());
    EXPECT_FALSE(OpenFile(dir / "no dir/new.bmp", info, 0x3800).IsOpen());
}

TEST(FileHandle, SeeksFromStartCurrentAndEnd)
{
    ScratchDir dir;
    dir.Write("ten", "0123456789");
    FileHandle file = _lopen(dir / "ten", OF_READ);
    ASSERT_TRUE(file.IsOpen());
    struct Case {
        LONG offset;
        int origin;
        LONG result;
    };
    // The cases share one handle, so their order matters: 4, then 4 + 3 = 7, 7 - 2 = 5, 10 - 1 =
    // 9, and 10. From there -20 would land at -10 and is refused, as are a negative start and the
    // unknown origin 7.
    constexpr Case kCases[] = {
        {4, SEEK_FROM_START, 4},
        {3, SEEK_FROM_CURRENT, 7},
        {-2, SEEK_FROM_CURRENT, 5},
        {-1, SEEK_FROM_END, 9},
        {0, SEEK_FROM_END, 10},
        {-20, SEEK_FROM_CURRENT, HFILE_ERROR},
        {-1, SEEK_FROM_START, HFILE_ERROR},
        {1, 7, HFILE_ERROR},
        {2, SEEK_FROM_START, 2},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(_llseek(file, c.offset, c.origin), c.result) << c.offset << " from " << c.origin;
    char byte = 0;
    EXPECT_EQ(_lread(file, &byte, 1), 1u);
    EXPECT_EQ(byte, '2'); // failed seeks left the position alone
    _llseek(file, 0, SEEK_FROM_END);
    EXPECT_EQ(_lread(file, &byte, 1), 0u);
}

TEST(FileHandle, ACreatedFileTakesThePlaceOfTheOldOneOnlyWhenClosed)
{
    ScratchDir dir;
    dir.Write("pic.bmp", "old content");
    ::chmod((dir / "pic.bmp").c_str(), 0640);
    OFSTRUCT info;
    FileHandle file = OpenFile(dir / "pic.bmp", info, 0x3800);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(_lwrite(file, "new", 3), 3u);
    EXPECT_EQ(dir.Read("pic.bmp"), "old content"); // a crash now would keep the old file
    EXPECT_EQ(_llseek(file, 0, SEEK_FROM_START), 0);
    EXPECT_EQ(ReadAll(file), "new"); // created files can be read back
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(dir.Read("pic.bmp"), "new");
    // The new content takes over the 0640 of the file it replaces, not the mode a new file would
    // get.
    EXPECT_EQ(std::filesystem::status(dir / "pic.bmp").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    EXPECT_EQ(dir.Names(), std::set<std::string>{"pic.bmp"});
}

TEST(FileHandle, DiscardingACreatedFileLeavesWhatWasThere)
{
    ScratchDir dir;
    dir.Write("old.bmp", "old content");
    OFSTRUCT info;
    FileHandle file = OpenFile(dir / "old.bmp", info, 0x3800);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_TRUE(DiscardFile(file));
    EXPECT_EQ(dir.Read("old.bmp"), "old content");

    FileHandle fresh = OpenFile(dir / "new.bmp", info, 0x3800);
    ASSERT_TRUE(fresh.IsOpen());
    _lwrite(fresh, "x", 1);
    EXPECT_TRUE(DiscardFile(fresh));
    EXPECT_EQ(dir.Names(), std::set<std::string>{"old.bmp"});
}

TEST(FileHandle, WritingThroughALinkChangesTheFileAndKeepsTheLink)
{
    ScratchDir dir;
    dir.Write("real.bmp", "old");
    std::filesystem::create_symlink(dir / "real.bmp", dir / "link.bmp");
    OFSTRUCT info;
    {
        FileHandle file = OpenFile(dir / "link.bmp", info, 0x3800);
        ASSERT_TRUE(file.IsOpen());
        _lwrite(file, "new", 3);
    } // the handle closes itself
    // Putting the new file at link.bmp itself would turn the link into an ordinary file and leave
    // real.bmp with its old content.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.bmp"));
    EXPECT_EQ(dir.Read("real.bmp"), "new");
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"link.bmp", "real.bmp"}));
}

TEST(FileHandle, MovingAHandleMovesTheFile)
{
    ScratchDir dir;
    OFSTRUCT info;
    FileHandle first = OpenFile(dir / "a.bmp", info, 0x3800);
    _lwrite(first, "abc", 3);
    FileHandle second = std::move(first);
    // Only one handle may answer for the pending file, or both would try to put it in place.
    EXPECT_FALSE(first.IsOpen()); // NOLINT(bugprone-use-after-move): the moved-from handle is under test
    EXPECT_TRUE(second.IsOpen());
    second = FileHandle(); // closes, so the file is in place
    EXPECT_EQ(dir.Read("a.bmp"), "abc");
}
