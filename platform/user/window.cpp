/*
 * Keeps the tables of window classes and live windows, and carries out the window calls on Qt
 * widgets. A handle leads through FindWindowObject to a WindowObject, whose frame widget holds the
 * client widget, the menu bar and the scroll bar. Calls change that object and its widgets and
 * tell the window's procedure by messages; a handler may destroy the window, so a handle needs a
 * new lookup after a message. Destroyed objects leave the table at once but are freed later, so
 * pointers still held further up the call stack stay readable. Creating a window needs a
 * QApplication.
 */
#include "platform/user/window.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cctype>

#include "platform/kernel/handle_table.h"
#include "platform/gdi/qt/gdi_font.h"
#include "platform/gdi/gdi_icon.h"
#include "platform/user/batch_mode.h"
#include "platform/user/message_loop.h"
#include "platform/user/timer.h"
#include "platform/user/user_state.h"
#include "platform/user/window_metrics.h"
#include "platform/user/qt/window_object.h"
#include "platform/user/qt/window_widgets.h"
#include "platform/gdi/qt/gdi_qt.h"

namespace {

// Qt's offscreen platform (tests, batch runs) has no stacking order and warns on raise().
void Raise(QWidget& frame)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        frame.raise();
}

// Windows share ownership of their class, so a class object outlives its removal from this list
// for as long as a window object refers to it.
std::vector<std::shared_ptr<WindowClass>> classes;
// Window handles hold a slot of this table and its generation, so a handle of a destroyed
// window never names a newer one.
constexpr std::uint8_t kWindowHandleTag = 0x57;
HandleTable<std::unique_ptr<WindowObject>> liveWindows(kWindowHandleTag);
std::vector<HWND> windowOrder; // creation order; top-level windows raised move to the back
std::vector<std::unique_ptr<WindowObject>> destroyedWindows;
// This handle and the capture below may name a window that is gone; GetFocus and GetCapture check
// that and answer null.
HWND focusWindow = nullptr;
HWND captureWindow = nullptr;
SystemClassRegistrar systemClassRegistrar = nullptr;
bool systemClassesRegistered = false;

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values, which a plain char above 127 can
               // have, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::shared_ptr<WindowClass> FindClass(std::string_view name)
{
    for (const auto& c : classes)
        if (SameName(c->name, name))
            return c;
    return nullptr;
}

bool IsTopLevel(const WindowObject& w) { return (w.style & WS_CHILD) == 0; }

// Window objects are freed only once the messages that led to their destruction are
// over, so code still running for such a message never meets freed memory.
void ScheduleFreeingDestroyed()
{
    // The first object parked starts the one-shot timer, and those that follow before it fires are
    // freed by the same shot. Without an application object they wait for ResetUserState.
    if (destroyedWindows.size() != 1 || QCoreApplication::instance() == nullptr)
        return;
    QTimer::singleShot(0, QCoreApplication::instance(), [] { destroyedWindows.clear(); });
}

// The screen area of the window's widgets (a top-level window's without the window
// manager's decorations), where a point finds the window.
QRect WidgetScreenRect(const WindowObject& w)
{
    // A top-level widget's geometry is already in screen coordinates; a child's is relative to its
    // parent and has to be mapped.
    if (IsTopLevel(w))
        return w.frame->geometry();
    return QRect(w.frame->mapToGlobal(QPoint(0, 0)), w.frame->size());
}

// Shows or hides the frame as the WS_VISIBLE style says. Batch mode keeps top-level
// windows off the screen.
void ApplyVisibility(WindowObject& w)
{
    if (!w.frame)
        return;
    const bool shown = (w.style & WS_VISIBLE) != 0;
    // The style keeps WS_VISIBLE in batch mode, so IsWindowVisible answers as it would with the
    // window on screen.
    if (IsTopLevel(w) && IsBatchMode()) {
        w.frame->setVisible(false);
        return;
    }
    w.frame->setVisible(shown);
}

