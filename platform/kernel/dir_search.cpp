#include "platform/kernel/dir_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/kernel/file_status.h"

namespace {

constexpr unsigned kNoMoreFiles = 18;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// '*' matches any run of characters, '?' exactly one; letters match either case.
// Iterative, with one backtracking point, so no pattern can take exponential time.
bool MatchGlob(std::string_view name, std::string_view pattern)
{
    std::size_t n = 0, p = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        // The star is tested before the literal comparison, because a file name may itself contain
        // '*' and would otherwise use up the wildcard as a single character.
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the last star takes one more character and matching resumes behind it.
            // With name "aab" and pattern "*ab", the first 'a' matches but 'b' fails against the
            // second 'a'; n goes back to 1, and "ab" then matches to the end.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::string_view WithoutTrailingBlanks(std::string_view text)
{
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

bool HasWildcards(std::string_view pattern) { return pattern.find_first_of("*?") != std::string_view::npos; }

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Fills found from a file's status when its kind is one the search attribute admits.
bool AdmitStatus(const struct stat& info, std::string_view name, bool hidden, unsigned attrib, find_t* found)
{
    const bool directory = S_ISDIR(info.st_mode);
    if (directory ? !(attrib & _A_SUBDIR) : !S_ISREG(info.st_mode))
        return false;
    found->name.assign(name);
    found->attrib = (directory ? _A_SUBDIR : 0) | (hidden ? _A_HIDDEN : 0) | ((info.st_mode & S_IWUSR) ? 0 : _A_RDONLY);
    const auto size = static_cast<std::uint64_t>(info.st_size);
    found->size = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
    found->modified = TimeStampOf(static_cast<long long>(info.st_mtim.tv_sec));
    return true;
}

bool IsHidden(std::string_view name) { return !name.empty() && name.front() == '.'; }

// The one file a pattern without wildcards names.
bool AdmitPath(const std::string& path, std::string_view name, unsigned attrib, find_t* found)
{
    const bool hidden = IsHidden(name);
    if (hidden && !(attrib & _A_HIDDEN))
        return false;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) // also drops dangling links
        return false;
    return AdmitStatus(info, name, hidden, attrib, found);
}

// An entry of the open directory, its status read relative to the directory (no walk of
// the whole path per file).
bool AdmitEntry(DIR* dir, const char* name, unsigned attrib, find_t* found)
{
    const bool hidden = IsHidden(name);
    if (hidden && !(attrib & _A_HIDDEN))
        return false;
    struct stat info {};
    if (::fstatat(::dirfd(dir), name, &info, 0) != 0) // follows links; drops dangling ones
        return false;
    return AdmitStatus(info, name, hidden, attrib, found);
}

} // namespace

struct find_t::Search {
    std::unique_ptr<DIR, DirCloser> dir;
    std::string directory; // with its trailing '/', or empty for the working directory
    std::string pattern;
    unsigned attrib = 0;
};

// These are defaulted here, where Search is complete, because the unique_ptr in find_t cannot
// destroy an incomplete type.
find_t::find_t() = default;
find_t::~find_t() = default;
find_t::find_t(find_t&&) noexcept = default;
find_t& find_t::operator=(find_t&&) noexcept = default;

bool MatchesDosPattern(std::string_view name, std::string_view pattern)
{
    pattern = WithoutTrailingBlanks(pattern);
    if (MatchGlob(name, pattern))
        return true;
    // "name.*" also matches a name without any extension, so "*.*" matches every name.
    return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
           name.find('.') == std::string_view::npos && MatchGlob(name, pattern.substr(0, pattern.size() - 2));
}

unsigned _dos_findfirst(std::string_view filePattern, unsigned attrib, find_t* found)
{
    found->search.reset();
    filePattern = WithoutTrailingBlanks(filePattern);
    const std::size_t slash = filePattern.rfind('/');
    const std::string_view directory = slash == std::string_view::npos ? "" : filePattern.substr(0, slash + 1);
    const std::string_view pattern = filePattern.substr(directory.size());
    if (pattern.empty())
        return kNoMoreFiles;
    if (!HasWildcards(pattern))
        return AdmitPath(std::string(filePattern), pattern, attrib, found) ? 0 : kNoMoreFiles;

    auto search = std::make_unique<find_t::Search>();
    search->directory.assign(directory);
    search->pattern.assign(pattern);
    search->attrib = attrib;
    search->dir.reset(::opendir(directory.empty() ? "." : search->directory.c_str()));
    if (!search->dir)
        return kNoMoreFiles;
    found->search = std::move(search);
    return _dos_findnext(found);
}

unsigned _dos_findnext(find_t* found)
{
    find_t::Search* search = found->search.get();
    if (!search)
        return kNoMoreFiles;
    while (const dirent* entry = ::readdir(search->dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." || !MatchesDosPattern(name, search->pattern))
            continue;
        if (AdmitEntry(search->dir.get(), entry->d_name, search->attrib, found))
            return 0;
    }
    found->search.reset(); // the directory is closed as soon as the search is done
    return kNoMoreFiles;
}
