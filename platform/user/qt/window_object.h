// The window object behind an HWND, for the files of the platform layer that implement the
// window functions. Everything else uses the handle and the functions of window.h.
#pragma once
#include <QCursor>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QSize>
#include <QMargins>
#include <QRect>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/user/window.h"
#include "platform/user/window_paint.h"
#include "platform/user/qt/window_qt.h"

class QMenuBar;
class QScrollBar;
class WindowClient;
class WindowFrame;

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    ResourceId menuName;
};

// What the procedure of a class of the window layer (the dialog manager, a control) keeps
// for one window; it lives as long as the window object.
struct WindowClassState {
    WindowClassState() = default;
    WindowClassState(const WindowClassState&) = delete;
    WindowClassState& operator=(const WindowClassState&) = delete;
    virtual ~WindowClassState() = default;
};

struct ScrollBarState {
    int min = 0;
    int max = 100;
    int pos = 0;
    int trackPos = 0;      // the thumb's place while it is dragged
    bool tracking = false; // a drag of the thumb is in progress
    bool shown = false;
    bool enabled = true;
};

struct WindowObject {
    std::shared_ptr<WindowClass> windowClass;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;
    HWND parent = nullptr; // the parent of a child window
    HWND owner = nullptr;  // the owner of a pop-up
    HINSTANCE instance = nullptr;
    std::string text;
    std::vector<LONG_PTR> extra; // the extra window bytes, one pointer-sized slot per 4 bytes
    LONG_PTR userData = 0;
    HMENU menu = nullptr;
    bool destroying = false;
    // While the window is full screen: the rectangle it had before, and whether it was
    // maximised (window_full_screen.h).
    struct FullScreenFrom {
        RECT rect;
        bool maximized = false;
    };
    std::optional<FullScreenFrom> fullScreenFrom;

    // The widgets: the frame is the whole window, the client widget its client area.
    QPointer<WindowFrame> frame;
    QPointer<WindowClient> client;
    QPointer<QScrollBar> verticalBar;
    QPointer<QMenuBar> menuBar;
    QPointer<QWidget> native; // the Qt widget of a standard control, filling the client area
    QSize clientSize{-1, -1}; // as last reported by WM_SIZE

    // Painting: the surface shown in the client area and what still needs painting. The
    // surface holds pixelRatio pixels per unit of the client area on each axis.
    QImage surface;
    double pixelRatio = 1.0;
    QRegion updateRegion;
    bool erasePending = false;
    bool eraseAnswered = true; // the last WM_ERASEBKGND said it erased (PAINTSTRUCT fErase)
    QRegion painted;           // painted since BeginPaint, shown at EndPaint

    ScrollBarState vertical;
    std::map<UINT, int> timers; // window timer id -> Qt timer id of the client widget

    HWND lastFocusedChild = nullptr; // the child that had the focus last (a dialog gives it back)

    // The window manager's frame of a top-level window: the frame rectangle last asked for
    // while the manager has not yet told its frame extents, whether it has told them, and
    // the extents around the normal (not maximised, not full-screen) window.
    std::optional<QRect> requestedFrame;
    bool placeWhenConfigured = false; // restored: placed once the manager has configured it
    QRect lastPlacedFrame;            // the frame the program placed last
    bool frameExtentsKnown = false;
    QMargins normalExtents;
    bool watchingExposure = false;
    std::shared_ptr<WindowClassState> classState;
};

// The live window behind a handle, or null for a destroyed or unknown handle.
WindowObject* FindWindowObject(HWND hwnd);

// The window whose frame or client widget contains the widget, or null.
HWND WindowFromWidget(const QWidget* widget);

// Live windows whose parent or owner is the given window, oldest first.
std::vector<HWND> WindowChildren(HWND hwnd);

// The state that a class procedure keeps for the window, when it is of that type.
template <typename State>
std::shared_ptr<State> ClassStateOf(HWND hwnd)
{
    WindowObject* w = FindWindowObject(hwnd);
    return w != nullptr ? std::dynamic_pointer_cast<State>(w->classState) : nullptr;
}

// The classes every program has without registering them (the dialog class and the standard
// controls) belong to the dialog room above the windows, which hands its registration here.
// The window layer runs it before it looks up or registers a class, once, and again after a
// reset of the platform has forgotten the classes.
using SystemClassRegistrar = void (*)();
void SetSystemClassRegistrar(SystemClassRegistrar registrar);
void EnsureSystemClasses();
void ForgetSystemClasses();

// The frame of a top-level window (window_frame.cpp). A top-level window's rectangle, as
// MoveWindow, SetWindowPos and GetWindowRect take it, is its whole frame, title bar and
// borders included; the client widget's geometry lies inside the frame extents. Until the
// window manager has told them (once the window is first shown), an estimate stands in and
// the asked-for rectangle is applied again when they arrive.
QRect FrameRect(const WindowObject& w); // screen coordinates
QRect ClientGeometryForFrame(WindowObject& w, const QRect& frame);
QRect NormalFrameRect(const WindowObject& w);   // the rectangle the window has when restored
void WatchFrameExtents(HWND hwnd);              // the window was shown
void FrameExposed(HWND hwnd);                   // the window manager mapped the window
void FrameStateChanged(HWND hwnd);              // maximised, restored, full screen
void FrameMoved(HWND hwnd);                     // the window system moved or sized it
void SetTopmost(WindowObject& w, bool topmost); // changes the stacking only

// Places the menu bar, the scroll bar and the client area inside the frame; sends WM_SIZE
// when the client size changed and resizes the surface.
void LayoutWindow(HWND hwnd);

// The parts of painting that window creation, layout and the default procedure use.
void ResizeSurface(HWND hwnd, QSize size);
// The size of the surface in units (the client area's size), and whether it differs from size
// or from the ratio the window's screen has now.
QSize SurfaceUnits(const WindowObject& w);
bool SurfaceNeedsResize(HWND hwnd, QSize size);
void PaintNow(HWND hwnd);      // the paint cycle when the update region is not empty
void SchedulePaint(HWND hwnd); // asks Qt for a repaint of the client widget
LRESULT EraseWithClassBrush(HWND hwnd, HDC dc);
void ValidateAll(HWND hwnd);                                         // WM_PAINT of the default procedure
void ShowSurface(HWND hwnd, QWidget& client, const QRegion& region); // the client widget's paintEvent
void ReleaseWindowDCs(HWND hwnd);                                    // the window is being destroyed

// Qt moved its keyboard focus into a window (or out of all of them, for null).
void FocusChangedByQt(HWND hwnd);

// The Qt scroll bar of the window's vertical bar, made on first use (scroll bar layer).
QScrollBar* EnsureVerticalBar(HWND hwnd);

// The Qt cursor of a cursor handle (the arrow for a handle that is not live).
QCursor QtCursor(HCURSOR cursor);
