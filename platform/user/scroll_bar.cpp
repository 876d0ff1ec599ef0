/*
 * Turns the user's actions on a window's Qt scroll bar into WM_VSCROLL messages and answers the
 * scroll bar calls from the state kept in the window object. Qt's signals reach OnAction and
 * OnRelease, which send the messages; the window's procedure replies by calling SetScrollPos, and
 * SyncBar copies the resulting state back to the widget. The stored range and position are thus
 * what counts, and the widget only shows them. Calls for SB_CTL bypass that state and go to the
 * control as SBM_ messages. A message may destroy the window, so the window object is looked up
 * again after sending.
 */
#include "platform/user/scroll_bar.h"

#include <QEvent>
#include <QScrollBar>
#include <algorithm>

#include "platform/user/message_loop.h"
#include "platform/user/window_messages.h"
#include "platform/user/qt/window_object.h"
#include "platform/user/qt/window_widgets.h"

namespace {

// Packs the code into the low word and the position into the high word. The cast to WORD drops the
// upper bits and keeps a negative position from spreading beyond its word: 70000 travels as 4464
// (70000 - 65536).
WPARAM ScrollCode(WORD code, int pos = 0)
{
    return static_cast<WPARAM>(code) | (static_cast<WPARAM>(static_cast<WORD>(pos)) << 16);
}

// Shows the window's state on its Qt scroll bar, which never moves on its own.
void SyncBar(WindowObject& w)
{
    // While the thumb is held, writing to the bar would pull it from under the pointer. The state
    // is shown after the release, by the Send of SB_ENDSCROLL.
    if (!w.verticalBar || w.verticalBar->isSliderDown())
        return;
    // Moving the slider from code can emit actionTriggered, which would come back into OnAction as
    // if the user had scrolled.
    const QSignalBlocker blocker(w.verticalBar.data());
    w.verticalBar->setRange(w.vertical.min, w.vertical.max);
    // An eighth of the range, but at least 1: a range of 0 to 100 gives 12, a range of 0 to 5
    // gives 1.
    w.verticalBar->setPageStep(std::max(1, (w.vertical.max - w.vertical.min) / 8));
    w.verticalBar->setValue(w.vertical.pos);
    w.verticalBar->setSliderPosition(w.vertical.pos);
    w.verticalBar->setEnabled(w.vertical.enabled);
}

// Sends the code and then shows whatever position the window settled on. The handler may have
// destroyed the window, hence the fresh lookup.
void Send(HWND hwnd, WPARAM code)
{
    SendMessage(hwnd, WM_VSCROLL, code, 0);
    if (WindowObject* w = FindWindowObject(hwnd))
        SyncBar(*w);
}

// A click on an arrow or the page area ends with the button's release.
class EndScrollOnRelease : public QObject {
public:
    explicit EndScrollOnRelease(HWND hwnd, QObject* parent) : QObject(parent), hwnd_(hwnd) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The cast holds because the filter is installed on a QScrollBar alone, in
        // EnsureVerticalBar.
        auto* bar = static_cast<QScrollBar*>(watched);
        // The filter sees the release before the bar does, so a drag still counts as down here.
        // Its SB_ENDSCROLL comes from OnRelease; sending one here too would end the drag twice.
        if (event->type() == QEvent::MouseButtonRelease && !bar->isSliderDown())
            Send(hwnd_, ScrollCode(SB_ENDSCROLL));
        return false;
    }

private:
    HWND hwnd_;
};

// The thumb's whole position while it is dragged, for GetScrollInfo: the messages carry
// only its low 16 bits.
void Track(WindowObject& w, int position)
{
    w.vertical.trackPos = position;
    w.vertical.tracking = true;
}

// The thumb let go: its final position, then the end of the drag.
void OnRelease(HWND hwnd, const QScrollBar& bar)
{
    // Recorded before the message goes out, so that a handler of SB_THUMBPOSITION can read the
    // whole position through GetScrollInfo.
    if (WindowObject* w = FindWindowObject(hwnd))
        Track(*w, bar.sliderPosition());
    SendMessage(hwnd, WM_VSCROLL, ScrollCode(SB_THUMBPOSITION, bar.sliderPosition()), 0);
    if (WindowObject* w = FindWindowObject(hwnd))
        w->vertical.tracking = false;
    // The slider is no longer down, so this also syncs the bar: a window that ignored the drag
    // gets its thumb back at the stored position.
    Send(hwnd, ScrollCode(SB_ENDSCROLL));
}

