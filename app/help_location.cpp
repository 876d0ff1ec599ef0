/*
 * Finds the help by probing for its document, preferring the documentation directory beside the
 * data directory.
 */
#include "app/help_location.h"

#include "platform/kernel/file_status.h"

namespace {

// directory without its last component ("/" for a component directly below the root).
std::string ParentOf(std::string_view directory)
{
    const std::size_t slash = directory.find_last_of('/');
    if (slash == std::string_view::npos)
        return ".";
    return slash == 0 ? std::string("/") : std::string(directory.substr(0, slash));
}

bool IsFile(const std::string& path)
{
    FileStatus status;
    return GetFileStatus(path, status) && status.regular;
}

} // namespace

std::string HelpDirectoryFor(std::string_view dataDirectory)
{
    std::string parent = ParentOf(dataDirectory);
    if (parent.back() != '/')
        parent += '/';
    // For "/usr/share/vellumi" this is "/usr/share/doc/vellumi"; for a bare name, "./doc/vellumi".
    std::string documentation = parent + "doc/vellumi";
    // The data directory is chosen only if it alone holds the document; with neither, the
    // documentation directory is returned.
    if (IsFile(documentation + "/" + kHelpDocumentName) ||
        !IsFile(std::string(dataDirectory) + "/" + kHelpDocumentName))
        return documentation;
    return std::string(dataDirectory);
}
