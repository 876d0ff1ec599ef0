/*
 * Feeds synthetic Qt mouse, key and wheel events and scroll bar actions to windows and checks the
 * window messages that come out, down to their wParam and lParam. The path under test runs from a
 * client widget or a QScrollBar through the window layer to the test window procedure, which logs
 * what it gets in messageLog. The tests clear that log just before the input they check, so that
 * messages from creating or setting up windows do not count. Events go out with
 * QApplication::sendEvent, which returns only after delivery, so the log can be read right away
 * without an event loop.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/user/input.h"
#include "platform/user/scroll_bar.h"
#include "platform/user/window_metrics.h"
#include "platform/user/qt/window_qt.h"
#include "window_key_events.h"
#include "tests/support/window_test_support.h"

namespace {

// Sends a mouse event to a window's client widget at a client position.
void Mouse(HWND hwnd, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* client = ClientWidget(hwnd);
    // The position is given twice, relative to the client widget and as the screen point it maps
    // to, and both must name the same place.
    QMouseEvent event(type, QPointF(at), QPointF(client->mapToGlobal(at)), button, buttons, modifiers);
    QApplication::sendEvent(client, &event);
}

// Replays the four events Qt delivers for a double click: the second press arrives as
// MouseButtonDblClick instead of MouseButtonPress. A press lists its own button as held, a release
// lists none.
void DoubleClick(HWND hwnd, QPoint at, Qt::MouseButton button)
{
    Mouse(hwnd, QEvent::MouseButtonPress, at, button, button);
    Mouse(hwnd, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    Mouse(hwnd, QEvent::MouseButtonDblClick, at, button, button);
    Mouse(hwnd, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

// The messages MouseSequence keeps. WM_MOUSEMOVE is among them, so a stray move between the clicks
// would show up in the compared sequence and fail the test.
constexpr UINT kMouseMessages[] = {WM_LBUTTONDOWN, WM_LBUTTONUP,     WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
                                   WM_RBUTTONUP,   WM_RBUTTONDBLCLK, WM_MOUSEMOVE};

// Reduces the log to the mouse message numbers of one window in order of arrival; parameters and
// other kinds of message are dropped.
std::vector<UINT> MouseSequence(HWND hwnd)
{
    std::vector<UINT> order;
    for (const LoggedMessage& m : messageLog)
        if (m.hwnd == hwnd &&
            std::find(std::begin(kMouseMessages), std::end(kMouseMessages), m.message) != std::end(kMouseMessages))
            order.push_back(m.message);
    return order;
}

} // namespace

using WindowInput = WindowTest;

TEST_F(WindowInput, DoubleClicksOnlyForClassesThatAskForThem)
{
    HWND plain = CreateTopLevel(100, 80, "TestWindow");
    HWND dbl = CreateTopLevel(100, 80, "TestDblClk");
    messageLog.clear();
    DoubleClick(plain, {5, 6}, Qt::LeftButton);
    DoubleClick(dbl, {5, 6}, Qt::LeftButton);
    DoubleClick(dbl, {5, 6}, Qt::RightButton);
    // Without double clicks in the class, the second press is an ordinary button-down, so the same
    // four events read down, up, down, up.
    EXPECT_EQ(MouseSequence(plain), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(MouseSequence(dbl), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                                                     WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_RBUTTONUP}));
    const auto dblclk = Received(dbl, WM_LBUTTONDBLCLK);
    // An ASSERT, because dblclk[0] must not be read from an empty vector.
    ASSERT_EQ(dblclk.size(), 1u);
    EXPECT_EQ(PointFromLParam(dblclk[0].lParam), (POINT{5, 6}));
}

TEST_F(WindowInput, MouseMessagesCarryTheButtonsAndShiftAndCtrl)
{
    HWND hwnd = CreateTopLevel();
    // The expected value holds while only the left button is down. The move adds MK_RBUTTON to it
    // and the release takes MK_LBUTTON away: with Shift the three messages carry MK_LBUTTON |
    // MK_SHIFT, then also MK_RBUTTON, then MK_SHIFT alone.
    struct Case {
        Qt::KeyboardModifiers modifiers;
        WPARAM expected;
    };
    const Case cases[] = {{Qt::NoModifier, MK_LBUTTON},
                          {Qt::ShiftModifier, MK_LBUTTON | MK_SHIFT},
                          {Qt::ControlModifier, MK_LBUTTON | MK_CONTROL},
                          {Qt::ShiftModifier | Qt::ControlModifier, MK_LBUTTON | MK_SHIFT | MK_CONTROL}};
    for (const Case& c : cases) {
        messageLog.clear();
        // Qt reports the buttons held after the event, so the press already includes the left
        // button and the release no longer does. A move has no button that caused it, hence
        // Qt::NoButton.
        Mouse(hwnd, QEvent::MouseButtonPress, {3, 4}, Qt::LeftButton, Qt::LeftButton, c.modifiers);
        Mouse(hwnd, QEvent::MouseMove, {7, 8}, Qt::NoButton, Qt::LeftButton | Qt::RightButton, c.modifiers);
        Mouse(hwnd, QEvent::MouseButtonRelease, {7, 8}, Qt::LeftButton, Qt::NoButton, c.modifiers);
        ASSERT_EQ(Received(hwnd, WM_LBUTTONDOWN).size(), 1u);
        EXPECT_EQ(Received(hwnd, WM_LBUTTONDOWN)[0].wParam, c.expected);
        EXPECT_EQ(Received(hwnd, WM_MOUSEMOVE)[0].wParam, c.expected | MK_RBUTTON);
        EXPECT_EQ(Received(hwnd, WM_MOUSEMOVE)[0].lParam, MakePointLParam(7, 8));
        EXPECT_EQ(Received(hwnd, WM_LBUTTONUP)[0].wParam, c.expected & ~MK_LBUTTON); // released
    }
}

TEST_F(WindowInput, TheCapturingWindowGetsTheMouseInItsOwnCoordinates)
{
    HWND top = CreateTopLevel(300, 200);
    HWND left = Create("TestWindow", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top);
    // This window starts 150 units to the right of the capturing one, so its point (10, 20) is
    // (160, 20) there. That is past the other's width of 100, which shows that captured positions
    // are not clipped to the client area.
    HWND right = Create("TestWindow", WS_CHILD | WS_VISIBLE, 150, 0, 100, 100, top);
    SetCapture(left);
    EXPECT_EQ(GetCapture(), left);
    messageLog.clear();
    Mouse(right, QEvent::MouseMove, {10, 20}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(Received(right, WM_MOUSEMOVE).empty());
    ASSERT_EQ(Received(left, WM_MOUSEMOVE).size(), 1u);
    EXPECT_EQ(PointFromLParam(Received(left, WM_MOUSEMOVE)[0].lParam), (POINT{160, 20})); // outside itself

    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    messageLog.clear();
    // The same move again, now without capture: it must reach the window it was sent to.
    Mouse(right, QEvent::MouseMove, {10, 20}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(Received(right, WM_MOUSEMOVE).size(), 1u);
    EXPECT_TRUE(Received(left, WM_MOUSEMOVE).empty());
}

TEST_F(WindowInput, KeysBecomeVirtualKeysAndTypedCharacters)
{
    HWND hwnd = CreateTopLevel();
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        UINT virtualKey;
    };
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, which has to come back as VK_TAB.
    // Letters and digits have their upper-case ASCII code as virtual key, so Ctrl+P gives 'P'.
    const Case cases[] = {{Qt::Key_Tab, Qt::NoModifier, VK_TAB},       {Qt::Key_Backtab, Qt::ShiftModifier, VK_TAB},
                          {Qt::Key_Space, Qt::NoModifier, VK_SPACE},   {Qt::Key_Return, Qt::NoModifier, VK_RETURN},
                          {Qt::Key_Escape, Qt::NoModifier, VK_ESCAPE}, {Qt::Key_Left, Qt::NoModifier, VK_LEFT},
                          {Qt::Key_Down, Qt::NoModifier, VK_DOWN},     {Qt::Key_PageUp, Qt::NoModifier, VK_PRIOR},
                          {Qt::Key_PageDown, Qt::NoModifier, VK_NEXT}, {Qt::Key_Home, Qt::NoModifier, VK_HOME},
                          {Qt::Key_End, Qt::NoModifier, VK_END},       {Qt::Key_Delete, Qt::NoModifier, VK_DELETE},
                          {Qt::Key_Insert, Qt::NoModifier, VK_INSERT}, {Qt::Key_F1, Qt::NoModifier, VK_F1},
                          {Qt::Key_F6, Qt::NoModifier, VK_F6},         {Qt::Key_P, Qt::ControlModifier, 'P'},
                          {Qt::Key_0, Qt::ControlModifier, '0'},       {Qt::Key_9, Qt::NoModifier, '9'}};
    for (const Case& c : cases) {
        messageLog.clear();
        PressKey(hwnd, c.qtKey, c.modifiers);
        const auto downs = Received(hwnd, WM_KEYDOWN);
        ASSERT_EQ(downs.size(), 1u) << c.qtKey;
        EXPECT_EQ(downs[0].wParam, c.virtualKey) << c.qtKey;
        EXPECT_EQ(Received(hwnd, WM_KEYUP).size(), 1u);
    }
    messageLog.clear();
    // Here the key event also carries text, which adds one WM_CHAR between key-down and key-up. It
    // holds the character as typed, lower-case 'a', and not the upper-case key code.
    PressKey(hwnd, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(Sequence(hwnd, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    EXPECT_EQ(Received(hwnd, WM_CHAR)[0].wParam, WPARAM{'a'});
}

TEST_F(WindowInput, TheScrollBarReportsItsCodesAndTheWindowMovesTheThumb)
{
    HWND hwnd = Create("TestWindow", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 0, 0, 200, 150);
    RECT client;
    GetClientRect(hwnd, &client);
    // The bar takes its width out of the 200 units the window was created with.
    EXPECT_EQ(client.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
    SetScrollRange(hwnd, SB_VERT, 0, 20, FALSE);
    SetScrollPos(hwnd, SB_VERT, 5, TRUE);
    // The real Qt scroll bar inside the window's widget; the test works it directly, as a user
    // would with the mouse.
    auto* bar = WindowWidget(hwnd)->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value(), 5);

    struct Case {
        QAbstractSlider::SliderAction action;
        WORD code;
    };
    const Case cases[] = {{QAbstractSlider::SliderSingleStepAdd, SB_LINEDOWN},
                          {QAbstractSlider::SliderSingleStepSub, SB_LINEUP},
                          {QAbstractSlider::SliderPageStepAdd, SB_PAGEDOWN},
                          {QAbstractSlider::SliderPageStepSub, SB_PAGEUP}};
    for (const Case& c : cases) {
        messageLog.clear();
        // Has the effect of a click on an arrow or on the trough. Nothing here answers the message
        // with SetScrollPos, so both the stored position and the visible thumb must still be at 5
        // afterwards.
        bar->triggerAction(c.action);
        const auto scrolls = Received(hwnd, WM_VSCROLL);
        ASSERT_EQ(scrolls.size(), 1u) << c.code;
        EXPECT_EQ(LOWORD(scrolls[0].wParam), c.code);
        EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 5); // only the window moves the thumb
        EXPECT_EQ(bar->sliderPosition(), 5);
    }

    // Dragging the thumb: track positions, then the final position and the end.
    messageLog.clear();
    // Imitates the mouse: grab the thumb, pull it to 12, let go. With no SetScrollPos in reply,
    // the thumb then falls back from 12 to 5.
    bar->setSliderDown(true);
    bar->setSliderPosition(12);
    bar->setSliderDown(false);
    // Each pair is the scroll code from the low word of wParam and the thumb position from the
    // high word.
    std::vector<std::pair<WORD, WORD>> codes;
    for (const LoggedMessage& m : Received(hwnd, WM_VSCROLL))
        codes.emplace_back(LOWORD(m.wParam), HIWORD(m.wParam));
    EXPECT_EQ(codes,
              (std::vector<std::pair<WORD, WORD>>{{SB_THUMBTRACK, 12}, {SB_THUMBPOSITION, 12}, {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 5);
    EXPECT_EQ(bar->sliderPosition(), 5);

    // The wheel over the client area scrolls by lines.
    messageLog.clear();
    // Qt counts 120 per wheel notch, so -240 is two notches down. Each gives one SB_LINEDOWN, and
    // a single SB_ENDSCROLL closes them both.
    QWheelEvent wheel(QPointF(10, 10), QPointF(ClientWidget(hwnd)->mapToGlobal(QPoint(10, 10))), QPoint(),
                      QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(ClientWidget(hwnd), &wheel);
    codes.clear();
    for (const LoggedMessage& m : Received(hwnd, WM_VSCROLL))
        codes.emplace_back(LOWORD(m.wParam), HIWORD(m.wParam));
    EXPECT_EQ(codes, (std::vector<std::pair<WORD, WORD>>{{SB_LINEDOWN, 0}, {SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}));

    // An empty range hides the bar and gives its width back to the client area.
    messageLog.clear();
    SetScrollRange(hwnd, SB_VERT, 0, 0, FALSE);
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(Received(hwnd, WM_SIZE).size(), 1u);
    // Read as in the Win32 API, the result is the previous position: 0 instead of 5, because the
    // new range had already pulled it in.
    EXPECT_EQ(SetScrollPos(hwnd, SB_VERT, 9, TRUE), 0); // clamped to the range
    EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 0);
}

TEST_F(WindowInput, GetScrollInfoGivesTheWholeThumbPositionWhileItIsDragged)
{
    HWND hwnd = Create("TestWindow", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 0, 0, 200, 150);
    // The maximum and the position lie above 65,535, the most that the 16-bit high word of a
    // scroll message can hold; the negative minimum covers the other end.
    SetScrollRange(hwnd, SB_VERT, -10, 100'000, FALSE);
    SetScrollPos(hwnd, SB_VERT, 70'000, TRUE);
    auto* bar = WindowWidget(hwnd)->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    // A value set beforehand, so that the 0 read back proves the call wrote this member.
    info.nPage = 9;
    ASSERT_TRUE(GetScrollInfo(hwnd, SB_VERT, &info));
    EXPECT_EQ(info.nMin, -10);
    EXPECT_EQ(info.nMax, 100'000);
    EXPECT_EQ(info.nPage, 0u);
    EXPECT_EQ(info.nPos, 70'000);
    EXPECT_EQ(info.nTrackPos, 70'000);

    // While the thumb is dragged the messages carry the low 16 bits, GetScrollInfo the whole.
    messageLog.clear();
    bar->setSliderDown(true);
    bar->setSliderPosition(99'999);
    // The thumb is still held, so there is one track message and no final position yet.
    const auto tracks = Received(hwnd, WM_VSCROLL);
    ASSERT_EQ(tracks.size(), 1u);
    // 99,999 - 65,536 = 34,463 is all that fits in the message.
    EXPECT_EQ(HIWORD(tracks[0].wParam), 99'999 & 0xFFFF);
    SCROLLINFO track;
    track.fMask = SIF_TRACKPOS | SIF_POS;
    ASSERT_TRUE(GetScrollInfo(hwnd, SB_VERT, &track));
    EXPECT_EQ(track.nTrackPos, 99'999);
    EXPECT_EQ(track.nPos, 70'000) << "only the window moves the thumb";
    // Turns the shortened value back into the whole one: 34,463 is the low half of the dragged
    // position and gives 99,999, while 7 does not match it and is returned unchanged.
    EXPECT_EQ(ThumbTrackPosition(hwnd, HIWORD(tracks[0].wParam)), 99'999);
    EXPECT_EQ(ThumbTrackPosition(hwnd, 7), 7) << "a position no drag sent stands as it is";
    bar->setSliderDown(false);
    ASSERT_TRUE(GetScrollInfo(hwnd, SB_VERT, &track));
    EXPECT_EQ(track.nTrackPos, 70'000) << "after the drag: the position";

    // Only the members asked for are filled; a wrong size, an empty mask or no such bar fail.
    SCROLLINFO only;
    only.fMask = SIF_POS;
    only.nMin = only.nMax = only.nTrackPos = 123;
    ASSERT_TRUE(GetScrollInfo(hwnd, SB_VERT, &only));
    EXPECT_EQ(only.nPos, 70'000);
    // The three members still hold their 123 each, 369 in all, so the call left them alone.
    EXPECT_EQ(only.nMin + only.nMax + only.nTrackPos, 3 * 123);
    SCROLLINFO wrong;
    wrong.cbSize = sizeof(SCROLLINFO) - 4;
    wrong.fMask = SIF_ALL;
    SCROLLINFO empty;
    SCROLLINFO all;
    all.fMask = SIF_ALL;
    EXPECT_FALSE(GetScrollInfo(hwnd, SB_VERT, &wrong));
    EXPECT_FALSE(GetScrollInfo(hwnd, SB_VERT, &empty));
    // The window was created with WS_VSCROLL only. Size and mask of this structure are valid, so
    // the absent horizontal bar is the sole reason to fail.
    EXPECT_FALSE(GetScrollInfo(hwnd, SB_HORZ, &all));
    EXPECT_FALSE(GetScrollInfo(hwnd, SB_VERT, nullptr));
}

TEST_F(WindowInput, KeysGoToTheFocusWindow)
{
    HWND top = CreateTopLevel(200, 100);
    HWND grid = Create("TestWindow", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top);
    SetFocus(grid);
    messageLog.clear();
    // The event goes to the parent's widget although the child has the focus: the window set by
    // SetFocus decides, not the widget Qt delivered to. The second half checks the opposite
    // direction, from child to parent.
    PressKey(top, Qt::Key_Right);
    EXPECT_TRUE(Received(top, WM_KEYDOWN).empty());
    ASSERT_EQ(Received(grid, WM_KEYDOWN).size(), 1u);
    EXPECT_EQ(Received(grid, WM_KEYDOWN)[0].wParam, WPARAM{VK_RIGHT});
    SetFocus(top);
    messageLog.clear();
    PressKey(grid, Qt::Key_Left);
    EXPECT_EQ(Received(top, WM_KEYDOWN).size(), 1u);
}
