// Finding and starting the program associated with a file. The desktop's default
// application for the file's type is looked up in the XDG association files; a program is
// always started with an argument vector, never through a shell command line, so no file
// name can run a command.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/user/window.h" // SW_ show commands
#include "platform/kernel/win_types.h"

// Results of FindExecutable and ShellExecute: above 32 means success.
inline constexpr int SE_ERR_FNF = 2;         // file not found
inline constexpr int SE_ERR_PNF = 3;         // path not found
inline constexpr int SE_ERR_OOM = 8;         // the program could not be started
inline constexpr int SE_ERR_NOASSOC = 31;    // no program is associated with the file's type
inline constexpr int SE_ERR_NOTERMINAL = 27; // the program runs in a terminal and there is none
inline constexpr int kShellSuccess = 33;

// Finds the program that opens file (relative names are taken from directory when one
// is given): the file itself when it is a program, else the program of the Exec line of
// its type's default application (desktop_entry.h). On success result receives the
// program's path (at most 127 characters and a zero byte, as the 128-byte buffers of the
// callers expect). A desktop entry that runs in a terminal (Terminal=true) gives the
// terminal, which starts the entry's program after "-e": x-terminal-emulator, else the
// desktop's TerminalEmulator entry; SE_ERR_NOTERMINAL when there is neither.
int FindExecutable(const char* file, const char* directory, char* result);

// Opens file with its associated program (verb null or "open"), or runs file when it is a
// program itself, with parameters as its one argument. A program given a document as its
// parameters that is the program FindExecutable finds for that document starts as the
// document's desktop entry says, with the entry's own arguments around the document's
// path. Starts in directory when given, else where the desktop entry says. A document
// opened by its association reaches the program as one absolute path, so neither blanks,
// shell characters nor a leading '-' in its name change what runs.
int ShellExecute(HWND owner, const char* verb, const char* file, const char* parameters, const char* directory,
                 int showCommand);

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
