#include "app/batch_session.h"

#include <QApplication>
#include <cstdlib>

#include "platform/user/message_box.h"

BatchSession::BatchSession(char* programName) : argv_{programName, nullptr}
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The widget application: a tool may make windows (the contact sheet paints in one).
    application_ = std::make_unique<QApplication>(argc_, argv_);
    SetBatchMode(true);
}

BatchSession::~BatchSession() { SetBatchMode(false); }