// Runs inside Qt's actionTriggered signal, when the slider position has changed but the value has
// not yet followed. The position put back at the end is therefore the one that Qt takes as the
// value.
void OnAction(HWND hwnd, QScrollBar& bar, int action)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return;
    // Read before any message is sent, because a handler that calls SetScrollPos syncs the bar and
    // overwrites the slider position.
    const int requested = bar.sliderPosition();
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: Send(hwnd, ScrollCode(SB_LINEDOWN)); break;
    case QAbstractSlider::SliderSingleStepSub: Send(hwnd, ScrollCode(SB_LINEUP)); break;
    case QAbstractSlider::SliderPageStepAdd: Send(hwnd, ScrollCode(SB_PAGEDOWN)); break;
    case QAbstractSlider::SliderPageStepSub: Send(hwnd, ScrollCode(SB_PAGEUP)); break;
    case QAbstractSlider::SliderToMinimum: Send(hwnd, ScrollCode(SB_TOP)); break;
    case QAbstractSlider::SliderToMaximum: Send(hwnd, ScrollCode(SB_BOTTOM)); break;
    case QAbstractSlider::SliderMove:
        if (bar.isSliderDown()) {
            // The thumb follows the pointer while it is dragged.
            Track(*w, requested);
            SendMessage(hwnd, WM_VSCROLL, ScrollCode(SB_THUMBTRACK, requested), 0);
            return;
        }
        // The wheel over the bar: lines.
        for (int i = 0; i < std::abs(requested - w->vertical.pos) && IsWindow(hwnd); ++i)
            SendMessage(hwnd, WM_VSCROLL, ScrollCode(requested < w->vertical.pos ? SB_LINEUP : SB_LINEDOWN), 0);
        // A single SB_ENDSCROLL closes the whole run of line messages.
        Send(hwnd, ScrollCode(SB_ENDSCROLL));
        break;
    default: break;
    }
    if ((w = FindWindowObject(hwnd)) != nullptr) {
        // Qt has moved the slider already; the window decides where it goes.
        const QSignalBlocker blocker(&bar);
        bar.setSliderPosition(w->vertical.pos);
    }
}

} // namespace

// Returns null when the handle is not live or its frame is gone. The bar is a child of the frame,
// beside the client area, and LayoutWindow gives it its place.
QScrollBar* EnsureVerticalBar(HWND hwnd)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || !w->frame)
        return nullptr;
    if (!w->verticalBar) {
        auto* bar = new QScrollBar(Qt::Vertical, w->frame);
        bar->setFocusPolicy(Qt::NoFocus);
        // The filter is the bar's child and is deleted with it.
        bar->installEventFilter(new EndScrollOnRelease(hwnd, bar));
        // The bar is also the context of the connection, which ends with it, so the captured
        // pointer is not used after the bar is gone.
        QObject::connect(bar, &QAbstractSlider::actionTriggered, bar,
                         [hwnd, bar](int action) { OnAction(hwnd, *bar, action); });
        QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [hwnd, bar] { OnRelease(hwnd, *bar); });
        w->verticalBar = bar;
        SyncBar(*w);
    }
    return w->verticalBar;
}

namespace {

void SetShown(HWND hwnd, bool shown)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || EnsureVerticalBar(hwnd) == nullptr || w->vertical.shown == shown)
        return;
    w->vertical.shown = shown;
    // This can send WM_SIZE, whose handler may destroy the window; w must not be used after it.
    LayoutWindow(hwnd);
}

bool IsVertical(int bar) { return bar == SB_VERT || bar == SB_BOTH; }

} // namespace

