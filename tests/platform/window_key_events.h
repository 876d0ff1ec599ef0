// Key presses sent to a window's client widget as Qt delivers them.
#pragma once
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/window_qt.h"

inline void PressKey(HWND hwnd, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(ClientWidget(hwnd), &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(ClientWidget(hwnd), &release);
}
