/*
 * Reads a path's status with stat and reduces its modification time to a 32-bit stamp, filling the
 * caller's structure only on success.
 */
#include "platform/kernel/file_status.h"

#include <limits>
#include <string>
#include <sys/stat.h>

std::uint32_t TimeStampOf(long long seconds)
{
    constexpr auto kLatest = std::numeric_limits<std::uint32_t>::max();
    // Clamped rather than wrapped: -5 gives 0, and 4294967296 gives 4294967295.
    return seconds < 0 ? 0 : seconds > kLatest ? kLatest : static_cast<std::uint32_t>(seconds);
}

bool GetFileStatus(std::string_view path, FileStatus& status)
{
    struct stat info {};
    if (path.empty() || ::stat(std::string(path).c_str(), &info) != 0)
        return false;
    status.modified = TimeStampOf(static_cast<long long>(info.st_mtim.tv_sec));
    status.size = static_cast<std::uint64_t>(info.st_size);
    status.directory = S_ISDIR(info.st_mode);
    status.regular = S_ISREG(info.st_mode);
    return true;
}
