/*
 * Takes the data directory from the environment or else derives it from the link to the running
 * executable, so that this fallback does not depend on the working directory.
 */
#include "platform/kernel/windows_dir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

std::string GetWindowsDirectory()
{
    if (const char* dir = std::getenv("VELLUMI_WINDIR"); dir && *dir) {
        std::string path(dir);
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path;
    }
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "/";
    // Drops the file name, then its directory: /usr/bin/app gives /usr/share/vellumi.
    return (exe.parent_path().parent_path() / "share" / "vellumi").lexically_normal().string();
}
