/*
 * Checks file status queries and the calls that change the working directory, make directories and
 * remove files. Time stamps are set on a real file and read back as 32-bit values. The working
 * directory belongs to the whole process, so its test saves the old one and returns to it.
 */
#include "platform/kernel/file_status.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/kernel/working_dir.h"
#include "tests/support/scratch_dir.h"

namespace {

bool SetModified(const std::string& path, long long seconds)
{
    // The first entry is the access time and the second the modification time.
    timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

} // namespace

TEST(FileStatus, TheTimeStampIsA32BitUnsignedSecondCount)
{
    ScratchDir dir;
    const std::string file = dir.Write("p.bmp", "12345");
    struct Case {
        long long seconds;
        std::uint32_t stamp;
    };
    // Times out of range stick at the nearer limit. Plain conversion to 32 bits would wrap instead
    // and turn -86400 into 4294880896.
    constexpr Case kCases[] = {
        {1'000'000'000, 1'000'000'000u},
        {3'000'000'000, 3'000'000'000u}, // after 2038: still fits unsigned
        {-86'400, 0u},                   // before 1970
        {5'000'000'000, 0xFFFFFFFFu},    // beyond 2106
    };
    for (const Case& c : kCases) {
        ASSERT_TRUE(SetModified(file, c.seconds));
        FileStatus status;
        ASSERT_TRUE(GetFileStatus(file, status));
        EXPECT_EQ(status.modified, c.stamp) << c.seconds;
        EXPECT_EQ(status.size, 5u);
        EXPECT_TRUE(status.regular);
        EXPECT_FALSE(status.directory);
    }
}

TEST(FileStatus, DirectoriesAndMissingFiles)
{
    ScratchDir dir;
    FileStatus status;
    ASSERT_TRUE(GetFileStatus(dir.path(), status));
    EXPECT_TRUE(status.directory);
    EXPECT_FALSE(status.regular);
    // A marker value: failed queries must leave the caller's structure untouched.
    status.modified = 77;
    EXPECT_FALSE(GetFileStatus(dir / "missing", status));
    EXPECT_FALSE(GetFileStatus("", status));
    EXPECT_EQ(status.modified, 77u);
}

TEST(WorkingDirectory, ChangeMakeAndRemove)
{
    ScratchDir dir;
    const auto before = GetWorkingDirectory();
    ASSERT_TRUE(before);
    ASSERT_TRUE(MakeDirectory(dir / "TEMP"));
    EXPECT_FALSE(MakeDirectory(dir / "TEMP")); // exists already
    ASSERT_TRUE(ChangeDirectory(dir / "TEMP"));
    // The expected path is canonical, because a scratch path may run through links that the
    // reported directory has resolved.
    EXPECT_EQ(GetWorkingDirectory(), std::filesystem::canonical(dir / "TEMP").string());
    dir.Write("TEMP/x.tmb", "x");
    // The relative name resolves only because TEMP is now the working directory.
    EXPECT_TRUE(RemoveFile("x.tmb"));
    EXPECT_FALSE(RemoveFile("x.tmb"));
    EXPECT_FALSE(ChangeDirectory(dir / "missing"));
    ASSERT_TRUE(ChangeDirectory(*before));
    EXPECT_FALSE(RemoveFile(dir / "TEMP")); // never a directory
    EXPECT_TRUE(std::filesystem::is_directory(dir / "TEMP"));
}