// The area is in the coordinates of the parent's client area, which is where a child's frame lies.
// A top-level window uncovers nothing of this kind.
void InvalidateParentArea(const WindowObject& w, QRect area)
{
    if (IsTopLevel(w) || area.isEmpty())
        return;
    // QRect's right and bottom name the last pixel inside, while RECT's lie one past it: an area
    // at 10 with a width of 20 has right() 29 and becomes 30.
    const RECT r{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    InvalidateRect(w.parent, &r, TRUE);
}

// The front of the stacking is the end of the vector, where WindowFromPoint starts. The move also
// changes the order in which WindowChildren lists the window.
void MoveToFrontOfOrder(HWND hwnd)
{
    const auto found = std::find(windowOrder.begin(), windowOrder.end(), hwnd);
    if (found != windowOrder.end()) {
        windowOrder.erase(found);
        windowOrder.push_back(hwnd);
    }
}

// The class cursor over the client area and the class icon of a top-level window.
void ShowClassLook(WindowObject& w)
{
    if (!w.frame || !w.client)
        return;
    // Without a class cursor the client widget goes back to showing the cursor of its parent
    // widget.
    if (w.windowClass->cursor != nullptr)
        w.client->setCursor(QtCursor(w.windowClass->cursor));
    else
        w.client->unsetCursor();
    if (IsTopLevel(w) && w.windowClass->icon != nullptr)
        w.frame->setWindowIcon(QIcon(QPixmap::fromImage(IconImage(w.windowClass->icon))));
}

// Moves the focus and sends both focus messages. moveQtFocus is false when Qt has already moved
// its own focus and only the window side has to follow.
void ChangeFocus(HWND hwnd, bool moveQtFocus)
{
    HWND old = focusWindow;
    if (old == hwnd)
        return;
    // Set before Qt is told: a focus change that Qt reports back for the same window then finds
    // nothing to do and ends at the check above.
    focusWindow = hwnd;
    if (moveQtFocus && hwnd == nullptr)
        if (QWidget* widget = FocusWidget(old))
            widget->clearFocus();
    if (moveQtFocus)
        if (QWidget* widget = FocusWidget(hwnd))
            widget->setFocus(Qt::OtherFocusReason);
    // Every ancestor remembers which of its children had the focus, so that a dialog
    // activated again can give it back.
    for (WindowObject* w = FindWindowObject(hwnd); w != nullptr && (w->style & WS_CHILD) != 0;
         w = FindWindowObject(w->parent))
        if (WindowObject* parent = FindWindowObject(w->parent))
            parent->lastFocusedChild = hwnd;
    if (FindWindowObject(old) != nullptr)
        SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The handler of WM_KILLFOCUS may have moved the focus on or destroyed the new window; in
    // either case WM_SETFOCUS would be out of date and is left out.
    if (focusWindow == hwnd && FindWindowObject(hwnd) != nullptr)
        SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

} // namespace

// The object is owned by the table. A pointer kept across a message still points to memory after
// the window is destroyed, but no longer to a live window, so callers look it up again.
WindowObject* FindWindowObject(HWND hwnd)
{
    auto* found = liveWindows.Find(reinterpret_cast<std::uintptr_t>(hwnd));
    return found != nullptr ? found->get() : nullptr;
}

// Climbs from the widget to the nearest client or frame, so a control's Qt widget or a scroll bar
// leads to its window. The climb ends there even if that window is dead: the answer is then null
// and not an outer window.
HWND WindowFromWidget(const QWidget* widget)
{
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (const auto* client = dynamic_cast<const WindowClient*>(widget))
            return FindWindowObject(client->hwnd()) != nullptr ? client->hwnd() : nullptr;
        if (const auto* frame = dynamic_cast<const WindowFrame*>(widget))
            return FindWindowObject(frame->hwnd()) != nullptr ? frame->hwnd() : nullptr;
    }
    return nullptr;
}

// The result is a copy, so DestroyWindow can destroy the windows in it while it walks the list.
std::vector<HWND> WindowChildren(HWND hwnd)
{
    std::vector<HWND> children;
    for (HWND h : windowOrder) {
        const WindowObject* w = FindWindowObject(h);
        if (w != nullptr && (w->parent == hwnd || w->owner == hwnd))
            children.push_back(h);
    }
    return children;
}

QWidget* WindowWidget(HWND hwnd)
{
    WindowObject* w = FindWindowObject(hwnd);
    return w != nullptr ? w->frame.data() : nullptr;
}

QWidget* ClientWidget(HWND hwnd)
{
    WindowObject* w = FindWindowObject(hwnd);
    return w != nullptr ? w->client.data() : nullptr;
}

QWidget* FocusWidget(HWND hwnd)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return nullptr;
    return w->native ? w->native.data() : w->client.data();
}

// Takes the menu bar off the top and the scroll bar off the right, and gives the client area the
// rest. With a frame of 640 by 480, a menu bar 20 high and a scroll bar 16 wide, the client area
// is 624 by 460 at (0, 20). Parts are limited to the frame's size, so a tiny frame gives an empty
// client area and not a negative one.
void LayoutWindow(HWND hwnd)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || !w->frame || !w->client)
        return;
    const int width = w->frame->width();
    const int height = w->frame->height();
    int top = 0;
    if (w->menuBar && !w->fullScreenFrom) { // a full-screen window shows no menu bar
        const int menuHeight = std::min(height, w->menuBar->sizeHint().height());
        w->menuBar->setGeometry(0, 0, width, menuHeight);
        top = menuHeight;
    }
    int barWidth = 0;
    if (w->verticalBar) {
        if (w->vertical.shown) {
            barWidth = std::min(width, GetSystemMetrics(SM_CXVSCROLL));
            w->verticalBar->setGeometry(width - barWidth, top, barWidth, height - top);
        }
        w->verticalBar->setVisible(w->vertical.shown);
    }
    w->client->setGeometry(0, top, std::max(0, width - barWidth), std::max(0, height - top));
    const QSize size = w->client->size();
    if (w->native)
        w->native->setGeometry(QRect(QPoint(0, 0), size));
    // The surface gets its new size before WM_SIZE is sent, so a handler that draws already finds
    // one that fits.
    if (SurfaceNeedsResize(hwnd, size))
        ResizeSurface(hwnd, size);
    // The size starts as -1 by -1, which holds WM_SIZE back until CreateWindowEx has sent
    // WM_CREATE and the first WM_SIZE.
    if (w->clientSize.width() >= 0 && size != w->clientSize) {
        // Stored before sending, so that a layout started by the handler does not report the same
        // size again.
        w->clientSize = size;
        SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                    MAKELPARAM(static_cast<WORD>(size.width()), static_cast<WORD>(size.height())));
    }
}