// Refuses a reversed range, which the clamping here and in SetScrollPos depends on. A position
// outside the new range moves to its nearest end: 80 becomes 50 in a range of 0 to 50. The layout
// comes last because it can run the window's code.
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL)
{
    if (bar == SB_CTL) // a scroll bar control answers for itself
        return SendMessage(hwnd, SBM_SETRANGE, static_cast<WPARAM>(minPos), maxPos) == 0 && IsWindow(hwnd);
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || !IsVertical(bar) || minPos > maxPos || EnsureVerticalBar(hwnd) == nullptr)
        return FALSE;
    w->vertical.min = minPos;
    w->vertical.max = maxPos;
    w->vertical.pos = std::clamp(w->vertical.pos, minPos, maxPos);
    SyncBar(*w);
    SetShown(hwnd, minPos != maxPos);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos)
{
    if (bar == SB_CTL)
        return SendMessage(hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(minPos), reinterpret_cast<LPARAM>(maxPos)) ==
                   0 &&
               IsWindow(hwnd);
    const WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || !IsVertical(bar) || minPos == nullptr || maxPos == nullptr)
        return FALSE;
    *minPos = w->vertical.min;
    *maxPos = w->vertical.max;
    return TRUE;
}

// Clamps the position into the range, so 120 in a range of 0 to 100 is stored as 100. It sends no
// WM_VSCROLL, so a handler of that message can call it without starting another round.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL)
{
    if (bar == SB_CTL)
        return static_cast<int>(SendMessage(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), 0));
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || !IsVertical(bar))
        return 0;
    const int previous = w->vertical.pos;
    w->vertical.pos = std::clamp(pos, w->vertical.min, w->vertical.max);
    SyncBar(*w);
    return previous;
}

int GetScrollPos(HWND hwnd, int bar)
{
    if (bar == SB_CTL)
        return static_cast<int>(SendMessage(hwnd, SBM_GETPOS, 0, 0));
    const WindowObject* w = FindWindowObject(hwnd);
    return w != nullptr && IsVertical(bar) ? w->vertical.pos : 0;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    if (FindWindowObject(hwnd) == nullptr || !IsVertical(bar))
        return FALSE;
    SetShown(hwnd, show != FALSE);
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, int bar, UINT arrows)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || !IsVertical(bar))
        return FALSE;
    // The bar is enabled or disabled as a whole; disabling just one arrow leaves it enabled.
    w->vertical.enabled = arrows != ESB_DISABLE_BOTH;
    SyncBar(*w);
    return TRUE;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info)
{
    // SIF_DISABLENOSCROLL is not part of SIF_ALL, so a mask of that flag alone counts as asking
    // for nothing.
    if (info == nullptr || info->cbSize != sizeof(SCROLLINFO) || (info->fMask & SIF_ALL) == 0)
        return FALSE;
    int minPos = 0;
    int maxPos = 0;
    int pos = 0;
    int trackPos = 0;
    if (bar == SB_CTL) {
        if (!GetScrollRange(hwnd, SB_CTL, &minPos, &maxPos))
            return FALSE;
        pos = trackPos = GetScrollPos(hwnd, SB_CTL);
    } else {
        const WindowObject* w = FindWindowObject(hwnd);
        if (w == nullptr || bar != SB_VERT)
            return FALSE;
        minPos = w->vertical.min;
        maxPos = w->vertical.max;
        pos = w->vertical.pos;
        // trackPos keeps the place of the last drag, so it counts only while a drag is in
        // progress.
        trackPos = w->vertical.tracking ? w->vertical.trackPos : pos;
    }
    if ((info->fMask & SIF_RANGE) != 0) {
        info->nMin = minPos;
        info->nMax = maxPos;
    }
    if ((info->fMask & SIF_PAGE) != 0)
        info->nPage = 0;
    if ((info->fMask & SIF_POS) != 0)
        info->nPos = pos;
    if ((info->fMask & SIF_TRACKPOS) != 0)
        info->nTrackPos = trackPos;
    return TRUE;
}

// With the thumb at 70000 the message reports 4464; the low words agree, so 70000 is returned. If
// the bar stands at 20 and 4464 is reported, the result is 4464.
int ThumbTrackPosition(HWND hwnd, WORD reported)
{
    SCROLLINFO info;
    info.fMask = SIF_TRACKPOS;
    if (GetScrollInfo(hwnd, SB_VERT, &info) && static_cast<WORD>(info.nTrackPos) == reported)
        return info.nTrackPos;
    return reported;
}
