// Diashow files (.dia): text with the number of pictures on the first line and then one
// full path per line, every line ending in CR LF. Each line after the first is read whole
// as one file pattern (so a path may hold blanks inside, and wildcards still match), with
// its line end and the blanks and tabs at both ends removed; empty lines are skipped.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A file is read up to 16 MB and up to 100,000 lines; the rest is ignored.
inline constexpr std::size_t kDiashowFileLimit = std::size_t{16} * 1024 * 1024;
inline constexpr std::size_t kDiashowLineLimit = 100000;

struct DiashowFileContent {
    int count = 0; // the number on the first line; 0 when it is not a number
    std::vector<std::string> specs;
};

// The content of the bytes of a .dia file; when truncated is set (the bytes are a cut-off
// beginning of the file) a last line without its line end is dropped.
DiashowFileContent ParseDiashowText(std::span<const std::uint8_t> bytes, bool truncated = false);
// nullopt when the file cannot be opened or read.
std::optional<DiashowFileContent> ReadDiashowFile(std::string_view path);

// Whether a path can be stored as one line that reads back as itself: it holds no CR, LF or
// zero byte and neither begins nor ends with a blank or tab.
bool IsStorableDiashowPath(std::string_view path);
// The text of a .dia file for the paths, in their order; paths that cannot be stored as
// one line are left out and not counted.
std::string DiashowFileText(std::span<const std::string> paths);
// Writes the text under a temporary name beside path and renames it into place once it is
// complete, so a full disk never leaves half a show. false when anything failed (path then
// stays as it was).
bool WriteDiashowFile(std::string_view path, std::span<const std::string> paths);