void SetSystemClassRegistrar(SystemClassRegistrar registrar)
{
    systemClassRegistrar = registrar;
    // A new registrar has to run even if an earlier one already did.
    systemClassesRegistered = false;
}

void EnsureSystemClasses()
{
    if (systemClassesRegistered || systemClassRegistrar == nullptr)
        return;
    // Set before the call, because each RegisterClass that the registrar makes comes back to this
    // function and would otherwise run it again.
    systemClassesRegistered = true;
    systemClassRegistrar();
}

void ForgetSystemClasses() { systemClassesRegistered = false; }

// Returns 0 for an empty name, a missing procedure or a name already taken, where upper and lower
// case count as the same. Negative extra sizes are taken as 0.
ATOM RegisterClass(const WNDCLASS& wc)
{
    EnsureSystemClasses();
    if (wc.lpszClassName.empty() || wc.lpfnWndProc == nullptr || FindClass(wc.lpszClassName) != nullptr)
        return 0;
    auto c = std::make_shared<WindowClass>();
    c->name = wc.lpszClassName;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->clsExtra = std::max(0, wc.cbClsExtra);
    c->wndExtra = std::max(0, wc.cbWndExtra);
    c->instance = wc.hInstance;
    c->icon = wc.hIcon;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    c->menuName = wc.lpszMenuName;
    classes.push_back(std::move(c));
    // The third class in the list gives 0xC003. The value tells success from 0; windows are
    // created by class name.
    return static_cast<ATOM>(0xC000 + classes.size());
}

// Fails for an unknown class and while a live window still uses the class.
BOOL UnregisterClass(std::string_view className, HINSTANCE)
{
    const auto c = FindClass(className);
    if (c == nullptr)
        return FALSE;
    bool inUse = false;
    liveWindows.ForEach(
        [&](std::uintptr_t, const std::unique_ptr<WindowObject>& w) { inUse = inUse || w->windowClass == c; });
    if (inUse)
        return FALSE;
    classes.erase(std::find(classes.begin(), classes.end(), c));
    return TRUE;
}

BOOL GetClassInfo(HINSTANCE, std::string_view className, WNDCLASS* out)
{
    EnsureSystemClasses();
    const auto c = FindClass(className);
    if (c == nullptr || out == nullptr)
        return FALSE;
    *out = WNDCLASS{c->style, c->proc,   c->clsExtra,   c->wndExtra, c->instance,
                    c->icon,  c->cursor, c->background, c->menuName, c->name};
    return TRUE;
}

