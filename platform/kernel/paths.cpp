/*
 * Treats paths almost wholly as text: cuts them at the last '/', takes them apart into components
 * and joins them again, or compares their characters. ResolvedDirectory alone asks the file
 * system, and it falls back to LexicallyNormal when the directory cannot be resolved. LiesWithin
 * does not work out ".." itself, so its path must be normalised first.
 */
#include "platform/kernel/paths.h"

#include <cstdlib>
#include <memory>
#include <vector>

void _splitpath(std::string_view path, std::string* drive, std::string* dir, std::string* fname, std::string* ext)
{
    const std::size_t slash = path.rfind(kPathSeparator);
    // Without a '/' the name starts at 0 and the directory comes out empty. "/a/b.tar.gz" splits
    // into "/a/", "b.tar" and ".gz"; ".profile" has an empty base name and is all extension.
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view name = path.substr(nameStart);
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
    std::string result(path);
    if (result.empty() || result.back() != kPathSeparator)
        result += kPathSeparator;
    return result;
}

std::string_view FileNameOf(std::string_view path)
{
    // The result is a view into path, so the caller's text must outlive it.
    const std::size_t slash = path.rfind(kPathSeparator);
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

std::string LexicallyNormal(std::string_view path)
{
    const bool absolute = !path.empty() && path.front() == kPathSeparator;
    std::vector<std::string_view> parts;
    // The last part ends at path.size(), which moves start past it and ends the loop. For
    // "/a/./b//../c" the ".." takes b off again, leaving a and c: "/a/c".
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find(kPathSeparator, start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result = absolute ? std::string(1, kPathSeparator) : std::string();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result += kPathSeparator;
        result += parts[i];
    }
    return result;
}

std::string ResolvedDirectory(std::string_view directory)
{
    // realpath fails on an empty name, so "" is turned into the current directory first.
    const std::string text(directory.empty() ? std::string_view{"."} : directory);
    // realpath gives the canonical name of an existing directory; a missing one is kept in
    // its lexical form, so that the two forms of one existing directory cannot differ.
    if (const std::unique_ptr<char, decltype(&std::free)> real(::realpath(text.c_str(), nullptr), &std::free); real)
        return WithTrailingSeparator(real.get());
    return WithTrailingSeparator(LexicallyNormal(text));
}

bool LiesWithin(std::string_view root, std::string_view path)
{
    // "/a/" and "/a" must give the same answer, but the root "/" keeps its only character.
    while (root.size() > 1 && root.back() == kPathSeparator)
        root.remove_suffix(1);
    if (!path.starts_with(root))
        return false;
    // A common prefix is not enough: with root "/a", "/ab" has 'b' at index 2 and is refused,
    // while "/a/b" has '/' there. The root "/" ends in the separator itself, so the next character
    // is not looked at.
    return path.size() == root.size() || root.back() == kPathSeparator || path[root.size()] == kPathSeparator;
}
