// The desktop's applications for a file type: the default application from the XDG
// association files (mimeapps.list, defaults.list, mimeinfo.cache) and its desktop entry,
// and the argument vector its Exec line gives for one file.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a desktop entry holds for starting its program, its string escapes (\s \n \t \r \\)
// already taken.
struct DesktopEntry {
    std::string exec;             // the Exec line, still in its quoting
    std::string name;             // Name, in the user's language where the entry has it
    std::string icon;             // Icon
    std::string location;         // the entry's own file
    std::string workingDirectory; // Path; empty when the entry names none
    bool terminal = false;        // Terminal=true: the program runs in a terminal window
};

// The argument vector of the entry's Exec line for one file. Arguments are separated by
// blanks; double quotes group, and inside them a backslash takes the next '"', '`', '$' or
// '\' literally. Field codes: %f %F the file and %u %U its file URL, each as one argument
// (the file goes last when the line has none of them); %i "--icon" and the icon as two
// arguments, nothing without an icon; %c the name; %k the entry's location; %% a percent
// sign; the deprecated %d %D %n %N %v %m are dropped. Empty when the line cannot be used:
// an unterminated quote, an unknown field code, or a field code in the program's name
// (what runs never comes from the file).
std::vector<std::string> ExpandDesktopExec(const DesktopEntry& entry, const std::string& file);

// The entry of the default application for a file's type (its MIME type, then the type's
// aliases and ancestors), or nullopt when no installed entry takes it.
std::optional<DesktopEntry> DefaultApplication(const std::string& file);

// The value of a string key after the key file's escapes \s \n \t \r \\ (other backslashes
// stay, for the Exec line's own quoting).
std::string UnescapeDesktopString(std::string_view value);

// The entry of a terminal emulator (Categories holds TerminalEmulator): the first such entry
// of the data directories in their order, by desktop id within one; nullopt when there is
// none.
std::optional<DesktopEntry> TerminalEmulatorEntry();