// Builds the window in a fixed order: table entry, widgets, menu, layout, then WM_CREATE, WM_SIZE
// and WM_MOVE, and at last the showing. Returns null when there is no QApplication, the class is
// unknown, a child has no live parent with a client area, WM_CREATE answers -1, or a handler
// destroys the window on the way.
HWND CreateWindowEx(DWORD exStyle, std::string_view className, std::string_view title, DWORD style, int x, int y,
                    int width, int height, HWND parent, MenuOrId menuOrId, HINSTANCE instance, void* param)
{
    if (QApplication::instance() == nullptr)
        return nullptr;
    EnsureSystemClasses();
    const auto windowClass = FindClass(className);
    if (windowClass == nullptr)
        return nullptr;
    const bool child = (style & WS_CHILD) != 0;
    // The owner of a top-level window is a top-level window: a child given as owner stands
    // for its top-level ancestor.
    if (!child)
        while (FindWindowObject(parent) != nullptr && (FindWindowObject(parent)->style & WS_CHILD) != 0)
            parent = FindWindowObject(parent)->parent;
    // A parent that is not live makes a child fail, but leaves a top-level window simply without
    // an owner.
    WindowObject* parentObject = FindWindowObject(parent);
    if (child && (parentObject == nullptr || !parentObject->client))
        return nullptr;

    auto object = std::make_unique<WindowObject>();
    WindowObject& w = *object;
    // The widgets need the handle, so the object enters the table first. Only the unique_ptr
    // moves, not the object, so the reference w stays valid.
    HWND hwnd = reinterpret_cast<HWND>(liveWindows.Insert(std::move(object)));
    w.windowClass = windowClass;
    w.proc = windowClass->proc;
    // Held back so that ShowWindow at the end sees a change from hidden to visible and sends
    // WM_SHOWWINDOW.
    w.style = style & ~WS_VISIBLE;
    w.exStyle = exStyle & ~WS_EX_TOPMOST;
    w.instance = instance;
    w.text = std::string(title);
    // Rounded up to whole slots of 4 bytes: 6 extra bytes give (6 + 3) / 4 = 2 slots, reached by
    // the indexes 0 and 4.
    w.extra.assign(static_cast<std::size_t>((windowClass->wndExtra + 3) / 4), 0);
    if (child) {
        w.parent = parent;
        w.id = menuOrId.id;
    } else if (parentObject != nullptr) {
        w.owner = parent;
    }

    // The default in x replaces y as well, and below the default in width replaces the height,
    // whatever the caller gave for them.
    if (x == CW_USEDEFAULT) {
        x = 0;
        y = 0;
    }
    if (width == CW_USEDEFAULT) {
        width = 640;
        height = 480;
    }
    if (child) {
        // A child's frame lies inside the parent's client widget, so its position counts from the
        // corner of the parent's client area.
        w.frame = new WindowFrame(hwnd, parentObject->client, Qt::Widget);
    } else {
        // A pop-up with a caption (a dialog) has the window manager's dialog frame; other
        // pop-ups are frameless tool windows.
        Qt::WindowFlags flags = Qt::Window;
        if ((style & WS_POPUP) != 0 && (style & WS_CAPTION) == WS_CAPTION)
            flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;
        else if ((style & WS_POPUP) != 0)
            flags = Qt::Tool | Qt::FramelessWindowHint;
        QWidget* ownerWidget = parentObject != nullptr && parentObject->frame ? parentObject->frame->window() : nullptr;
        w.frame = new WindowFrame(hwnd, ownerWidget, flags);
        // testFlag asks for all the bits of Qt::Tool, so a Qt::Dialog, which has only some of
        // them, does not match. Frameless pop-ups then appear without taking the activation.
        if (flags.testFlag(Qt::Tool))
            w.frame->setAttribute(Qt::WA_ShowWithoutActivating);
        w.frame->setWindowTitle(DecodeText(w.text));
    }
    w.client = new WindowClient(hwnd, w.frame);
    if ((style & WS_DISABLED) != 0)
        w.frame->setEnabled(false);
    ShowClassLook(w);
    w.frame->setGeometry(x, y, std::max(0, width), std::max(0, height));

    windowOrder.push_back(hwnd);
    if ((style & WS_VSCROLL) != 0) {
        // Made and marked as shown before the layout below, so that the first client area already
        // leaves room for the bar.
        EnsureVerticalBar(hwnd);
        w.vertical.shown = true;
    }

    HMENU menu = menuOrId.menu;
    // The class menu is loaded only when the caller gave none and the class names one by number; a
    // child gets no menu, since its argument is an id.
    if (!child && menu == nullptr && windowClass->menuName.id != 0)
        menu = LoadMenu(windowClass->instance, windowClass->menuName);
    if (!child && menu != nullptr)
        SetMenu(hwnd, menu);
    // Gives the client area its size before WM_CREATE, so the handler can measure it and place
    // children. No WM_SIZE goes out yet.
    LayoutWindow(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);

    // Carries the style bits as the caller gave them, WS_VISIBLE included, and the position and
    // size with the defaults filled in. It is a local object, so the handler must not keep the
    // pointer.
    CREATESTRUCT create{param,
                        instance,
                        child ? nullptr : menu,
                        parent,
                        height,
                        width,
                        y,
                        x,
                        static_cast<LONG>(style),
                        std::string(title),
                        std::string(className),
                        exStyle};
    const LRESULT result = SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create));
    // Checked before the result, because a handler may destroy its own window and then answer
    // anything.
    if (FindWindowObject(hwnd) == nullptr)
        return nullptr;
    if (result == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if ((exStyle & WS_EX_TOPMOST) != 0)
        SetTopmost(w, true);
    // Read after WM_CREATE, which may have changed the layout. From here on LayoutWindow compares
    // with this size and sends WM_SIZE for each change.
    w.clientSize = w.client->size();
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(static_cast<WORD>(w.clientSize.width()), static_cast<WORD>(w.clientSize.height())));
    if (FindWindowObject(hwnd) != nullptr)
        SendMessage(hwnd, WM_MOVE, 0, MakePointLParam(x, y));
    if (FindWindowObject(hwnd) != nullptr && (style & WS_VISIBLE) != 0)
        ShowWindow(hwnd, SW_SHOW);
    return FindWindowObject(hwnd) != nullptr ? hwnd : nullptr;
}

HWND CreateWindow(std::string_view className, std::string_view title, DWORD style, int x, int y, int width, int height,
                  HWND parent, MenuOrId menuOrId, HINSTANCE instance, void* param)
{
    return CreateWindowEx(0, className, title, style, x, y, width, height, parent, menuOrId, instance, param);
}

