// MessageBox and its test seam. Every box of the program goes through here, so a test can
// see and answer each one, and batch mode (the command-line tools) prints each box as
// "caption: text" on standard error and takes its default button.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/kernel/win_types.h"
#include "platform/user/batch_mode.h" // in batch mode boxes go to standard error

inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_YESNOCANCEL = 0x0003;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_TYPEMASK = 0x000F;
inline constexpr UINT MB_ICONHAND = 0x0010;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;
inline constexpr UINT MB_ICONINFORMATION = 0x0040;
inline constexpr UINT MB_ICONASTERISK = MB_ICONINFORMATION;
inline constexpr UINT MB_ICONMASK = 0x00F0;
inline constexpr UINT MB_DEFBUTTON1 = 0x0000;
inline constexpr UINT MB_DEFBUTTON2 = 0x0100;
inline constexpr UINT MB_DEFBUTTON3 = 0x0200;
inline constexpr UINT MB_DEFMASK = 0x0F00;
inline constexpr UINT MB_APPLMODAL = 0x0000;
inline constexpr UINT MB_SYSTEMMODAL = 0x1000;
inline constexpr UINT MB_TASKMODAL = 0x2000;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

struct MessageBoxRequest {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT flags = 0;
};

int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT flags);

// The button a box answers with when nobody chooses: its default button.
int DefaultMessageBoxButton(UINT flags);

// Shows a box on the screen; the real dialog of the platform's window layer. Replaceable
// so that the layer below the windows does not need to know them.
using MessageBoxShower = std::function<int(const MessageBoxRequest&)>;
void SetMessageBoxShower(MessageBoxShower shower);

// For tests: while one lives, every box goes to its handler, which answers it.
class ScopedMessageBoxHandler {
public:
    using Handler = std::function<int(const MessageBoxRequest&)>;
    explicit ScopedMessageBoxHandler(Handler handler);
    ~ScopedMessageBoxHandler();
    ScopedMessageBoxHandler(const ScopedMessageBoxHandler&) = delete;
    ScopedMessageBoxHandler& operator=(const ScopedMessageBoxHandler&) = delete;

private:
    Handler previous_;
};

// A thread that must not show windows (a background decoder) keeps its boxes: while one
// lives, every box of this thread is recorded and answered with its default button, and
// nothing else of the message-box machinery is touched. The owner passes them on as values.
class ScopedThreadMessageCapture {
public:
    ScopedThreadMessageCapture();
    ~ScopedThreadMessageCapture();
    ScopedThreadMessageCapture(const ScopedThreadMessageCapture&) = delete;
    ScopedThreadMessageCapture& operator=(const ScopedThreadMessageCapture&) = delete;

    const std::vector<MessageBoxRequest>& boxes() const { return boxes_; }
    std::vector<MessageBoxRequest> Take() { return std::exchange(boxes_, {}); }
    void Record(MessageBoxRequest request) { boxes_.push_back(std::move(request)); }

private:
    std::vector<MessageBoxRequest> boxes_;
    ScopedThreadMessageCapture* previous_;
};
