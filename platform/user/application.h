// The program's application session: the windowing system's connection for the life of
// the program. The program makes one before its first window.
#pragma once
#include <memory>

class ApplicationSession {
public:
    ApplicationSession(int& argc, char** argv);
    ~ApplicationSession();
    ApplicationSession(const ApplicationSession&) = delete;
    ApplicationSession& operator=(const ApplicationSession&) = delete;

    // False when no display could be opened.
    bool ok() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
