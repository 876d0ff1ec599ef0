/*
 * Switches a top-level window into and out of full screen, with fullScreenFrom serving both as the
 * saved state and as the flag that the mode is on. Entering records the rectangle and zoom state
 * before the menu bar and frame change. Leaving copies them out, clears the record and then
 * restores the window. Either way the window is laid out again and invalidated whole.
 */
#include "platform/user/window_full_screen.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

#include "platform/user/batch_mode.h"
#include "platform/user/window.h"
#include "platform/user/qt/window_object.h"
#include "platform/user/qt/window_widgets.h"

namespace {

QRect ScreenOf(const WindowFrame& frame)
{
    const QScreen* screen = frame.screen() != nullptr ? frame.screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry() : frame.geometry();
}

} // namespace

BOOL SetWindowFullScreen(HWND hwnd, BOOL fullScreen)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || !w->frame || (w->style & WS_CHILD) != 0)
        return FALSE;
    const bool on = fullScreen != FALSE;
    // Asking for the state the window is already in changes nothing; a second entry would
    // otherwise save the full-screen rectangle over the one to return to.
    if (on == w->fullScreenFrom.has_value())
        return TRUE;
    if (on) {
        RECT before{};
        GetWindowRect(hwnd, &before);
        w->fullScreenFrom = WindowObject::FullScreenFrom{before, IsZoomed(hwnd) != FALSE};
        if (w->menuBar)
            w->menuBar->hide();
        // The window system takes the frame away and keeps the normal rectangle; off the
        // screen (batch mode) the window simply covers it.
        if (IsBatchMode())
            w->frame->setGeometry(ScreenOf(*w->frame));
        else
            w->frame->showFullScreen();
    } else {
        const RECT before = w->fullScreenFrom->rect;
        const bool maximized = w->fullScreenFrom->maximized;
        // Cleared before the frame changes, so IsWindowFullScreen already answers FALSE during the
        // calls below.
        w->fullScreenFrom.reset();
        if (w->menuBar)
            w->menuBar->show();
        if (IsBatchMode())
            SetWindowPos(hwnd, nullptr, before.left, before.top, before.right - before.left, before.bottom - before.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        else if (maximized)
            w->frame->showMaximized();
        else
            w->frame->showNormal();
    }
    LayoutWindow(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

BOOL IsWindowFullScreen(HWND hwnd)
{
    const WindowObject* w = FindWindowObject(hwnd);
    return w != nullptr && w->fullScreenFrom ? TRUE : FALSE;
}
