/*
 * Checks how message boxes are answered, how their text is converted and how the Qt box behaves.
 * One test installs a handler that answers in place of a box; the others that need an answer open
 * a real QMessageBox. Since that call blocks until the box closes, a BoxWatcher must be set up
 * beforehand: its timers run inside the box's own event loop, look at the box and press a button.
 * What the watcher saw is kept in local variables and checked after the call returns.
 */
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/user/dialogs/message_box.h"
#include "platform/user/dialogs/qt/message_box_qt.h"
#include "platform/user/timer.h"
#include "platform/user/window_paint.h"
#include "tests/support/window_test_support.h"

namespace {

// Calls act on the open message box as soon as one shows and until act returns true; a
// box still open after the time limit is closed, so no test can hang on it.
class BoxWatcher {
public:
    // The slots use this object, so it has to live until the box has closed. Its timers are
    // members and stop when it is destroyed.
    explicit BoxWatcher(std::function<bool(QMessageBox&)> act) : act_(std::move(act))
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            // The cast gives null when no modal widget is open or when it is not a message box, so
            // early polls do nothing. Once act has returned true, later polls leave the box alone.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box != nullptr && !done_)
                done_ = act_(*box);
        });
        poll_.start(2);
        QObject::connect(&limit_, &QTimer::timeout, [] {
            // Rejecting gives the box its escape answer, so a test that waits for another button
            // fails on the answer and does not hang.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->reject();
        });
        limit_.setSingleShot(true);
        // Five seconds counted from the making of the watcher, not from the opening of the box.
        limit_.start(5000);
    }

private:
    std::function<bool(QMessageBox&)> act_;
    QTimer poll_;
    QTimer limit_;
    bool done_ = false;
};

} // namespace

using MessageBoxes = WindowTest;

TEST_F(MessageBoxes, ATestAnswersTheBoxesOfAWindowProcedure)
{
    HWND hwnd = CreateTopLevel();
    std::vector<MessageBoxRequest> asked;
    ScopedMessageBoxHandler handler([&asked](const MessageBoxRequest& request) {
        asked.push_back(request);
        return IDNO;
    });
    int answer = 0;
    testHandler = [&answer](HWND h, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_COMMAND)
            answer = MessageBox(h, "Delete the file?", "Vellumi", MB_YESNO | MB_ICONQUESTION);
        return std::nullopt;
    };
    // SendMessage returns only when the procedure has finished, so the answer is already set on
    // the next line.
    SendMessage(hwnd, WM_COMMAND, 187, 0);
    EXPECT_EQ(answer, IDNO);
    // Must hold before asked[0] is read.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].owner, hwnd);
    EXPECT_EQ(asked[0].text, "Delete the file?");
    EXPECT_EQ(asked[0].caption, "Vellumi");
    EXPECT_EQ(asked[0].flags, MB_YESNO | MB_ICONQUESTION);
}

TEST(MessageBoxText, LineFeedsBreakAndLineFeedWithReturnIsOneBreak)
{
    struct Case {
        const char* text;
        const char* shown;
    };
    // A return next to a line feed adds no break of its own, in either order. In "a\n\n\rb" the
    // first line feed is one break and the second together with the return is another, so two
    // remain.
    constexpr Case cases[] = {
        {"Cannot start Vellumi in\nthe current colormode.", "Cannot start Vellumi in\nthe current colormode."},
        {"a\n\rb", "a\nb"},
        {"a\r\nb", "a\nb"},
        {"a\n\n\rb", "a\n\nb"},
        {"no break", "no break"}};
    for (const Case& c : cases)
        EXPECT_EQ(MessageBoxText(c.text), QString::fromLatin1(c.shown)) << c.text;
}

TEST(MessageBoxText, UtfEightTextShowsAsItsCharactersAndOtherBytesAsTheAnsiCodePage)
{
    EXPECT_EQ(MessageBoxText("nicht unterst\xc3\xbctzt: \xc3\x84\xc3\x96\xc3\x9c \xe2\x82\xac"),
              QString::fromUtf8("nicht unterst\xc3\xbctzt: \xc3\x84\xc3\x96\xc3\x9c \xe2\x82\xac"));
    // Not UTF-8 (a name written in the old code page): each byte is its ANSI character.
    EXPECT_EQ(MessageBoxText("M\xfcller \x80"), QString::fromUtf8("M\xc3\xbcller \xe2\x82\xac"));
}

