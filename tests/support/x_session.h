// Tests on a real X server: an Xvfb of our own on a free display, programs started on it
// with their standard output read back, and xdotool commands sent to it. Without Xvfb a
// test skips, unless VELLUMI_REQUIRE_X is set (as in CI), where it fails.
#pragma once
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace x_session {

using namespace std::chrono_literals;

// An empty value counts as not set.
inline bool RequireX()
{
    const char* value = std::getenv("VELLUMI_REQUIRE_X");
    return value != nullptr && *value != '\0';
}

// The standard output of a command line.
inline std::string Output(const std::string& command)
{
    // Reads until the command closes its output. A failed popen gives the same empty text as a
    // silent command, and the exit status is not reported.
    std::string text;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return text;
    std::array<char, 512> chunk{};
    while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe))
        text.append(chunk.data(), n);
    ::pclose(pipe);
    return text;
}

// Polls every 50 ms. The condition is tested before the clock, so it is evaluated at least once
// even with a zero timeout, and one that comes true during the last sleep still counts.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// A child process with extra environment variables; its standard output is kept.
class Process {
public:
    // argv[0] must be a path, because execve does not search PATH; a relative one is resolved
    // after the change to cwd. If the pipe or the fork fails, pid_ stays at or becomes -1 and
    // Running reports false.
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, const std::string& cwd = {})
    {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            bool replaced = false;
            // Compares names up to and including the '=', so an extra "DISPLAY=:234" displaces an
            // inherited "DISPLAY=:0" instead of leaving two entries.
            for (const std::string& extra : extraEnv)
                replaced = replaced || entry.substr(0, entry.find('=') + 1) == extra.substr(0, extra.find('=') + 1);
            if (!replaced)
                env.push_back(entry);
        }
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        int out[2];
        if (::pipe(out) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            // The child leaves with _exit, which skips the exit handlers and stream buffers copied
            // from the test. 126 means the directory could not be entered, 127 that the program
            // could not be started.
            if (!cwd.empty() && ::chdir(cwd.c_str()) != 0)
                ::_exit(126);
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            std::vector<char*> envp;
            for (const std::string& e : env)
                envp.push_back(const_cast<char*>(e.c_str()));
            envp.push_back(nullptr);
            ::execve(args[0], args.data(), envp.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // The parent keeps only the read end, non-blocking so that Written returns when there is
        // nothing to read yet.
        out_ = out[0];
        ::fcntl(out_, F_SETFL, O_NONBLOCK);
    }
    ~Process()
    {
        // Ends the child before closing the pipe, so it does not meet a broken pipe while shutting
        // down.
        Kill();
        if (out_ >= 0)
            ::close(out_);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Running()
    {
        if (pid_ <= 0)
            return false;
        int status = 0;
        // A successful waitpid reaps the child and frees its pid for reuse, so pid_ is cleared to
        // keep a later Kill from signalling a stranger.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            // Death by a signal is reported as a shell does: SIGTERM (15) gives 143.
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return false;
        }
        return true;
    }
    // Empty means still running at the timeout. After the exit, repeated calls return the same
    // stored status; a process that never started gives -1.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout)
    {
        WaitFor([&] { return !Running(); }, timeout);
        if (Running())
            return std::nullopt;
        return exitStatus_;
    }
    // Asks with SIGTERM first and forces with SIGKILL after two seconds; WaitForExit also reaps
    // the child.
    void Kill()
    {
        if (Running()) {
            ::kill(pid_, SIGTERM);
            if (!WaitForExit(2000ms)) {
                ::kill(pid_, SIGKILL);
                WaitForExit(2000ms);
            }
        }
    }
    // Everything the process has written so far.
    const std::string& Written()
    {
        // The pipe is drained only here, so a program that fills it waits until the next call.
        // Reading stops at an empty pipe (-1) as well as at its end (0).
        std::array<char, 512> chunk{};
        ssize_t n = 0;
        while (out_ >= 0 && (n = ::read(out_, chunk.data(), chunk.size())) > 0)
            written_.append(chunk.data(), static_cast<std::size_t>(n));
        return written_;
    }
    // Searches all output since the start, so text written before the call matches too.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout)
    {
        return WaitFor([&] { return Written().find(text) != std::string::npos; }, timeout);
    }

private:
    pid_t pid_ = -1;
    int exitStatus_ = -1;
    int out_ = -1;
    std::string written_;
};

inline bool OnPath(const std::string& tool) { return !Output("command -v " + tool + " 2>/dev/null").empty(); }

// An X server of our own on a free display number.
struct XServer {
    std::unique_ptr<Process> process;
    std::string display;

    bool Start(std::string& why)
    {
        for (const char* tool : {"Xvfb", "xdotool"}) {
            if (!OnPath(tool)) {
                why = std::string(tool) + " is not installed";
                return false;
            }
        }
        const std::string xvfb = Output("command -v Xvfb | tr -d '\\n'");
        for (int n = 200 + ::getpid() % 50; n < 300; ++n) {
            const std::string number = std::to_string(n);
            const std::string socket = "/tmp/.X11-unix/X" + number;
            if (std::filesystem::exists(socket) || std::filesystem::exists("/tmp/.X" + number + "-lock"))
                continue;
            display = ":" + number;
            process = std::make_unique<Process>(
                std::vector<std::string>{xvfb, display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                std::vector<std::string>{});
            if (WaitFor([&] { return std::filesystem::exists(socket) || !process->Running(); }, 10s) &&
                process->Running())
                return true;
            process.reset();
        }
        why = "no X server could start";
        return false;
    }
    // The environment of a program on this server, with the ordinary X platform plugin.
    // The X libraries keep memory to the end, which the leak checker would report.
    std::vector<std::string> Environment() const
    {
        return {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "ASAN_OPTIONS=detect_leaks=0"};
    }
    std::string Run(const std::string& command) const { return Output("DISPLAY=" + display + " " + command); }

    // A program on this server, started in cwd with a runtime directory of its own (mode
    // 0700, as Qt wants it) below scratch, and the extra environment.
    std::unique_ptr<Process> Start(const std::vector<std::string>& argv, const std::string& scratch,
                                   const std::string& cwd, std::vector<std::string> extraEnv = {}) const
    {
        const std::string runtime = scratch + "/runtime";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        std::vector<std::string> env = Environment();
        env.push_back("XDG_RUNTIME_DIR=" + runtime);
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        return std::make_unique<Process>(argv, env, cwd);
    }

    // A window manager on this server (openbox with its default settings), as a desktop has:
    // it frames, places, stacks and maximises the windows. Ready once it has announced itself
    // on the root window.
    std::unique_ptr<Process> windowManager;
    bool StartWindowManager(std::string& why)
    {
        for (const char* tool : {"openbox", "xprop"}) {
            if (!OnPath(tool)) {
                why = std::string(tool) + " is not installed";
                return false;
            }
        }
        const std::string openbox = Output("command -v openbox | tr -d '\\n'");
        // A manager started the moment the server accepts clients may give up; it is tried again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            windowManager = std::make_unique<Process>(std::vector<std::string>{openbox, "--sm-disable"},
                                                      std::vector<std::string>{"DISPLAY=" + display});
            if (WaitFor(
                    [&] {
                        return Run("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") !=
                                   std::string::npos ||
                               !windowManager->Running();
                    },
                    10s) &&
                windowManager->Running())
                return true;
            windowManager.reset();
        }
        why = "the window manager did not start";
        return false;
    }
};

} // namespace x_session

// Starts the X server or skips the test (fails it when an X server is required).
#define VELLUMI_START_X_SERVER(server)                                                                                 \
    x_session::XServer server;                                                                                         \
    if (std::string why; !(server).Start(why)) {                                                                       \
        if (x_session::RequireX())                                                                                     \
            FAIL() << "an X server is required: " << why;                                                              \
        GTEST_SKIP() << why;                                                                                           \
    }

// Starts the window manager on a started server or skips the test (fails it when an X
// server is required).
#define VELLUMI_START_WINDOW_MANAGER(server)                                                                           \
    if (std::string why; !(server).StartWindowManager(why)) {                                                          \
        if (x_session::RequireX())                                                                                     \
            FAIL() << "a window manager is required: " << why;                                                         \
        GTEST_SKIP() << why;                                                                                           \
    }
