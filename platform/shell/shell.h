// Finding and starting the program associated with a file. The desktop's default
// application for the file's type is looked up in the XDG association files; a program is
// always started with an argument vector, never through a shell command line, so no file
// name can run a command.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/user/window.h" // SW_ show commands
#include "platform/kernel/win_types.h"

// Results of FindExecutable and ShellExecute: above 32 means success.
inline constexpr int SE_ERR_FNF = 2;     // file not found
inline constexpr int SE_ERR_PNF = 3;     // path not found
inline constexpr int SE_ERR_OOM = 8;     // the program could not be started
inline constexpr int SE_ERR_NOASSOC = 31; // no program is associated with the file's type
inline constexpr int kShellSuccess = 33;


// Finds the program that opens file (relative names are taken from directory when one
// is given). On success result receives the program's path (at most 127 characters and
// a zero byte, as the 128-byte buffers of the callers expect).
int FindExecutable(const char* file, const char* directory, char* result);

// Opens file with its associated program (verb null or "open"), or runs file when it is a
// program itself, with parameters as its one argument. Starts in directory when given.
int ShellExecute(HWND owner, const char* verb, const char* file, const char* parameters,
                 const char* directory, int showCommand);

// A program start: the program and its argument vector, and the working directory.
struct ShellCommand {
    std::string program;
    std::vector<std::string> arguments;
    std::string workingDirectory;
    friend bool operator==(const ShellCommand&, const ShellCommand&) = default;
};

// Starts a program detached; true when it started. Replaceable for tests.
using ShellLauncher = std::function<bool(const ShellCommand&)>;

// For tests: while one lives, program starts go to its launcher instead of the system.
class ScopedShellLauncher {
public:
    explicit ScopedShellLauncher(ShellLauncher launcher);
    ~ScopedShellLauncher();
    ScopedShellLauncher(const ScopedShellLauncher&) = delete;
    ScopedShellLauncher& operator=(const ScopedShellLauncher&) = delete;

private:
    ShellLauncher previous_;
};

// The argument vector of a desktop entry's Exec line for one file: the quoting rules of
// desktop entries, %f %F %u %U replaced by the file (as one argument, or a file URL), %% by
// a percent sign, the other field codes dropped. Empty when the line cannot be parsed.
std::vector<std::string> ExpandDesktopExec(std::string_view exec, const std::string& file);

// The Exec line of the default application for a file's type, from the XDG association
// files (mimeapps.list, defaults.list, mimeinfo.cache) and desktop entries; empty when none.
std::string DefaultApplicationExec(const std::string& file);