// The order matters to handlers: WM_DESTROY arrives while the children still live, then the
// children and owned pop-ups go, and WM_NCDESTROY comes last with the handle still valid. Only
// after that is the window taken out of the table.
BOOL DestroyWindow(HWND hwnd)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return FALSE;
    // A handler may call this again for the same window; the call already under way finishes the
    // work.
    if (w->destroying)
        return TRUE;
    // From here on SetTimer refuses the window, so its handlers cannot start timers that would
    // outlast it.
    w->destroying = true;
    if (w->frame && (w->style & WS_VISIBLE) != 0) {
        w->style &= ~WS_VISIBLE;
        // Taken before the frame is hidden, to repaint the part of the parent that it covered.
        const QRect area = w->frame->geometry();
        w->frame->hide();
        InvalidateParentArea(*w, area);
    }
    if (captureWindow == hwnd)
        ReleaseCapture();
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    for (HWND child : WindowChildren(hwnd))
        DestroyWindow(child);
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    if (focusWindow == hwnd)
        focusWindow = nullptr;
    if (captureWindow == hwnd)
        captureWindow = nullptr;

    // These steps come after the last message, so that nothing a handler posted or started is left
    // over, and before the removal from the table, because KillWindowTimers still has to find the
    // window.
    RemovePostedMessages(hwnd);
    ReleaseWindowDCs(hwnd);
    HMENU menu = w->menu;
    w->menu = nullptr;
    KillWindowTimers(hwnd);
    // The destruction may have begun in an event of this very widget, so Qt deletes it only once
    // control is back in the event loop.
    if (w->frame)
        w->frame->deleteLater();
    windowOrder.erase(std::remove(windowOrder.begin(), windowOrder.end(), hwnd), windowOrder.end());
    // From here the handle is dead, while the object lives on in the list for code that still
    // holds a pointer to it.
    destroyedWindows.push_back(liveWindows.Remove(reinterpret_cast<std::uintptr_t>(hwnd)));
    ScheduleFreeingDestroyed();
    // A handler may already have destroyed the menu, so the handle is checked first.
    if (IsMenu(menu))
        DestroyMenu(menu);
    return TRUE;
}

// Does the work a window's procedure leaves to it. The window text is stored here, so a procedure
// that keeps WM_SETTEXT to itself also keeps the text from changing.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return 0;
    switch (message) {
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_ERASEBKGND: return EraseWithClassBrush(hwnd, reinterpret_cast<HDC>(wParam));
    case WM_PAINT: ValidateAll(hwnd); return 0;
    case WM_SETTEXT:
        w->text = lParam != 0 ? std::string(reinterpret_cast<const char*>(lParam)) : std::string();
        if (w->frame && IsTopLevel(*w))
            w->frame->setWindowTitle(DecodeText(w->text)); // file names in UTF-8, others in the ANSI code page
        return TRUE;
    case WM_GETTEXT: return GetWindowText(hwnd, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    default:
        // A message whose content the window did not take (a drop it ignores) is released.
        ReleasePostedPayload(message, wParam, lParam);
        return 0;
    }
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc != nullptr ? proc(hwnd, message, wParam, lParam) : 0;
}

BOOL IsWindow(HWND hwnd) { return FindWindowObject(hwnd) != nullptr ? TRUE : FALSE; }

// The window and its whole chain of parents must have WS_VISIBLE: a shown button on a hidden
// dialog is not visible. Owners do not count, since the walk follows parent only.
BOOL IsWindowVisible(HWND hwnd)
{
    for (WindowObject* w = FindWindowObject(hwnd); w != nullptr; w = FindWindowObject(w->parent))
        if ((w->style & WS_VISIBLE) == 0)
            return FALSE;
    return FindWindowObject(hwnd) != nullptr ? TRUE : FALSE;
}

// Looks at the window's own flag; a disabled parent does not show here.
BOOL IsWindowEnabled(HWND hwnd)
{
    const WindowObject* w = FindWindowObject(hwnd);
    return w != nullptr && (w->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

// Returns whether the window was disabled before the call, not whether the call worked.
BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return FALSE;
    const BOOL wasDisabled = (w->style & WS_DISABLED) != 0 ? TRUE : FALSE;
    // The window is already in the state asked for: nothing is changed and WM_ENABLE is not sent.
    if ((enable != FALSE) == (wasDisabled == FALSE))
        return wasDisabled;
    w->style = enable ? (w->style & ~WS_DISABLED) : (w->style | WS_DISABLED);
    if (w->frame)
        w->frame->setEnabled(enable != FALSE);
    // The focus leaves the window, or a descendant that has it, before WM_ENABLE is sent.
    if (!enable && (focusWindow == hwnd || IsChild(hwnd, focusWindow)))
        SetFocus(nullptr);
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

// Finds descendants at any depth through parent links; an owned pop-up is not a child. The test
// for null is needed because top-level windows have a null parent, which would otherwise match.
BOOL IsChild(HWND parent, HWND hwnd)
{
    for (WindowObject* w = FindWindowObject(hwnd); w != nullptr; w = FindWindowObject(w->parent))
        if (w->parent == parent && parent != nullptr)
            return TRUE;
    return FALSE;
}

HWND GetParent(HWND hwnd)
{
    const WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return nullptr;
    return w->parent != nullptr ? w->parent : w->owner;
}

// Looks at direct children only and returns the first in windowOrder when several share the id.
HWND ChildWindowFromId(HWND parent, int id)
{
    for (HWND h : windowOrder) {
        const WindowObject* w = FindWindowObject(h);
        if (w != nullptr && w->parent == parent && parent != nullptr && w->id == id)
            return h;
    }
    return nullptr;
}

int ChildWindowId(HWND hwnd)
{
    const WindowObject* w = FindWindowObject(hwnd);
    return w != nullptr && !IsTopLevel(*w) ? w->id : 0;
}

// Returns whether the window was visible before. The first part runs only when the visibility
// changes; the second applies the maximised, minimised or normal state also to a window that is
// already shown.
BOOL ShowWindow(HWND hwnd, int command)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || !w->frame)
        return FALSE;
    const BOOL was = (w->style & WS_VISIBLE) != 0 ? TRUE : FALSE;
    const bool show = command != SW_HIDE;
    if (show != (was != FALSE)) {
        // Sent while the style still has the old state; the handler may destroy the window, which
        // ends the call.
        SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        if (FindWindowObject(hwnd) == nullptr)
            return was;
        w->style = show ? (w->style | WS_VISIBLE) : (w->style & ~WS_VISIBLE);
        const QRect area = w->frame->geometry();
        // Shown maximised from the start: the window manager maps it so, over the normal
        // rectangle it keeps for a restore.
        if (show && IsTopLevel(*w) && command == SW_SHOWMAXIMIZED && !IsBatchMode())
            w->frame->setWindowState(w->frame->windowState() | Qt::WindowMaximized);
        ApplyVisibility(*w);
        if (show)
            InvalidateRect(hwnd, nullptr, TRUE);
        else
            InvalidateParentArea(*w, area);
        // A hidden top-level window gives up the keys: its owner, when shown, takes them.
        if (!show && IsTopLevel(*w) && (focusWindow == hwnd || IsChild(hwnd, focusWindow)))
            SetFocus(IsWindowVisible(w->owner) && IsWindowEnabled(w->owner) ? w->owner : nullptr);
        // Moving the focus sends messages too, so the window may be gone by now.
        if (FindWindowObject(hwnd) == nullptr)
            return was;
    }
    if (show && IsTopLevel(*w) && !IsBatchMode()) {
        if (command == SW_SHOWMAXIMIZED)
            w->frame->showMaximized();
        else if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE)
            w->frame->showMinimized();
        else if (command == SW_RESTORE || command == SW_SHOWNORMAL)
            w->frame->showNormal();
        WatchFrameExtents(hwnd);
        // The commands that show without activating, and pop-ups, leave the active window and the
        // stacking order alone.
        if (command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && command != SW_SHOWMINNOACTIVE &&
            (w->style & WS_POPUP) == 0) {
            Raise(*w->frame);
            w->frame->activateWindow();
            MoveToFrontOfOrder(hwnd);
        }
    }
    return was;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Moves, sizes, restacks, and shows or hides, in that order, each part subject to the flags. It
