// Paths of the platform: '/' separates the components and there are no drive letters.
#pragma once
#include <string>
#include <string_view>

inline constexpr char kPathSeparator = '/';

// Splits path into drive, directory, base name and extension, as the run time's
// _splitpath does: the drive is always empty here, the directory keeps its leading and
// trailing '/', the extension is the name from its last dot on. Any output may be null.
void _splitpath(std::string_view path, std::string* drive, std::string* dir, std::string* fname,
                std::string* ext);

// path with one '/' at its end (nothing added when it already ends in one).
std::string WithTrailingSeparator(std::string_view path);

// The name and extension of path (the part after its last '/').
std::string_view FileNameOf(std::string_view path);

// Whether a and b are the same text when ASCII letters are compared without regard to case,
// as names of files are compared on this platform's directory searches (".Jpg" is ".JPG").
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
