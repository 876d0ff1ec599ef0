/*
 * Turns the command-line argument into a StartRequest by asking the file system what it names. The
 * cases are tested from directory to slide show to other regular file, and whatever remains is
 * passed on as a pattern.
 */
#include "app/start_arguments.h"

#include <cctype>

#include "mosaic/diashow_file.h"
#include "platform/kernel/dir_search.h"
#include "platform/kernel/file_status.h"
#include "platform/kernel/paths.h"

namespace {

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

// A slide-show file by its extension, in any case.
bool IsDiashowFileName(std::string_view path)
{
    constexpr std::string_view kExtension = ".dia";
    // A name that is nothing but ".dia" does not count, and the subtraction below cannot wrap.
    if (path.size() <= kExtension.size())
        return false;
    const std::string_view end = path.substr(path.size() - kExtension.size());
    for (std::size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(end[i])) != kExtension[i])
            return false;
    return true;
}

// The slash is kept, so "/a/b.bmp" gives "/a/" and "/b.bmp" gives "/".
std::string_view DirectoryPartOf(std::string_view path)
{
    const std::size_t slash = path.rfind(kPathSeparator);
    return slash == std::string_view::npos ? std::string_view(".") : path.substr(0, slash + 1);
}

} // namespace

StartRequest StartRequestFor(std::string_view argument)
{
    StartRequest request;
    if (argument.empty())
        return request;
    FileStatus status;
    // Text with * or ? is not looked up, so it stays a pattern even if a file has exactly that
    // name.
    const bool exists = !HasWildcard(argument) && GetFileStatus(argument, status);
    if (exists && status.directory) {
        request.pattern = WithTrailingSeparator(argument) + std::string(kEveryFilePattern);
    } else if (exists && status.regular && IsDiashowFileName(argument)) {
        request.diashow = std::string(argument);
        const auto show = ReadDiashowFile(argument);
        // A show that cannot be read or lists nothing falls back to its own path. The view may
        // point into show, which therefore has to outlive it.
        const std::string_view first = show && !show->specs.empty() ? std::string_view(show->specs.front()) : argument;
        request.pattern = WithTrailingSeparator(DirectoryPartOf(first)) + std::string(kEveryFilePattern);
    } else if (exists && status.regular) {
        request.pattern = WithTrailingSeparator(DirectoryPartOf(argument)) + std::string(kEveryFilePattern);
        request.picture = std::string(argument);
    } else {
        // A path that does not exist also ends here, unchanged.
        request.pattern = std::string(argument);
    }
    return request;
}
