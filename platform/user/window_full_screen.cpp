#include "platform/user/window_full_screen.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

#include "platform/user/message_box.h"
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
    if (on == w->normalRect.has_value())
        return TRUE;
    if (on) {
        RECT before{};
        GetWindowRect(hwnd, &before);
        w->normalRect = before;
        if (w->menuBar)
            w->menuBar->hide();
        // The window manager takes the frame away; without one (or off the screen in batch
        // mode) the window simply covers the screen.
        if (IsBatchMode())
            w->frame->setGeometry(ScreenOf(*w->frame));
        else
            w->frame->showFullScreen();
    } else {
        const RECT before = *w->normalRect;
        w->normalRect.reset();
        if (!IsBatchMode())
            w->frame->showNormal();
        if (w->menuBar)
            w->menuBar->show();
        w->frame->setGeometry(QRect(before.left, before.top, before.right - before.left, before.bottom - before.top));
    }
    LayoutWindow(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

BOOL IsWindowFullScreen(HWND hwnd)
{
    const WindowObject* w = FindWindowObject(hwnd);
    return w != nullptr && w->normalRect ? TRUE : FALSE;
}

BOOL GetWindowNormalRect(HWND hwnd, RECT* rect)
{
    const WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || rect == nullptr)
        return FALSE;
    if (w->normalRect) {
        *rect = *w->normalRect;
        return TRUE;
    }
    return GetWindowRect(hwnd, rect);
}
