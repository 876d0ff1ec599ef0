/*
 * Splits, joins and compares path text without touching the disk, so nothing here checks that a
 * path exists.
 */
#include "platform/kernel/paths.h"

void _splitpath(std::string_view path, std::string* drive, std::string* dir, std::string* fname,
                std::string* ext)
{
    const std::size_t slash = path.rfind(kPathSeparator);
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view name = path.substr(nameStart);
    // Searched in the name alone, so a dot in a directory does not count. "/a/b.tar.gz" gives
    // "/a/", "b.tar" and ".gz"; ".profile" is all extension with an empty base name.
    const std::size_t dot = name.rfind('.');
    if (drive)
        drive->clear();
    if (dir)
        dir->assign(path.substr(0, nameStart));
    if (fname)
        fname->assign(name.substr(0, dot));
    if (ext)
        ext->assign(dot == std::string_view::npos ? std::string_view{} : name.substr(dot));
}

std::string WithTrailingSeparator(std::string_view path)
{
    // An empty path becomes "/", the root.
    std::string result(path);
    if (result.empty() || result.back() != kPathSeparator)
        result += kPathSeparator;
    return result;
}

// The result views the caller's text and must not outlive it. "/a/" gives an empty name.
std::string_view FileNameOf(std::string_view path)
{
    const std::size_t slash = path.rfind(kPathSeparator);
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    // Bytes outside a to z stay as they are, so accented letters must match exactly.
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}