TEST_F(MessageBoxes, TheQtBoxShowsTheFlagsAndTimersAndPaintingGoOnWhileItIsOpen)
{
    HWND owner = CreateTopLevel(60, 40);
    HWND other = CreateTopLevel(60, 40);
    // Gets the first paint over with, so that it cannot pass for one made while the box is open.
    UpdateWindow(other);
    SetTimer(owner, 1, 1);
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool noIsDefault = false;
    std::size_t ticksWhileOpen = 0;
    bool paintedWhileOpen = false;
    bool invalidated = false;
    BoxWatcher watcher([&](QMessageBox& box) {
        text = box.text();
        icon = box.icon();
        // The null check matters: with no default button and no No button, both sides would be
        // null and compare equal.
        noIsDefault = box.defaultButton() != nullptr && box.defaultButton() == box.button(QMessageBox::No);
        if (!invalidated) {
            // Cleared just before the window is invalidated, and only on the first call, so the
            // ticks and paints counted later all happened with the box open.
            messageLog.clear();
            InvalidateRect(other, nullptr, TRUE);
            invalidated = true;
        }
        ticksWhileOpen = Received(owner, WM_TIMER).size();
        paintedWhileOpen = !Received(other, WM_PAINT).empty();
        // Returning false asks for another call at the next poll. The box stays open until three
        // ticks and one paint have come through.
        if (ticksWhileOpen < 3 || !paintedWhileOpen)
            return false;
        box.button(QMessageBox::Yes)->click();
        return true;
    });
    const int answer = ShowQtMessageBox(
        MessageBoxRequest{owner, "First line\n\rsecond line", "Vellumi", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2});
    // Yes was clicked although No is the default, so the answer comes from the button pressed.
    EXPECT_EQ(answer, IDYES);
    EXPECT_EQ(text, QStringLiteral("First line\nsecond line"));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_TRUE(noIsDefault); // MB_DEFBUTTON2
    EXPECT_GE(ticksWhileOpen, 3u);
    EXPECT_TRUE(paintedWhileOpen);
}

TEST_F(MessageBoxes, TheQtBoxShowsUtfEightCaptionAndTextAsTheirCharacters)
{
    HWND owner = CreateTopLevel(60, 40);
    QString caption;
    QString text;
    BoxWatcher watcher([&](QMessageBox& box) {
        caption = box.windowTitle();
        text = box.text();
        box.button(QMessageBox::Ok)->click();
        return true;
    });
    // The caption literal is split before its last letter because a hex escape takes in every hex
    // digit that follows, and "e" is one.
    ShowQtMessageBox(MessageBoxRequest{owner, "Format nicht unterst\xc3\xbctzt",
                                       "Gr\xc3\xb6\xc3\x9f"
                                       "e",
                                       MB_OK});
    EXPECT_EQ(caption, QString::fromUtf8("Gr\xc3\xb6\xc3\x9f"
                                         "e"));
    EXPECT_EQ(text, QString::fromUtf8("Format nicht unterst\xc3\xbctzt"));
}

TEST_F(MessageBoxes, ClosingTheQtBoxWithoutAButtonGivesItsEscapeAnswer)
{
    struct Case {
        UINT flags;
        int answer;
    };
    // With OK alone, closing counts as OK; with OK and Cancel it is Cancel; with Yes and No it is
    // No.
    constexpr Case cases[] = {{MB_OK | MB_ICONEXCLAMATION, IDOK}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNO, IDNO}};
    for (const Case& c : cases) {
        // A new watcher for each case, since one that is done ignores further boxes.
        BoxWatcher watcher([](QMessageBox& box) {
            box.reject();
            return true;
        });
        EXPECT_EQ(ShowQtMessageBox(MessageBoxRequest{nullptr, "text", "caption", c.flags}), c.answer) << c.flags;
    }
}
