// The platform of the command-line tools: no display (Qt's offscreen platform draws), and
// message boxes go to standard error as "caption: text" with their default answer.
#pragma once
#include <memory>

#include "platform/shell/application.h"

class BatchSession {
public:
    explicit BatchSession(char* programName);
    ~BatchSession();
    BatchSession(const BatchSession&) = delete;
    BatchSession& operator=(const BatchSession&) = delete;

private:
    int argc_ = 1;
    char* argv_[2];
    std::unique_ptr<ApplicationSession> application_;
};
