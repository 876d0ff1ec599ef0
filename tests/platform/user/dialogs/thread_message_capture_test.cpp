// A background thread's message boxes are kept for it and reach neither the test seam nor
// standard error; other threads' boxes go their usual way.
#include <gtest/gtest.h>

#include <thread>

#include "platform/user/dialogs/message_box.h"

TEST(ThreadMessageCapture, KeepsTheBoxesOfItsOwnThreadOnly)
{
    std::vector<std::string> seen;
    ScopedMessageBoxHandler handler([&seen](const MessageBoxRequest& r) {
        seen.push_back(r.text);
        return IDNO;
    });
    std::vector<MessageBoxRequest> kept;
    int answer = 0;
    std::thread worker([&] {
        ScopedThreadMessageCapture capture;
        MessageBox(nullptr, "first", "System Error", MB_OK | MB_ICONEXCLAMATION);
        answer = MessageBox(nullptr, "second", "KALVER.DLL", MB_YESNO | MB_DEFBUTTON2);
        kept = capture.Take();
    });
    worker.join();
    // The default button answers a kept box.
    EXPECT_EQ(answer, IDNO);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].text, "first");
    EXPECT_EQ(kept[0].caption, "System Error");
    EXPECT_EQ(kept[1].flags, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2));
    EXPECT_TRUE(seen.empty());

    // This thread's boxes still reach the handler, also while another thread captures.
    std::thread other([] {
        ScopedThreadMessageCapture capture;
        MessageBox(nullptr, "elsewhere", "x", MB_OK);
    });
    EXPECT_EQ(MessageBox(nullptr, "here", "Vellumi", MB_YESNO), IDNO);
    other.join();
    EXPECT_EQ(seen, std::vector<std::string>{"here"});
}
