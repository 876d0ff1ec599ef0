// Paths of the platform: '/' separates the components and there are no drive letters.
#pragma once
#include <string>
#include <string_view>

inline constexpr char kPathSeparator = '/';

// Splits path into drive, directory, base name and extension, as the run time's
// _splitpath does: the drive is always empty here, the directory keeps its leading and
// trailing '/', the extension is the name from its last dot on. Any output may be null.
void _splitpath(std::string_view path, std::string* drive, std::string* dir, std::string* fname, std::string* ext);

// path with one '/' at its end (nothing added when it already ends in one).
std::string WithTrailingSeparator(std::string_view path);

// The name and extension of path (the part after its last '/').
std::string_view FileNameOf(std::string_view path);

// Whether a and b are the same text when ASCII letters are compared without regard to case,
// as names of files are compared on this platform's directory searches (".Jpg" is ".JPG").
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// path with "." and ".." components worked out and repeated separators folded, without
// looking at the file system. A ".." above the top is dropped, so the result of a path that
// begins with '/' never climbs out of it; "" and "/" stay as they are.
std::string LexicallyNormal(std::string_view path);

// The directory as the file system resolves it (symbolic links followed) when it exists,
// otherwise its lexically normal form; always with one '/' at its end.
std::string ResolvedDirectory(std::string_view directory);

// Whether path (lexically normal) is root or lies below it, compared by whole components.
bool LiesWithin(std::string_view root, std::string_view path);
