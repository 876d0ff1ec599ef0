// New files whose flush is left for later, and the flush of a group of them.
#include "platform/kernel/disk_flush.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

#include "platform/kernel/process_umask.h"
#include "platform/kernel/replacement_file.h"
#include "tests/support/scratch_dir.h"

namespace {

mode_t ModeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

} // namespace

// A new file is left for the caller to flush; one that replaces a file is flushed before
// it does, so that a crash never leaves the old file replaced by an incomplete one. Both get
// the permissions a durable write gives.
TEST(DiskFlush, OnlyANewFileIsLeftUnflushed)
{
    ScratchDir dir;
    const std::string existing = dir / "old.bmp";
    {
        ReplacementFile first(existing);
        ASSERT_TRUE(first.WriteAll("first") && first.Commit());
    }
    ASSERT_EQ(::chmod(existing.c_str(), 0640), 0);
    struct Case {
        std::string target;
        bool leftUnflushed;
        mode_t mode;
    };
    const Case kCases[] = {{dir / "new.bmp", true, static_cast<mode_t>(0666 & ~CurrentUmask())},
                           {existing, false, 0640}};
    for (const Case& c : kCases) {
        ReplacementFile file(c.target, ReplacementFile::Durability::kDurableReplacing);
        ASSERT_TRUE(file.WriteAll("content")) << c.target;
        ASSERT_TRUE(file.Commit()) << c.target;
        EXPECT_EQ(file.LeftUnflushed(), c.leftUnflushed) << c.target;
        EXPECT_EQ(ModeOf(c.target), c.mode) << c.target;
    }
    // A durable write flushes every file itself.
    ReplacementFile durable(dir / "durable.bmp");
    ASSERT_TRUE(durable.WriteAll("x") && durable.Commit());
    EXPECT_FALSE(durable.LeftUnflushed());
}

TEST(DiskFlush, FlushesFilesAndTheirDirectoriesAndTellsAMissingOne)
{
    ScratchDir dir;
    std::filesystem::create_directories(dir / "sub");
    std::vector<std::string> files = {dir / "a.gif", dir / "sub/b.gif"};
    for (const auto& path : files) {
        ReplacementFile file(path, ReplacementFile::Durability::kDurableReplacing);
        ASSERT_TRUE(file.WriteAll("gif") && file.Commit());
    }
    EXPECT_TRUE(FlushFilesAndDirectories(files));
    files.push_back(dir / "gone.gif");
    EXPECT_FALSE(FlushFilesAndDirectories(files));
    EXPECT_TRUE(FlushFilesAndDirectories({}));
}