// still returns TRUE when a handler destroys the window midway.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || !w->frame)
        return FALSE;
    // This is the Qt geometry, which for a top-level window lies inside the window manager's
    // frame; the rectangle that callers pass and read includes that frame.
    const QRect old = w->frame->geometry();
    // A child's rectangle lies in its parent's client area; a top-level window's is its frame.
    const QRect oldRect = IsTopLevel(*w) ? FrameRect(*w) : old;
    // Starts from the present rectangle, so whatever SWP_NOMOVE or SWP_NOSIZE excludes keeps its
    // value.
    QRect rect = oldRect;
    if ((flags & SWP_NOMOVE) == 0)
        rect.moveTo(x, y);
    if ((flags & SWP_NOSIZE) == 0)
        rect.setSize(QSize(std::max(0, width), std::max(0, height)));
    // Only the stacking changes: the window stays where it is, also when maximised.
    const bool placing = (flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE);
    const QRect placed = !placing ? old : IsTopLevel(*w) ? ClientGeometryForFrame(*w, rect) : rect;
    // A window of fixed size (a dialog) takes the new size as its fixed size.
    if (placed.size() != old.size() && w->frame->minimumSize() == w->frame->maximumSize())
        w->frame->setFixedSize(placed.size());
    if (placing)
        w->frame->setGeometry(placed);
    // Called directly, because Qt holds back the resize event of a hidden widget until it is
    // shown.
    LayoutWindow(hwnd);
    if (FindWindowObject(hwnd) == nullptr)
        return TRUE;
    // Compares with the place the frame really has now, so moving a window to where it already is
    // sends no WM_MOVE.
    if (w->frame->geometry().topLeft() != old.topLeft())
        SendMessage(hwnd, WM_MOVE, 0, MakePointLParam(w->frame->x(), w->frame->y()));
    if (FindWindowObject(hwnd) == nullptr)
        return TRUE;
    // Only the part of the parent that the window no longer covers is repainted, as one bounding
    // rectangle. A child 100 wide moved right by 10 uncovers a strip 10 wide.
    if ((flags & SWP_NOREDRAW) == 0 && (w->style & WS_VISIBLE) != 0)
        InvalidateParentArea(*w, QRegion(old).subtracted(QRegion(w->frame->geometry())).boundingRect());
    if ((flags & SWP_NOZORDER) == 0) {
        if (insertAfter == HWND_TOPMOST)
            SetTopmost(*w, true);
        else if (insertAfter == HWND_NOTOPMOST)
            SetTopmost(*w, false);
        if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST) {
            Raise(*w->frame);
            MoveToFrontOfOrder(hwnd);
        } else if (insertAfter == HWND_BOTTOM) {
            w->frame->lower();
        }
    }
    if ((flags & SWP_SHOWWINDOW) != 0)
        ShowWindow(hwnd, (flags & SWP_NOACTIVATE) != 0 ? SW_SHOWNA : SW_SHOW);
    else if ((flags & SWP_HIDEWINDOW) != 0)
        ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

