// A temporary file handed over to a writer by name is written in place by a writer that
// creates files through a replacement of their own: no second temporary file, no second flush.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

#include "platform/kernel/file_handle.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/replacement_file.h"
#include "tests/support/scratch_dir.h"

namespace {

ino_t InodeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

TEST(HandedOverTemporary, ACreatingWriterFillsItInPlace)
{
    ScratchDir dir;
    const std::string target = dir / "picture.bmp";
    ReplacementFile replacement(target, ReplacementFile::Durability::kDurable, ".bmp");
    ASSERT_TRUE(replacement.IsOpen());
    replacement.HandOver();
    const std::string temporary = replacement.TemporaryPath();
    ASSERT_TRUE(IsHandedOverTemporary(temporary));
    const ino_t before = InodeOf(temporary);
    {
        OFSTRUCT info;
        FileHandle file = OpenFile(temporary, info, OF_CREATE | OF_WRITE);
        ASSERT_TRUE(file.IsOpen());
        ASSERT_EQ(_lwrite(file, "BMcontent", 9), 9u);
        ASSERT_EQ(_lclose(file), 0);
    }
    // The same file, and nothing else beside it.
    EXPECT_EQ(InodeOf(temporary), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    ASSERT_TRUE(replacement.Commit());
    EXPECT_FALSE(IsHandedOverTemporary(temporary));
    const auto bytes = ReadWholeFile(target);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "BMcontent");

    // Other files are still created through a replacement of their own.
    EXPECT_FALSE(IsHandedOverTemporary(target));
    EXPECT_FALSE(IsHandedOverTemporary(""));
}
