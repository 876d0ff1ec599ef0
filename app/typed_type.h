// What the user typed into the type box of the path dialog: a file pattern such as "*.jpg",
// or a path whose directory part names the directory to show and whose last part, when it
// is not empty, is the pattern ("../photos/*.jpg", "/srv/pictures/", "sub").
#pragma once
#include <string>
#include <string_view>

inline constexpr std::size_t kWildcardLength = 11; // the longest pattern the settings hold

struct TypedType {
    bool usable = false;   // false: nothing of it is taken, the type in effect stays
    std::string directory; // the directory to enter, absolute; empty to stay where the dialog is
    std::string pattern;   // the new type; empty to keep the type in effect
};

// Reads typed (blanks around it ignored) against the directory the dialog shows. A path is
// usable when its directory exists; a pattern when it is not empty and fits the settings
// (at most kWildcardLength characters), so a longer one is refused rather than cut. A text
// without a wildcard that names an existing directory enters it.
TypedType ReadTypedType(std::string_view typed, std::string_view shownDirectory);
