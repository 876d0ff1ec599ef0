/*
 * Checks how mount table text becomes mounts, which mount a path belongs to and which mounts are
 * listed as drives. The fixed table goes through ParseMountTable and on to DriveOfRealPath or
 * ListDrives, so those answers do not depend on the machine. The remaining checks read the running
 * system's own mounts, whose drives cannot be known beforehand.
 */
#include "platform/kernel/drives.h"

#include <algorithm>
#include <gtest/gtest.h>

#include "platform/kernel/working_dir.h"
#include "tests/support/scratch_dir.h"

namespace {

// One of the twelve lines is malformed, so eleven mounts come out. The doubled backslash leaves
// \040 in the text, the octal escape the kernel writes for a space, since a plain space would end
// the field.
constexpr std::string_view kMounts = "overlay / overlay rw,relatime 0 0\n"
                                     "proc /proc proc rw,nosuid 0 0\n"
                                     "tmpfs /dev tmpfs rw 0 0\n"
                                     "sysfs /sys sysfs ro 0 0\n"
                                     "cgroup /sys/fs/cgroup cgroup2 ro 0 0\n"
                                     "/dev/sda2 /home ext4 rw 0 0\n"
                                     "/dev/sdb1 /media/ann/HOLIDAY\\040PICS vfat rw 0 0\n"
                                     "/dev/sda3 /homework ext4 rw 0 0\n"
                                     "tmpfs /run/user/1000 tmpfs rw 0 0\n"
                                     "tmpfs /tmp tmpfs rw 0 0\n"
                                     "malformed-line\n"
                                     "/dev/sda2 /etc/hosts ext4 rw 0 0\n";

} // namespace

TEST(Drives, ParsesTheMountTableWithItsEscapes)
{
    const auto mounts = ParseMountTable(kMounts);
    ASSERT_EQ(mounts.size(), 11u);
    EXPECT_EQ(mounts[0].mountPoint, "/");
    EXPECT_EQ(mounts[0].type, "overlay");
    EXPECT_EQ(mounts[6].mountPoint, "/media/ann/HOLIDAY PICS");
    EXPECT_EQ(mounts[6].type, "vfat");
}

TEST(Drives, TheDriveOfAPathIsTheLongestMountPointBeforeIt)
{
    const auto mounts = ParseMountTable(kMounts);
    struct Case {
        const char* path;
        const char* drive;
    };
    // /homeless begins with the letters of /home but is not below it, so a match must end at a
    // whole component. /media/ann/HOLIDAY is only the start of a mount point's name, so it belongs
    // to / as well.
    constexpr Case kCases[] = {
        {"/", "/"},
        {"/usr/share", "/"},
        {"/home", "/home"},
        {"/home/ann/pics", "/home"},
        {"/homework/x", "/homework"},
        {"/homeless", "/"},
        {"/media/ann/HOLIDAY PICS/1999", "/media/ann/HOLIDAY PICS"},
        {"/media/ann/HOLIDAY", "/"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(DriveOfRealPath(c.path, mounts), c.drive) << c.path;
}

TEST(Drives, TheDriveListHoldsRealFileSystemsOnly)
{
    // The result is sorted by path: /etc/hosts is last in the table and second here. The type
    // alone does not decide, since /tmp is listed while /dev and /run/user/1000, also tmpfs, are
    // not.
    EXPECT_EQ(ListDrives(ParseMountTable(kMounts)),
              (std::vector<std::string>{"/", "/etc/hosts", "/home", "/homework", "/media/ann/HOLIDAY PICS", "/tmp"}));
    // On this machine: the root is always there, and no file mounted over a file is.
    const auto drives = ListDrives();
    EXPECT_NE(std::find(drives.begin(), drives.end(), "/"), drives.end());
    for (const std::string& drive : drives)
        EXPECT_TRUE(std::filesystem::is_directory(drive)) << drive;
}

TEST(Drives, DrivesOfThisMachine)
{
    const auto mounts = ReadMountTable();
    EXPECT_NE(std::find_if(mounts.begin(), mounts.end(), [](const MountEntry& m) { return m.mountPoint == "/"; }),
              mounts.end());
    EXPECT_NE(std::find_if(mounts.begin(), mounts.end(), [](const MountEntry& m) { return m.type == "proc"; }),
              mounts.end());
    ScratchDir dir;
    std::filesystem::create_directories(dir / "a/b");
    EXPECT_EQ(DriveOfPath(dir / "a/b"), DriveOfPath(dir.path()));
    EXPECT_EQ(DriveOfPath(dir / "a/b/../b/."), DriveOfPath(dir.path()));
    // A missing path has no drive, not even that of its existing parent.
    EXPECT_EQ(DriveOfPath(dir / "missing"), "");
    EXPECT_FALSE(GetCurrentDrive().empty());
    EXPECT_EQ(GetCurrentDrive(), DriveOfPath(*GetWorkingDirectory()));
}
