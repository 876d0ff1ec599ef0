// Runs a shell command line for the tests that start programs, and keeps what it printed on
// standard output and its exit status.
#pragma once
#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

struct CommandRun {
    std::string output;
    int status = -1; // the exit status; -1 when it did not end normally
};

inline CommandRun RunCommand(const std::string& command)
{
    CommandRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 512> chunk{};
    while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe))
        run.output.append(chunk.data(), n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A path or word quoted for the shell.
inline std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
