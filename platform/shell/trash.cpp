// The trash of the freedesktop.org desktops, on POSIX calls: no Qt is needed, and every
// directory is checked with lstat so that no symbolic link leads a file out of the trash.
#include "platform/shell/trash.h"

#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel/file_io.h"
#include "platform/kernel/file_uri.h"

namespace {

std::string ParentOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& dir, const std::string& name)
{
    return dir.ends_with('/') ? dir + name : dir + "/" + name;
}

// The file's absolute path with the directory's symbolic links resolved, the name itself left
// as it is (a link is trashed as the link); nullopt when the file is not there.
std::optional<std::string> ResolvedPath(std::string_view path)
{
    std::string given(path);
    while (given.size() > 1 && given.ends_with('/'))
        given.pop_back();
    const std::string name = NameOf(given);
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    char resolved[PATH_MAX];
    if (::realpath(ParentOf(given).c_str(), resolved) == nullptr)
        return std::nullopt;
    const std::string full = Join(resolved, name);
    struct stat st {};
    if (::lstat(full.c_str(), &st) != 0)
        return std::nullopt;
    return full;
}

// The device of path, or of its nearest existing parent (the home trash may not exist yet).
std::optional<dev_t> DeviceOf(std::string path)
{
    for (;;) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0)
            return st.st_dev;
        if (path == "/" || path == ".")
            return std::nullopt;
        path = ParentOf(path);
    }
}

// The top directory of the mount that holds dir: the highest parent on the same device.
std::string MountTopOf(std::string dir)
{
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0)
        return dir;
    while (dir != "/") {
        const std::string parent = ParentOf(dir);
        struct stat up {};
        if (::stat(parent.c_str(), &up) != 0 || up.st_dev != st.st_dev)
            break;
        dir = parent;
    }
    return dir;
}

// A directory of our own that is no symbolic link, made (mode 0700) when missing.
bool OwnDirectory(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

bool MakeDirectories(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const std::string parent = ParentOf(path);
    if (parent != path && !MakeDirectories(parent))
        return false;
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

std::optional<TrashDirectories> PrepareTrash(const std::string& trash)
{
    TrashDirectories dirs{Join(trash, "files"), Join(trash, "info")};
    if (!OwnDirectory(trash) || !OwnDirectory(dirs.files) || !OwnDirectory(dirs.info))
        return std::nullopt;
    return dirs;
}

std::optional<TrashDirectories> HomeTrash()
{
    const std::string trash = HomeTrashDirectory();
    if (trash.empty() || !MakeDirectories(ParentOf(trash)))
        return std::nullopt;
    return PrepareTrash(trash);
}

// $topdir/.Trash/$uid where the administrator made $topdir/.Trash for everybody (a real
// directory with the sticky bit), else $topdir/.Trash-$uid.
std::optional<TrashDirectories> TopTrash(const std::string& top)
{
    const std::string uid = std::to_string(::geteuid());
    const std::string shared = Join(top, ".Trash");
    struct stat st {};
    if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0)
        if (auto dirs = PrepareTrash(Join(shared, uid)))
            return dirs;
    return PrepareTrash(Join(top, ".Trash-" + uid));
}

std::string DeletionDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// The n-th candidate name: the name itself, then "name.2.ext", "name.3.ext", ...
std::string Candidate(const std::string& name, int n)
{
    if (n == 1)
        return name;
    const auto dot = name.find_last_of('.');
    const auto stemLength = dot == std::string::npos || dot == 0 ? name.size() : dot;
    // Appended piece by piece: the stem, ".n", then the extension if there is one.
    std::string candidate(name, 0, stemLength);
    candidate += '.';
    candidate += std::to_string(n);
    candidate.append(name, stemLength);
    return candidate;
}

// Claims a free name by creating its .trashinfo file (exclusively, so that two programs
// trashing at once never share a name), then moves the file. The info file goes again when
// the move fails.
std::string TrashInto(const std::string& full, const TrashDirectories& dirs, const std::string& recordedPath)
{
    const std::string name = NameOf(full);
    const std::string info = "[Trash Info]\nPath=" + PercentEncodePath(recordedPath) +
                             "\nDeletionDate=" + DeletionDate() + "\n";
    for (int n = 1; n < 10000; ++n) {
        std::string candidate = Candidate(name, n);
        const std::string target = Join(dirs.files, candidate);
        struct stat st {};
        if (::lstat(target.c_str(), &st) == 0)
            continue;
        const std::string infoPath = Join(dirs.info, candidate + ".trashinfo");
        const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        const bool written = WriteAllTo(fd, {reinterpret_cast<const std::uint8_t*>(info.data()), info.size()});
        const bool closed = ::close(fd) == 0;
        if (!written || !closed) {
            ::unlink(infoPath.c_str());
            return {};
        }
        if (::rename(full.c_str(), target.c_str()) != 0) {
            ::unlink(infoPath.c_str());
            return {};
        }
        return candidate;
    }
    return {};
}

// The file's path as seen from top, for the .trashinfo of a mount's trash.
std::string RelativeTo(const std::string& full, const std::string& top)
{
    if (top == "/")
        return full.substr(1);
    return full.substr(top.size() + 1);
}

bool IsBelow(const std::string& full, const std::string& top)
{
    return top == "/" ? full.size() > 1 : full.size() > top.size() + 1 && full.starts_with(top + "/");
}

} // namespace

std::string HomeTrashDirectory()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
        return Join(data, "Trash");
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return Join(Join(home, ".local/share"), "Trash");
    return {};
}

std::string MoveToTrash(std::string_view path)
{
    const auto full = ResolvedPath(path);
    if (!full)
        return {};
    struct stat st {};
    if (::lstat(full->c_str(), &st) != 0)
        return {};
    const std::string home = HomeTrashDirectory();
    const auto homeDevice = home.empty() ? std::nullopt : DeviceOf(home);
    if (homeDevice && *homeDevice == st.st_dev) {
        const auto dirs = HomeTrash();
        return dirs ? TrashInto(*full, *dirs, *full) : std::string();
    }
    return MoveToTrashOnTop(*full, MountTopOf(ParentOf(*full)));
}

std::string MoveToTrashOnTop(std::string_view path, std::string_view topDir)
{
    const auto full = ResolvedPath(path);
    char resolvedTop[PATH_MAX];
    if (!full || ::realpath(std::string(topDir).c_str(), resolvedTop) == nullptr)
        return {};
    const std::string top = resolvedTop;
    if (!IsBelow(*full, top))
        return {};
    const auto dirs = TopTrash(top);
    return dirs ? TrashInto(*full, *dirs, RelativeTo(*full, top)) : std::string();
}
