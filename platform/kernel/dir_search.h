// The run time's directory search with DOS wildcard rules, which the program's file
// patterns rely on: '*' and '?' match case-insensitively, trailing blanks of a pattern are
// ignored, "*.*" matches every name (a final ".*" also matches names without a dot), and a
// pattern without wildcards finds that one file. Names come in the order the file system
// returns them. Attribute 0 finds ordinary files only (read-only ones included): never
// directories, symbolic links to directories or hidden files (names beginning with '.').
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

inline constexpr unsigned _A_NORMAL = 0x00;
inline constexpr unsigned _A_RDONLY = 0x01;
inline constexpr unsigned _A_HIDDEN = 0x02;
inline constexpr unsigned _A_SUBDIR = 0x10;

// The result of a search, and the search itself (it owns the open directory; move-only).
struct find_t {
    std::string name;       // name and extension as the directory holds them
    unsigned attrib = 0;    // _A_SUBDIR, _A_HIDDEN, _A_RDONLY as they apply
    std::uint32_t size = 0; // bytes; larger files give the largest 32-bit value
    // Time of the last modification as GetFileStatus reports it, so that a scan needs no
    // second status call per file.
    std::uint32_t modified = 0;

    find_t();
    ~find_t();
    find_t(find_t&&) noexcept;
    find_t& operator=(find_t&&) noexcept;

    struct Search;
    std::unique_ptr<Search> search;
};

// Starts a search for filePattern (a directory, '/', a pattern; no directory means the working
// directory). attrib adds _A_SUBDIR (directories) and _A_HIDDEN (names beginning with '.')
// to the ordinary files. 0 when a first entry was found, nonzero otherwise.
unsigned _dos_findfirst(std::string_view filePattern, unsigned attrib, find_t* found);
// The next entry of the search; 0 when one was found, nonzero at the end.
unsigned _dos_findnext(find_t* found);

// True when name matches the DOS pattern (trailing blanks of pattern ignored).
bool MatchesDosPattern(std::string_view name, std::string_view pattern);
