/*
 * Turns the command line argument into a file pattern and, for a single file, the picture to show,
 * by looking the argument up on the disk.
 */
#include "app/start_arguments.h"

#include "platform/kernel/dir_search.h"
#include "platform/kernel/file_status.h"
#include "platform/kernel/paths.h"

namespace {

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

} // namespace

StartRequest StartRequestFor(std::string_view argument)
{
    StartRequest request;
    if (argument.empty())
        return request;
    FileStatus status;
    // Text with a wildcard is not looked up, so it stays a pattern even if a file has that very
    // name.
    const bool exists = !HasWildcard(argument) && GetFileStatus(argument, status);
    if (exists && status.directory) {
        request.pattern = WithTrailingSeparator(argument) + std::string(kEveryFilePattern);
    } else if (exists && status.regular) {
        const std::size_t slash = argument.rfind(kPathSeparator);
        // The slash is kept so that "/a.bmp" gives "/" and not an empty directory; a bare "a.bmp"
        // gives ".".
        const std::string_view directory = slash == std::string_view::npos ? std::string_view(".") : argument.substr(0, slash + 1);
        request.pattern = WithTrailingSeparator(directory) + std::string(kEveryFilePattern);
        request.picture = std::string(argument);
    } else {
        request.pattern = std::string(argument);
    }
    return request;
}
