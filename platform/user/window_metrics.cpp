/*
 * Answers queries for system sizes from Qt's primary screen and current style, and from fixed
 * pixel values where no such source is used. It also works before the application object exists:
 * the screen then counts as absent and gives 0, and the bar sizes fall back to constants.
 */
#include "platform/user/window_metrics.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>

namespace {

int ScrollBarExtent()
{
    if (QApplication::instance() == nullptr)
        return 16;
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

int MenuBarHeight()
{
    if (QApplication::instance() == nullptr)
        return 20;
    // A temporary menu bar with one entry is measured, so the height follows the current style and
    // font.
    QMenuBar bar;
    bar.addAction(QStringLiteral("&File"));
    return bar.sizeHint().height();
}

} // namespace

int GetSystemMetrics(int index)
{
    // Even with an application the primary screen may be null, so both screen sizes check for it.
    const QScreen* screen = QGuiApplication::instance() != nullptr ? QGuiApplication::primaryScreen() : nullptr;
    switch (index) {
    case SM_CXSCREEN: return screen != nullptr ? screen->geometry().width() : 0;
    case SM_CYSCREEN: return screen != nullptr ? screen->geometry().height() : 0;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB: return ScrollBarExtent();
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return MenuBarHeight();
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    default: return 0;
    }
}
