// What the command line asks the program to open at start-up.
#pragma once
#include <string>
#include <string_view>

// The pattern a directory argument gets: every file, with the two blanks the program has
// always appended.
inline constexpr std::string_view kEveryFilePattern = "*.*  ";

struct StartRequest {
    // The file pattern to load into the main mosaic; empty without an argument.
    std::string pattern;
    // Set when the argument names one existing file (what a desktop's "Open with" passes):
    // that file is made current and shown at full size once its directory is loaded.
    std::string picture;
    // Set when the argument names an existing slide-show file (.dia): that show opens in the
    // strip, over the directory of its first picture (the show's own directory when it has
    // none).
    std::string diashow;
};

// An argument that names an existing directory opens it with kEveryFilePattern; one that
// names an existing file opens its directory the same way with that file as the picture;
// a .dia file opens as a show over the directory of its first picture; anything else is
// taken as a file pattern as it stands.
StartRequest StartRequestFor(std::string_view argument);
