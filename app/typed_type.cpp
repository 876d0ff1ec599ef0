/*
 * Turns typed text into a directory to enter, a file pattern, or both. Without a wildcard, the
 * trimmed text is first tried whole as a directory; otherwise, or when that fails, it is split at
 * its last separator. Relative paths are resolved as text against the shown directory before the
 * disk is asked, and one bad part makes the whole result unusable.
 */
#include "app/typed_type.h"

#include "platform/kernel/file_status.h"
#include "platform/kernel/paths.h"
#include "platform/shell/commdlg_lists.h"

namespace {

std::string_view Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool IsDirectory(const std::string& path)
{
    FileStatus status;
    return GetFileStatus(path, status) && status.directory;
}

// path made absolute against base, "." and ".." resolved, without a trailing '/' (but "/").
std::string Resolved(std::string_view path, std::string_view base)
{
    const std::string whole = !path.empty() && path.front() == kPathSeparator
                                  ? std::string(path)
                                  : WithTrailingSeparator(base) + std::string(path);
    std::string resolved;
    std::size_t at = 0;
    while (at <= whole.size()) {
        std::size_t end = whole.find(kPathSeparator, at);
        if (end == std::string::npos)
            end = whole.size();
        const std::string_view part(whole.data() + at, end - at);
        // Drops the last part kept so far; at the root there is nothing to drop. "../photos"
        // against "/srv/pics" goes from "/srv/pics" to "/srv" and ends as "/srv/photos".
        if (part == "..") {
            const std::size_t slash = resolved.rfind(kPathSeparator);
            resolved.resize(slash == std::string::npos ? 0 : slash);
        } else if (!part.empty() && part != ".") {
            resolved += kPathSeparator;
            resolved += part;
        }
        at = end + 1;
    }
    return resolved.empty() ? std::string(1, kPathSeparator) : resolved;
}

bool FitsAsPattern(std::string_view pattern) { return !pattern.empty() && pattern.size() <= kWildcardLength; }

} // namespace

TypedType ReadTypedType(std::string_view typed, std::string_view shownDirectory)
{
    const std::string_view text = Trimmed(typed);
    if (text.empty())
        return {};
    // A directory of its own: entered, the type stays.
    if (!HasWildcard(text)) {
        const std::string directory = Resolved(text, shownDirectory);
        if (IsDirectory(directory))
            return {true, directory, {}};
    }
    const std::size_t slash = text.rfind(kPathSeparator);
    if (slash == std::string_view::npos)
        return {FitsAsPattern(text), {}, FitsAsPattern(text) ? std::string(text) : std::string()};
    // A directory part and, after it, the pattern.
    const std::string directory = Resolved(text.substr(0, slash + 1), shownDirectory);
    const std::string_view pattern = text.substr(slash + 1);
    // An empty pattern passes and keeps the type in effect; one that is too long refuses the
    // directory too.
    if (!IsDirectory(directory) || (!pattern.empty() && !FitsAsPattern(pattern)))
        return {};
    return {true, directory, std::string(pattern)};
}
