/*
 * Turns Qt widget events into calls and messages of the window layer. A frame widget passes on
 * closing, geometry, activation, state and expose events; a client widget passes on painting,
 * mouse, wheel, keys, focus and timers. The handlers hand on their window handle and leave the
 * decision to the called function or the window procedure. Several handlers test IsWindow first,
 * because a Qt event can arrive while the handle is not valid, and a message sent earlier in the
 * same handler may have destroyed the window.
 */
#include "platform/user/qt/window_widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTimerEvent>
#include <QWheelEvent>
#include <QWindow>

#include "platform/user/input.h"
#include "platform/user/message_loop.h"
#include "platform/user/timer.h"
#include "platform/user/qt/window_object.h"
#include "platform/user/qt/user_qt.h"

WindowFrame::WindowFrame(HWND hwnd, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), hwnd_(hwnd)
{
    // With this policy Qt never moves the focus here by Tab or click; setFocus still works.
    setFocusPolicy(Qt::NoFocus);
    // An explicit hide keeps a child frame hidden when its parent is shown.
    hide();
}

void WindowFrame::closeEvent(QCloseEvent* event)
{
    // The window decides: WM_CLOSE destroys it unless its procedure says otherwise.
    event->ignore();
    // The procedure runs inside this call and may destroy the window, so nothing after it may use
    // the handle.
    SendMessage(hwnd_, WM_CLOSE, 0, 0);
}

void WindowFrame::resizeEvent(QResizeEvent*)
{
    // The layout follows each size change, for child frames too; just a top-level frame also
    // reports its geometry.
    LayoutWindow(hwnd_);
    if (isWindow())
        FrameMoved(hwnd_);
}

void WindowFrame::moveEvent(QMoveEvent*)
{
    if (isWindow() && IsWindow(hwnd_))
        FrameMoved(hwnd_);
}

void WindowFrame::changeEvent(QEvent* event)
{
    // An activated top-level window takes the keys unless one of its windows has them.
    // An activated window may realise its palette first.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isWindow() && IsWindow(hwnd_)) {
        SendMessage(hwnd_, WM_QUERYNEWPALETTE, 0, 0);
        // Read after the palette message, whose handler may have moved the focus or destroyed the
        // window; hence also the second IsWindow test.
        HWND focus = GetFocus();
        if (IsWindow(hwnd_) && focus != hwnd_ && !IsChild(hwnd_, focus))
            SetFocus(hwnd_);
    }
    if (event->type() == QEvent::WindowStateChange && isWindow() && IsWindow(hwnd_))
        FrameStateChanged(hwnd_);
    QWidget::changeEvent(event);
}

bool WindowFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends Expose to the QWindow, not to the widget, so it is visible just to a filter on
    // windowHandle(). Hiding sends it too, which isExposed() sorts out.
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed() && IsWindow(hwnd_))
        FrameExposed(hwnd_);
    return QWidget::eventFilter(watched, event);
}

void WindowFrame::keyPressEvent(QKeyEvent* event) { DeliverKeyEvent(hwnd_, *event, true); }
void WindowFrame::keyReleaseEvent(QKeyEvent* event) { DeliverKeyEvent(hwnd_, *event, false); }
// False makes Qt treat Tab as an ordinary key, so it reaches keyPressEvent.
bool WindowFrame::focusNextPrevChild(bool) { return false; }

WindowClient::WindowClient(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd)
{
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, Qt reports moves just while a button is held.
    setMouseTracking(true);
    // Qt clears nothing under an opaque widget, so ShowSurface has to cover the whole event
    // region.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void WindowClient::paintEvent(QPaintEvent* event) { ShowSurface(hwnd_, *this, event->region()); }
void WindowClient::mousePressEvent(QMouseEvent* event) { DeliverMouseEvent(hwnd_, *event); }
void WindowClient::mouseReleaseEvent(QMouseEvent* event) { DeliverMouseEvent(hwnd_, *event); }
// Qt sends this in place of the second press, so a double click arrives as press, release, double
// click, release.
void WindowClient::mouseDoubleClickEvent(QMouseEvent* event) { DeliverMouseEvent(hwnd_, *event); }
void WindowClient::mouseMoveEvent(QMouseEvent* event) { DeliverMouseEvent(hwnd_, *event); }
void WindowClient::wheelEvent(QWheelEvent* event) { DeliverWheelEvent(hwnd_, *event); }
void WindowClient::keyPressEvent(QKeyEvent* event) { DeliverKeyEvent(hwnd_, *event, true); }
void WindowClient::keyReleaseEvent(QKeyEvent* event) { DeliverKeyEvent(hwnd_, *event, false); }

void WindowClient::focusInEvent(QFocusEvent*)
{
    if (IsWindow(hwnd_))
        FocusChangedByQt(hwnd_);
}

void WindowClient::focusOutEvent(QFocusEvent* event)
{
    // Opening a menu or deactivating the program keeps the focus window, as it does on
    // Windows; the focus moving elsewhere takes it away.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    // If Qt's focus went to another window's widget, that widget's focusInEvent reports the
    // change; clearing here as well would announce a moment without focus.
    if (GetFocus() == hwnd_ && WindowFromWidget(QApplication::focusWidget()) == nullptr)
        FocusChangedByQt(nullptr);
}

void WindowClient::timerEvent(QTimerEvent* event) { DeliverTimer(hwnd_, event->timerId()); }
bool WindowClient::focusNextPrevChild(bool) { return false; }
