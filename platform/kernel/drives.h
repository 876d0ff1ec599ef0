// Drives: a drive is the mounted file system that holds a directory, named by its mount
// point. The drive of a path is the longest mount point that is a prefix of its real path.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct MountEntry {
    std::string mountPoint;
    std::string type;
};

// The entries of a mount table in the format of /proc/self/mounts (octal escapes such as
// \040 for a blank decoded). Malformed lines are skipped.
std::vector<MountEntry> ParseMountTable(std::string_view text);

// The mount table of this process; empty when it cannot be read.
std::vector<MountEntry> ReadMountTable();

// The mount point among mounts that holds realPath (an absolute path without links); "/"
// when none does.
std::string DriveOfRealPath(std::string_view realPath, const std::vector<MountEntry>& mounts);

// The drive of path (made absolute and free of links first); empty when path does not exist.
std::string DriveOfPath(std::string_view path);

// The drive of the working directory; empty when that cannot be determined.
std::string GetCurrentDrive();

// Mount points of the real file systems, for a list of drives to choose from: no kernel
// or virtual file systems (proc, sysfs, cgroup, tmpfs below /run ...), no files mounted
// over files; sorted, each once.
std::vector<std::string> ListDrives(const std::vector<MountEntry>& mounts);
std::vector<std::string> ListDrives();
