#include "app/batch/batch_session.h"

#include "platform/user/dialogs/message_box.h"

BatchSession::BatchSession(char* programName) : argv_{programName, nullptr}
{
    // A tool may make windows (the contact sheet paints in one); they stay off the screen.
    application_ = std::make_unique<ApplicationSession>(argc_, argv_, ApplicationSession::Display::Offscreen);
    SetBatchMode(true);
}

BatchSession::~BatchSession() { SetBatchMode(false); }
