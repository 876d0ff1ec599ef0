/*
 * Wraps the POSIX calls for the working directory, directories and files, turning an empty path or
 * a failed call into false or nullopt.
 */
#include "platform/kernel/working_dir.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

std::optional<std::string> GetWorkingDirectory()
{
    std::vector<char> buffer(4096);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr)
            return std::string(buffer.data());
        // Only a too small buffer is worth another try; doubling ends after a failed attempt with
        // 2 MiB.
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

bool ChangeDirectory(std::string_view path) { return !path.empty() && ::chdir(std::string(path).c_str()) == 0; }

bool MakeDirectory(std::string_view path) { return !path.empty() && ::mkdir(std::string(path).c_str(), 0777) == 0; }

bool EnsureDirectory(std::string_view path)
{
    if (path.empty())
        return false;
    const std::string name(path);
    if (::mkdir(name.c_str(), 0777) == 0)
        return true;
    struct stat info {};
    // errno is tested before stat can overwrite it; stat follows links, so a link to a directory
    // counts.
    return errno == EEXIST && ::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool RemoveFile(std::string_view path) { return !path.empty() && ::unlink(std::string(path).c_str()) == 0; }
