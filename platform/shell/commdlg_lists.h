// What the lists of the file dialogs show: the type filters, the directory list from the
// drive's root down to the current directory and its subdirectories, the drives and the
// files that match the chosen type.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct FileFilter {
    std::string description;
    std::string pattern; // one or more DOS patterns separated by ';'
    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

// The pairs of a filter text: description and pattern, each ended by a zero byte, the list
// ended by an empty string. The program writes '|' for the zero bytes; a text that holds a
// '|' before its first zero byte is read in that form and ends at its zero byte. A pair
// without its pattern is dropped.
std::vector<FileFilter> ParseFilterText(const char* text);

struct DirectoryEntry {
    std::string name;  // what the list shows: the drive's root path, then directory names
    std::string path;  // the directory the entry stands for
    int depth = 0;     // 0 for the root, one more for each level down
    bool open = false; // on the path to the current directory (or the current one itself)
    friend bool operator==(const DirectoryEntry&, const DirectoryEntry&) = default;
};

// The entries for directory on the drive with root driveRoot: each level from the root down
// to the directory, then its subdirectories sorted by name without regard to case (hidden
// ones, whose names begin with '.', left out).
std::vector<DirectoryEntry> DirectoryListEntries(std::string_view directory, std::string_view driveRoot);

// The names of the ordinary files in directory that match any of the ';'-separated
// patterns, sorted without regard to case, each once.
std::vector<std::string> MatchingFiles(std::string_view directory, std::string_view patterns);

// The drive among drives that holds directory: the longest one that is a prefix of it at a
// component boundary; "/" when none is.
std::string DriveAmong(std::string_view directory, const std::vector<std::string>& drives);

// The drives the dialogs offer; replaceable for tests.
using DriveLister = std::function<std::vector<std::string>()>;
std::vector<std::string> DialogDrives();
class ScopedDriveLister {
public:
    explicit ScopedDriveLister(DriveLister lister);
    ~ScopedDriveLister();
    ScopedDriveLister(const ScopedDriveLister&) = delete;
    ScopedDriveLister& operator=(const ScopedDriveLister&) = delete;

private:
    DriveLister previous_;
};

// True when the text holds a DOS wildcard.
bool HasWildcard(std::string_view text);