void SetWindowText(HWND hwnd, std::string_view text)
{
    // Through the window's procedure, so that a control shows its new text.
    const std::string terminated(text);
    // The copy adds the terminating null that a string_view need not have. It lasts only for this
    // call, so the receiver must copy the text.
    SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(terminated.c_str()));
}

std::string GetWindowText(HWND hwnd)
{
    const WindowObject* w = FindWindowObject(hwnd);
    return w != nullptr ? w->text : std::string();
}

// Copies at most bufferSize - 1 bytes and adds the null, which the returned count leaves out:
// "Untitled" into 5 bytes gives "Unti" and 4. A null buffer or a size of 0 or less writes nothing.
int GetWindowText(HWND hwnd, char* buffer, int bufferSize)
{
    if (buffer == nullptr || bufferSize <= 0)
        return 0;
    const std::string text = GetWindowText(hwnd);
    const auto n = std::min(text.size(), static_cast<std::size_t>(bufferSize - 1));
    std::copy_n(text.data(), n, buffer);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

int GetWindowTextLength(HWND hwnd) { return static_cast<int>(GetWindowText(hwnd).size()); }

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    const WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || rect == nullptr || !w->client)
        return FALSE;
    *rect = RECT{0, 0, w->client->width(), w->client->height()};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    const WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || rect == nullptr || !w->frame)
        return FALSE;
    const QRect r = FrameRect(*w);
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

BOOL IsZoomed(HWND hwnd)
{
    const WindowObject* w = FindWindowObject(hwnd);
    return w != nullptr && w->frame && IsTopLevel(*w) && w->frame->isMaximized() ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd)
{
    const WindowObject* w = FindWindowObject(hwnd);
    return w != nullptr && w->frame && IsTopLevel(*w) && w->frame->isMinimized() ? TRUE : FALSE;
}

// The rectangle is the one the window has when restored, also while it is maximised or minimised,
// so it can be saved and used again later.
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
    const WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || placement == nullptr || !w->frame)
        return FALSE;
    const QRect r = NormalFrameRect(*w);
    // Full screen, the window is in the state it goes back to.
    const bool maximized = w->fullScreenFrom ? w->fullScreenFrom->maximized : IsZoomed(hwnd) != FALSE;
    // Minimised goes before maximised when both apply.
    placement->showCmd = IsIconic(hwnd) ? SW_SHOWMINIMIZED : maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    placement->rcNormalPosition = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    const WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || point == nullptr || !w->client)
        return FALSE;
    const QPoint p = w->client->mapToGlobal(QPoint(point->x, point->y));
    *point = POINT{p.x(), p.y()};
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
    const WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || point == nullptr || !w->client)
        return FALSE;
    const QPoint p = w->client->mapFromGlobal(QPoint(point->x, point->y));
    *point = POINT{p.x(), p.y()};
    return TRUE;
}

HWND WindowFromPoint(POINT screenPoint)
{
    const QPoint p(screenPoint.x, screenPoint.y);
    // Topmost windows first, then the others from the most recently raised. A window
    // owned by a topmost window (a dialog over it) stays above it.
    const auto topmost = [](HWND h) {
        // Climbs the chain of owners, so one topmost owner is enough for the pop-up above it.
        for (const WindowObject* w = FindWindowObject(h); w != nullptr; w = FindWindowObject(w->owner))
            if ((w->exStyle & WS_EX_TOPMOST) != 0)
                return true;
        return false;
    };
    for (const bool topmostPass : {true, false}) {
        // From the front of the stacking order (the back of windowOrder) to the back.
        for (std::size_t i = windowOrder.size(); i-- > 0;) {
            const HWND top = windowOrder[i];
            const WindowObject* w = FindWindowObject(top);
            // Skips the windows that belong to the other pass, besides children and windows that
            // are not visible.
            if (w == nullptr || !IsTopLevel(*w) || !w->frame || !IsWindowVisible(top) || topmost(top) != topmostPass)
                continue;
            if (!WidgetScreenRect(*w).contains(p))
                continue;
            // childAt gives the innermost widget at the point, or null where only the frame itself
            // lies; the top-level window is then the answer.
            const QWidget* inner = w->frame->childAt(w->frame->mapFromGlobal(p));
            const HWND found = WindowFromWidget(inner);
            return found != nullptr ? found : top;
        }
    }
    return nullptr;
}

// Returns the window that had the focus before. A null handle takes the focus away from all
// windows; a dead handle changes nothing and returns null.
HWND SetFocus(HWND hwnd)
{
    HWND old = focusWindow;
    if (hwnd != nullptr && FindWindowObject(hwnd) == nullptr)
        return nullptr;
    ChangeFocus(hwnd, true);
    return old;
}

HWND GetFocus() { return FindWindowObject(focusWindow) != nullptr ? focusWindow : nullptr; }

// Qt moved its keyboard focus to a window's client widget or away from it.
void FocusChangedByQt(HWND hwnd) { ChangeFocus(hwnd, false); }

// A dead handle leaves the present capture as it is. The window that loses the capture gets no
// message from here.
HWND SetCapture(HWND hwnd)
{
    HWND old = GetCapture();
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return old;
    captureWindow = hwnd;
    return old;
}

BOOL ReleaseCapture()
{
    captureWindow = nullptr;
    return TRUE;
}

