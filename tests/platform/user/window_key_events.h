// Key presses sent to a window's client widget as Qt delivers them.
#pragma once
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/user/qt/window_qt.h"

inline void PressKey(HWND hwnd, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    // The press may destroy the window; its widget lives on until the event loop runs.
    QWidget* client = ClientWidget(hwnd);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(client, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(client, &release);
}
