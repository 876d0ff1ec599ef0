/*
 * Reopens each path read-only to fsync it, collecting parent directories in a set so that a shared
 * one is flushed once, after all the files.
 */
#include "platform/kernel/disk_flush.h"

#include <fcntl.h>
#include <set>
#include <unistd.h>

#include "platform/kernel/paths.h"

namespace {

// fsync of the file or directory at path.
bool Flush(const std::string& path, bool directory)
{
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (directory ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    const bool flushed = ::fsync(fd) == 0;
    return ::close(fd) == 0 && flushed;
}

} // namespace

bool FlushFilesAndDirectories(std::span<const std::string> paths)
{
    bool ok = true;
    std::set<std::string> directories;
    for (const std::string& path : paths) {
        // Flush stands left of &&, so an earlier failure doesn't skip the remaining files.
        ok = Flush(path, false) && ok;
        std::string dir;
        _splitpath(path, nullptr, &dir, nullptr, nullptr);
        directories.insert(dir.empty() ? std::string(".") : dir);
    }
    for (const std::string& dir : directories)
        ok = Flush(dir, true) && ok;
    return ok;
}
