/*
 * Gathers the contents of the file dialogs' lists as plain data, without touching any control.
 * Filter texts become description and pattern pairs, and a pair's pattern can go to the file
 * search, which runs it through the DOS-style find calls. The directory rows are built from a
 * drive root, which the caller can pick from the drive list by longest match. Path comparisons
 * share one component-wise prefix test, and sorted names share one ordering. The drive source is
 * the only state kept between calls, and a scoped object can swap it for a time.
 */
#include "platform/shell/commdlg_lists.h"

#include <QDir>
#include <algorithm>
#include <cstring>

#include "platform/kernel/dir_search.h"
#include "platform/kernel/drives.h"

namespace {

// Names that differ only in case fall back to a byte comparison, so two names tie only when they
// are identical. MatchingFiles needs this: with "a", "A", "a" all equal, the two "a" might not end
// up side by side and std::unique would keep both.
bool LessNoCase(const std::string& a, const std::string& b)
{
    const int order = QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a < b;
}

// For the root "/mnt/c" this accepts "/mnt/c" and "/mnt/c/pics" but not "/mnt/cd", where the
// character after the prefix is 'd'. A root other than "/" must come without a trailing slash.
bool IsBelowOrAt(std::string_view path, std::string_view root)
{
    // "/" already ends in the separator, so the general test would look at the 'h' of "/home" and
    // refuse it.
    if (root == "/")
        return !path.empty() && path.front() == '/';
    return path.substr(0, root.size()) == root && (path.size() == root.size() || path[root.size()] == '/');
}

// Returns a reference so that ScopedDriveLister can replace the function in place. The default
// asks for the drives anew on each call instead of keeping a list.
DriveLister& CurrentLister()
{
    static DriveLister lister = [] {
        std::vector<std::string> drives = ListDrives();
        if (drives.empty())
            drives.emplace_back("/"); // the root is always there, also when the mount table cannot be read
        return drives;
    };
    return lister;
}

} // namespace

std::vector<FileFilter> ParseFilterText(const char* text)
{
    std::vector<FileFilter> filters;
    if (text == nullptr)
        return filters;
    std::vector<std::string> parts;
    const std::string_view first(text);
    // The view stops at the first zero byte, so a '|' in a later string does not select this form.
    if (first.find('|') != std::string_view::npos) {
        std::string_view all = first;
        std::size_t start = 0;
        while (start < all.size()) {
            std::size_t bar = all.find('|', start);
            std::string_view part = all.substr(start,
                                               bar == std::string_view::npos ? std::string_view::npos : bar - start);
            // An empty part ends the list just as an empty string does in the zero-separated form.
            if (part.empty())
                break;
            parts.emplace_back(part);
            if (bar == std::string_view::npos)
                break;
            start = bar + 1;
        }
    } else {
        // Each step jumps over a zero byte to the next string, so the text must end with an empty
        // string, that is, two zero bytes in a row.
        for (const char* p = text; *p != '\0'; p += std::strlen(p) + 1)
            parts.emplace_back(p);
    }
    // "Pictures|*.bmp|All" gives three parts: the first two make a filter and "All" has no
    // partner, so the loop stops before it.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
        filters.push_back({parts[i], parts[i + 1]});
    return filters;
}

// For "/mnt/c/pics/2001" on "/mnt/c" the rows are "/mnt/c" at depth 0, "pics" at 1, "2001" at 2,
// then the subdirectories of "2001" at 3, not open.
std::vector<DirectoryEntry> DirectoryListEntries(std::string_view directory, std::string_view driveRoot)
{
    std::vector<DirectoryEntry> entries;
    std::string root(driveRoot.empty() ? "/" : driveRoot);
    std::string current(directory);
    while (current.size() > 1 && current.back() == '/')
        current.pop_back();
    // A directory outside the given drive is shown from "/" instead, so the rows still lead down
    // to it.
    if (!IsBelowOrAt(current, root))
        root = "/";
    entries.push_back({root, root, 0, true});

    std::string rest = current.size() > root.size() ? current.substr(root.size()) : std::string{};
    std::string path = root;
    int depth = 0;
    for (const QString& part : QString::fromStdString(rest).split('/', Qt::SkipEmptyParts)) {
        path = (path == "/" ? "/" : path + "/") + part.toStdString();
        entries.push_back({part.toStdString(), path, ++depth, true});
    }

    std::vector<std::string> subdirectories;
    QDir dir(QString::fromStdString(current));
    // QDir leaves out hidden names unless QDir::Hidden is asked for. A directory that cannot be
    // read simply adds no rows.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        subdirectories.push_back(name.toStdString());
    std::sort(subdirectories.begin(), subdirectories.end(), LessNoCase);
    const std::string base = current == "/" ? "/" : current + "/";
    for (const std::string& name : subdirectories)
        entries.push_back({name, base + name, depth + 1, false});
    return entries;
}

std::vector<std::string> MatchingFiles(std::string_view directory, std::string_view patterns)
{
    std::vector<std::string> names;
    std::string base(directory);
    if (base.empty() || base.back() != '/')
        base += '/';
    for (const QString& pattern :
         QString::fromUtf8(patterns.data(), static_cast<qsizetype>(patterns.size())).split(';', Qt::SkipEmptyParts)) {
        const std::string trimmed = pattern.trimmed().toStdString();
        // A pattern with a slash would search some other directory than the one listed, so it is
        // skipped.
        if (trimmed.empty() || trimmed.find('/') != std::string::npos)
            continue;
        find_t found;
        for (unsigned status = _dos_findfirst(base + trimmed, _A_NORMAL, &found); status == 0;
             status = _dos_findnext(&found))
            names.push_back(found.name);
    }
    std::sort(names.begin(), names.end(), LessNoCase);
    // "*.bmp;a*.*" can find "a.bmp" twice; sorting has put the copies together. Names that differ
    // in case stay, as they can be separate files.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::string DriveAmong(std::string_view directory, const std::vector<std::string>& drives)
{
    std::string best = "/";
    for (const std::string& drive : drives) {
        // With "/mnt" and "/mnt/c" in the list, "/mnt/c/pics" matches both and the longer one
        // wins, whatever their order.
        if (IsBelowOrAt(directory, drive) && drive.size() > best.size())
            best = drive;
    }
    return best;
}

std::vector<std::string> DialogDrives() { return CurrentLister()(); }

// Scopes must end in the reverse order of their creation, since each puts back the lister it
// found.
ScopedDriveLister::ScopedDriveLister(DriveLister lister) : previous_(std::move(CurrentLister()))
{
    CurrentLister() = std::move(lister);
}

ScopedDriveLister::~ScopedDriveLister() { CurrentLister() = std::move(previous_); }

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }
