// The program's application session: the windowing system's connection for the life of
// the program. The program makes one before its first window (so do the command-line tools,
// the benchmarks and the fuzz targets). Offscreen runs without a display: windows, painting
// and dialogs still work, off the screen; a QT_QPA_PLATFORM already set in the environment
// is kept. The session brings the dialog manager, the standard controls and the message boxes
// with it.
#pragma once
#include <memory>
#include <string>

class ApplicationSession {
public:
    enum class Display { Screen, Offscreen };

    // argc and argv must outlive the session.
    ApplicationSession(int& argc, char** argv, Display display = Display::Screen);
    ~ApplicationSession();
    ApplicationSession(const ApplicationSession&) = delete;
    ApplicationSession& operator=(const ApplicationSession&) = delete;

    // False when no display could be opened.
    bool ok() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// The version of the window toolkit the program runs on ("Qt 6.4.2"), for --version.
std::string WindowToolkitVersion();
