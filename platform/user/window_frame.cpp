// The window manager's frame around a top-level window: a top-level window's rectangle is
// the whole frame (title bar and borders), its client widget lies inside the frame extents.
// The extents are known once the manager has mapped the window; before that an estimate
// places the client, and the rectangle asked for is placed again when they arrive.
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "platform/user/qt/window_object.h"
#include "platform/user/qt/window_widgets.h"

namespace {

// A thin border and a title bar, as most window managers draw them.
const QMargins kEstimatedExtents(1, 20, 1, 5);

// A restored window's extents are those of its normal frame only once the window manager
// has configured it and announced them anew; placing waits for the configuration, but not
// longer than the first of these times, and looks again at the others.
constexpr int kMostWaitForConfigureMs = 300;
constexpr int kRecheckMs[] = {150, 600};

bool IsTopLevel(const WindowObject& w) { return (w.style & WS_CHILD) == 0; }

// A top-level window that the window manager frames. Frameless pop-ups have none, and the
// offscreen platform draws none.
bool HasManagerFrame(const WindowObject& w)
{
    return IsTopLevel(w) && w.frame && !w.frame->windowFlags().testFlag(Qt::FramelessWindowHint) &&
           QGuiApplication::platformName() != QLatin1String("offscreen");
}

bool IsNormalState(const WindowObject& w)
{
    return (w.frame->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) == 0;
}

QMargins FrameExtents(const WindowObject& w)
{
    if (!HasManagerFrame(w))
        return {};
    if (!w.frameExtentsKnown)
        return kEstimatedExtents;
    // Hidden (also while it is being destroyed), the window manager has taken its frame
    // away: the window keeps the rectangle it had.
    if (!w.frame->isVisible())
        return w.normalExtents;
    const QWindow* window = w.frame->windowHandle();
    return window != nullptr ? window->frameMargins() : QMargins();
}

// The rectangle asked for while the extents were unknown, placed with the real extents; a
// maximised window keeps it for when it is restored.
void PlaceRequestedFrame(HWND hwnd)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || !w->frameExtentsKnown || !w->requestedFrame || !IsNormalState(*w))
        return;
    w->placeWhenConfigured = false;
    const QRect frame = *w->requestedFrame;
    w->requestedFrame.reset();
    w->lastPlacedFrame = frame;
    SetWindowPos(hwnd, nullptr, frame.x(), frame.y(), frame.width(), frame.height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// Placing after the event that asked for it, when the window system's own change is over;
// placed again if extents that arrived late show it elsewhere.
void PlaceRequestedFrameSoon(HWND hwnd, int delayMs)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || !w->requestedFrame)
        return;
    const QRect frame = *w->requestedFrame;
    QTimer::singleShot(delayMs, w->frame, [hwnd] { PlaceRequestedFrame(hwnd); });
    for (const int recheck : kRecheckMs) {
        QTimer::singleShot(delayMs + recheck, w->frame, [hwnd, frame] {
            WindowObject* placed = FindWindowObject(hwnd);
            if (placed != nullptr && !placed->requestedFrame && IsNormalState(*placed) && FrameRect(*placed) != frame &&
                placed->lastPlacedFrame == frame)
                SetWindowPos(hwnd, nullptr, frame.x(), frame.y(), frame.width(), frame.height(),
                             SWP_NOZORDER | SWP_NOACTIVATE);
        });
    }
}

} // namespace

QRect FrameRect(const WindowObject& w)
{
    if (!IsTopLevel(w))
        return QRect(w.frame->mapToGlobal(QPoint(0, 0)), w.frame->size());
    if (w.requestedFrame && !w.frameExtentsKnown)
        return *w.requestedFrame;
    return w.frame->geometry().marginsAdded(FrameExtents(w));
}

QRect ClientGeometryForFrame(WindowObject& w, const QRect& frame)
{
    w.lastPlacedFrame = frame;
    if (HasManagerFrame(w))
        w.requestedFrame = w.frameExtentsKnown ? std::nullopt : std::optional<QRect>(frame);
    const QMargins extents = FrameExtents(w);
    return QRect(frame.x() + extents.left(), frame.y() + extents.top(),
                 std::max(0, frame.width() - extents.left() - extents.right()),
                 std::max(0, frame.height() - extents.top() - extents.bottom()));
}

QRect NormalFrameRect(const WindowObject& w)
{
    if (w.requestedFrame)
        return *w.requestedFrame;
    if (!IsTopLevel(w) || IsNormalState(w))
        return FrameRect(w);
    const QMargins extents = HasManagerFrame(w) && !w.normalExtents.isNull() ? w.normalExtents : FrameExtents(w);
    return w.frame->normalGeometry().marginsAdded(extents);
}

void WatchFrameExtents(HWND hwnd)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || !HasManagerFrame(*w) || w->watchingExposure)
        return;
    if (QWindow* window = w->frame->windowHandle()) {
        window->installEventFilter(w->frame);
        w->watchingExposure = true;
        if (window->isExposed())
            FrameExposed(hwnd);
    }
}

void FrameExposed(HWND hwnd)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || !HasManagerFrame(*w))
        return;
    w->frameExtentsKnown = true;
    if (IsNormalState(*w))
        w->normalExtents = FrameExtents(*w);
    PlaceRequestedFrame(hwnd);
}

void FrameStateChanged(HWND hwnd)
{
    // The extents still are those of the state before until the manager configures the
    // window: the rectangle is placed then.
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || !w->frameExtentsKnown || !w->requestedFrame || !IsNormalState(*w))
        return;
    w->placeWhenConfigured = true;
    PlaceRequestedFrameSoon(hwnd, kMostWaitForConfigureMs);
}

void FrameMoved(HWND hwnd)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || !w->frameExtentsKnown || !IsNormalState(*w))
        return;
    w->normalExtents = FrameExtents(*w);
    if (w->placeWhenConfigured) {
        w->placeWhenConfigured = false;
        PlaceRequestedFrameSoon(hwnd, 0);
    }
}

void SetTopmost(WindowObject& w, bool topmost)
{
    const bool was = (w.exStyle & WS_EX_TOPMOST) != 0;
    if (was == topmost || !IsTopLevel(w) || !w.frame)
        return;
    w.exStyle = topmost ? (w.exStyle | WS_EX_TOPMOST) : (w.exStyle & ~WS_EX_TOPMOST);
    // The window system's stacking hint of the window as it is: changing the widget's flags
    // would make a new native window, which the window manager places anew.
    Qt::WindowFlags flags = w.frame->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, topmost);
    w.frame->overrideWindowFlags(flags);
    if (QWindow* window = w.frame->windowHandle())
        window->setFlags(flags);
}
