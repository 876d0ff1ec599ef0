// The widgets of a window: the frame is the whole window (menu bar, scroll bar and client
// area inside it); the client widget shows the window's surface and turns Qt's input into
// window messages.
#pragma once
#include <QWidget>

#include "platform/kernel/win_types.h"

class WindowFrame : public QWidget {
public:
    WindowFrame(HWND hwnd, QWidget* parent, Qt::WindowFlags flags);
    HWND hwnd() const { return hwnd_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    // The native window's exposure: the window manager has mapped it with its frame.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HWND hwnd_;
};

class WindowClient : public QWidget {
public:
    WindowClient(HWND hwnd, QWidget* parent);
    HWND hwnd() const { return hwnd_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    HWND hwnd_;
};
