/*
 * Treats mount points as drives: it parses the kernel's mount table, finds the mount that holds a
 * path, and lists the mounts a user may browse. The table is read afresh on each lookup or
 * listing, so no state is kept between calls. ParseMountTable, DriveOfRealPath and the
 * one-argument ListDrives work only on the data passed in, while their callers read the table,
 * resolve links and check the disk.
 */
#include "platform/kernel/drives.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>

#include "platform/kernel/working_dir.h"

namespace {

// The kernel's and the desktop's own file systems, never a place for pictures.
constexpr std::string_view kVirtualTypes[] = {"proc",   "sysfs",       "cgroup",          "cgroup2",     "devtmpfs",
                                              "devpts", "mqueue",      "debugfs",         "tracefs",     "securityfs",
                                              "pstore", "bpf",         "configfs",        "fusectl",     "hugetlbfs",
                                              "autofs", "binfmt_misc", "efivarfs",        "rpc_pipefs",  "nsfs",
                                              "ramfs",  "selinuxfs",   "fuse.gvfsd-fuse", "fuse.portal", "fuse.lxcfs"};

// Places that only hold the system's own mounts.
constexpr std::string_view kSystemPlaces[] = {"/proc", "/sys", "/dev", "/run", "/snap"};

bool IsBelow(std::string_view path, std::string_view place)
{
    // The character after the prefix must be a slash or the end: "/run" holds "/run/user" but not
    // "/runner".
    return path.starts_with(place) && (path.size() == place.size() || path[place.size()] == '/');
}

// Decodes the \ooo escapes of a mount table field.
std::string Unescape(std::string_view field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash without three octal digits after it is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '7'; })) {
                // For example, \040 gives 0 * 64 + 4 * 8 + 0 = 32, a space.
                out += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// The real path of path: absolute, without links, "." or "..".
std::string RealPath(std::string_view path)
{
    // With a null buffer realpath allocates the result with malloc, hence free as the deleter. It
    // fails for a path that doesn't exist, which gives an empty string here.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(std::string(path).c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

} // namespace

std::vector<MountEntry> ParseMountTable(std::string_view text)
{
    std::vector<MountEntry> mounts;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // The last line may lack a newline; end + 1 would then wrap to 0, remove nothing and loop
        // forever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const auto fields = Fields(line);
        if (fields.size() < 3 || !fields[1].starts_with('/'))
            continue;
        // Unescaping comes after the split into fields, otherwise a space in a mount point would
        // cut it in two.
        mounts.push_back({Unescape(fields[1]), std::string(fields[2])});
    }
    return mounts;
}

std::vector<MountEntry> ReadMountTable()
{
    // Read to its end: the kernel reports a size of 0 for the files in /proc.
    std::ifstream in("/proc/self/mounts", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseMountTable(text);
}

std::string DriveOfRealPath(std::string_view realPath, const std::vector<MountEntry>& mounts)
{
    std::string best = "/";
    for (const MountEntry& mount : mounts) {
        const bool holds = mount.mountPoint == "/" || IsBelow(realPath, mount.mountPoint);
        // The longest mount point wins: with "/", "/home" and "/home/a" mounted, "/home/a/x"
        // belongs to "/home/a". Without a match the result stays "/".
        if (holds && mount.mountPoint.size() > best.size())
            best = mount.mountPoint;
    }
    return best;
}

std::string DriveOfPath(std::string_view path)
{
    const std::string real = RealPath(path);
    // An unresolvable path gives an empty string rather than falling back to "/".
    return real.empty() ? std::string() : DriveOfRealPath(real, ReadMountTable());
}

std::string GetCurrentDrive()
{
    const auto cwd = GetWorkingDirectory();
    return cwd ? DriveOfPath(*cwd) : std::string();
}

std::vector<std::string> ListDrives(const std::vector<MountEntry>& mounts)
{
    std::vector<std::string> drives;
    for (const MountEntry& mount : mounts) {
        const bool virtualType = std::ranges::find(kVirtualTypes, mount.type) != std::end(kVirtualTypes);
        const bool systemPlace = std::ranges::any_of(
            kSystemPlaces, [&](std::string_view place) { return IsBelow(mount.mountPoint, place); });
        if (virtualType || systemPlace)
            continue;
        drives.push_back(mount.mountPoint);
    }
    // Sorting puts equal mount points side by side, which unique needs to drop a point mounted
    // more than once.
    std::sort(drives.begin(), drives.end());
    drives.erase(std::unique(drives.begin(), drives.end()), drives.end());
    return drives;
}

std::vector<std::string> ListDrives()
{
    std::vector<std::string> drives = ListDrives(ReadMountTable());
    // Files bind-mounted over files (as containers do for /etc/hosts) are no drives.
    std::erase_if(drives, [](const std::string& point) {
        struct stat info {};
        // A mount point whose status can't be read is dropped as well.
        return ::stat(point.c_str(), &info) != 0 || !S_ISDIR(info.st_mode);
    });
    return drives;
}