HWND GetCapture() { return FindWindowObject(captureWindow) != nullptr ? captureWindow : nullptr; }

LONG GetWindowLong(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtr(hwnd, index)); }

LONG SetWindowLong(HWND hwnd, int index, LONG value) { return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value)); }

// Negative or special indexes name fields of the window; others address the extra bytes. A result
// of 0 may be a stored 0 or a failure.
LONG_PTR GetWindowLongPtr(HWND hwnd, int index)
{
    const WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return 0;
    switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(GetParent(hwnd));
    case GWL_ID: return w->id;
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWL_USERDATA: return w->userData;
    default: break;
    }
    // The index counts bytes in steps of 4, but each step has a pointer-sized slot of its own:
    // index 4 is the second slot, and index 6 is refused.
    if (index < 0 || index % 4 != 0 || static_cast<std::size_t>(index / 4) >= w->extra.size())
        return 0;
    return w->extra[static_cast<std::size_t>(index / 4)];
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return 0;
    const LONG_PTR previous = GetWindowLongPtr(hwnd, index);
    switch (index) {
    // A null procedure is ignored, so the window keeps one that can be called. The old one is
    // returned for the new procedure to pass messages on to with CallWindowProc.
    case GWL_WNDPROC:
        if (value != 0)
            w->proc = reinterpret_cast<WNDPROC>(value);
        return previous;
    case GWL_ID: w->id = static_cast<int>(value); return previous;
    // Only the stored bits change; the widgets are not shown, hidden or enabled to match.
    case GWL_STYLE: w->style = static_cast<DWORD>(value); return previous;
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); return previous;
    case GWL_USERDATA: w->userData = value; return previous;
    default: break;
    }
    if (index < 0 || index % 4 != 0 || static_cast<std::size_t>(index / 4) >= w->extra.size())
        return 0;
    w->extra[static_cast<std::size_t>(index / 4)] = value;
    return previous;
}

LONG_PTR GetClassLongPtr(HWND hwnd, int index)
{
    const WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return 0;
    const WindowClass& c = *w->windowClass;
    switch (index) {
    case GCLP_HBRBACKGROUND: return reinterpret_cast<LONG_PTR>(c.background);
    case GCLP_HCURSOR: return reinterpret_cast<LONG_PTR>(c.cursor);
    case GCLP_HICON: return reinterpret_cast<LONG_PTR>(c.icon);
    case GCW_STYLE: return static_cast<LONG_PTR>(c.style);
    case GCL_WNDPROC: return reinterpret_cast<LONG_PTR>(c.proc);
    default: return 0;
    }
}

// Changes the class that all its windows share, not just the window given. Returns the previous
// value, or 0 for an unknown index.
LONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    const WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr)
        return 0;
    const LONG_PTR previous = GetClassLongPtr(hwnd, index);
    WindowClass& c = *w->windowClass;
    switch (index) {
    case GCLP_HBRBACKGROUND: c.background = reinterpret_cast<HBRUSH>(value); break;
    case GCLP_HCURSOR: c.cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HICON: c.icon = reinterpret_cast<HICON>(value); break;
    case GCW_STYLE: c.style = static_cast<UINT>(value); break;
    // Affects windows created later; existing ones copied the procedure when they were created.
    case GCL_WNDPROC:
        if (value != 0)
            c.proc = reinterpret_cast<WNDPROC>(value);
        break;
    default: return 0;
    }
    // Cursor and icon were handed to the widgets, so each live window of the class has to be given
    // them again.
    if (index == GCLP_HCURSOR || index == GCLP_HICON)
        liveWindows.ForEach([&](std::uintptr_t, const std::unique_ptr<WindowObject>& other) {
            if (other->windowClass == w->windowClass)
                ShowClassLook(*other);
        });
    return previous;
}

HBRUSH SetClassBackground(HWND hwnd, HBRUSH brush)
{
    return reinterpret_cast<HBRUSH>(SetClassLongPtr(hwnd, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(brush)));
}

int LiveWindowCount() { return static_cast<int>(liveWindows.size()); }

void ResetUserState()
{
    // Top-level windows first: each takes its children and owned pop-ups along.
    while (!windowOrder.empty()) {
        HWND oldest = windowOrder.front();
        HWND root = oldest;
        // Climbs by parent or owner to the outermost window that is still live, since destroying
        // that one takes the rest along.
        while (GetParent(root) != nullptr && FindWindowObject(GetParent(root)) != nullptr)
            root = GetParent(root);
        DestroyWindow(root);
        // DestroyWindow returns at once for a window whose destruction is already under way. Such
        // a window stays in the list, and without this step the loop would not end.
        if (FindWindowObject(root) != nullptr) // a window that refuses to go is forgotten
            windowOrder.erase(std::remove(windowOrder.begin(), windowOrder.end(), root), windowOrder.end());
    }
    // The frames were given to deleteLater; this deletes them now and does not wait for the event
    // loop.
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    destroyedWindows.clear();
    classes.clear();
    // Clearing the list dropped the system classes too. With the flag reset, the next call that
    // needs a class registers them again.
    ForgetSystemClasses();
    focusWindow = nullptr;
    captureWindow = nullptr;
    ResetMessageQueue();
    SetBatchMode(false);
}
