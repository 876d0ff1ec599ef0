/*
 * Answers a message box through the first taker in a fixed order: the calling thread's capture,
 * the scoped handler, stderr in batch mode or while no shower is set, and last the shower.
 * Captured and printed boxes return their default button, so the caller goes on without waiting.
 */
#include "platform/user/dialogs/message_box.h"

#include <cstdio>
#include <utility>

namespace {

ScopedMessageBoxHandler::Handler testHandler;
MessageBoxShower shower;
thread_local ScopedThreadMessageCapture* threadCapture = nullptr;

} // namespace

int DefaultMessageBoxButton(UINT flags)
{
    // MB_DEFBUTTON2 (0x100) gives index 1, so MB_YESNO answers IDNO; an index beyond the box's
    // buttons falls back to the first.
    const int index = static_cast<int>((flags & MB_DEFMASK) >> 8);
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return index == 1 ? IDCANCEL : IDOK;
    case MB_YESNO: return index == 1 ? IDNO : IDYES;
    case MB_YESNOCANCEL: return index == 2 ? IDCANCEL : index == 1 ? IDNO : IDYES;
    default: return IDOK;
    }
}

void SetMessageBoxShower(MessageBoxShower s) { shower = std::move(s); }

int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT flags)
{
    MessageBoxRequest request{owner, std::string(text), std::string(caption), flags};
    if (threadCapture) {
        threadCapture->Record(std::move(request));
        return DefaultMessageBoxButton(flags);
    }
    if (testHandler)
        return testHandler(request);
    if (IsBatchMode() || !shower) {
        std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
        return DefaultMessageBoxButton(flags);
    }
    return shower(request);
}

ScopedMessageBoxHandler::ScopedMessageBoxHandler(Handler handler)
    : previous_(std::exchange(testHandler, std::move(handler)))
{
}

ScopedMessageBoxHandler::~ScopedMessageBoxHandler() { testHandler = std::move(previous_); }

// Captures nest through previous_, so they must end in reverse order, on the thread that made
// them.
ScopedThreadMessageCapture::ScopedThreadMessageCapture() : previous_(std::exchange(threadCapture, this)) {}

ScopedThreadMessageCapture::~ScopedThreadMessageCapture() { threadCapture = previous_; }
