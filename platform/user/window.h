// Windows: classes registered by name, window procedures, creation and destruction, and the
// state of a window (visibility, place, text, focus, capture, extra data). Dialogs and their
// controls are windows too, of the dialog class and the control classes (dialog.h), so every
// function here works on them. HWND is a non-owning handle (a slot of the window table with
// its generation): a handle of a destroyed window is refused, also once a newer window has
// taken its slot.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/user/cursor.h"
#include "platform/gdi/gdi_types.h"
#include "platform/user/menu.h"
#include "platform/kernel/win_types.h"
#include "platform/user/window_messages.h"
#include "platform/user/window_resource.h"

using LONG_PTR = std::intptr_t;
using ATOM = WORD;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_OWNDC = 0x0020;
inline constexpr UINT CS_CLASSDC = 0x0040;
inline constexpr UINT CS_PARENTDC = 0x0080;
inline constexpr UINT CS_NOCLOSE = 0x0200;
inline constexpr UINT CS_SAVEBITS = 0x0800;
inline constexpr UINT CS_GLOBALCLASS = 0x4000;

// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_CAPTION = WS_BORDER | WS_DLGFRAME;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                                             WS_MAXIMIZEBOX;
inline constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;

inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

// SetWindowPos flags and the places in the stacking order.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(std::intptr_t{1});
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(std::intptr_t{-1});
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(std::intptr_t{-2});

// Window data (GetWindowLong). Non-negative offsets address the class's extra window
// bytes in slots of 4; each slot holds a pointer-sized value (SetWindowLongPtr).
inline constexpr int GWL_WNDPROC = -4;
inline constexpr int GWL_HINSTANCE = -6;
inline constexpr int GWL_HWNDPARENT = -8;
inline constexpr int GWL_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_USERDATA = -21;
inline constexpr int GWLP_WNDPROC = GWL_WNDPROC;
inline constexpr int GWLP_USERDATA = GWL_USERDATA;

// Class data (SetClassLongPtr; the GCW_ names of the 16-bit interface are the same slots).
inline constexpr int GCW_HBRBACKGROUND = -10;
inline constexpr int GCW_HCURSOR = -12;
inline constexpr int GCW_HICON = -14;
inline constexpr int GCW_STYLE = -26;
inline constexpr int GCLP_HBRBACKGROUND = GCW_HBRBACKGROUND;
inline constexpr int GCLP_HCURSOR = GCW_HCURSOR;
inline constexpr int GCLP_HICON = GCW_HICON;
inline constexpr int GCL_WNDPROC = -24;

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr; // null: WM_ERASEBKGND leaves the background as it is
    ResourceId lpszMenuName;        // 0: no menu
    std::string lpszClassName;
};

struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    HMENU hMenu = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG style = 0;
    std::string lpszName;
    std::string lpszClass;
    DWORD dwExStyle = 0;
};

// A top-level window's menu or a child window's id, as CreateWindow takes them.
struct MenuOrId {
    HMENU menu = nullptr;
    int id = 0;
    MenuOrId(std::nullptr_t) {}
    MenuOrId(HMENU m) : menu(m) {}
    MenuOrId(int i) : id(i) {}
    MenuOrId(long i) : id(static_cast<int>(i)) {} // NULL
};

// 0 when the name is empty, already registered (names compare without case) or the
// procedure is missing.
ATOM RegisterClass(const WNDCLASS& windowClass);
BOOL UnregisterClass(std::string_view className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, std::string_view className, WNDCLASS* out);

// Creates a window of a registered class. A child (WS_CHILD) lies in its parent's client
// area; a pop-up (WS_POPUP) is a frameless tool window above its owner; any other window
// is a top-level window with the class menu unless a menu is given. WM_CREATE gets a
// CREATESTRUCT with the creation parameter; when it answers -1 the window is destroyed
// and the result is null.
HWND CreateWindowEx(DWORD exStyle, std::string_view className, std::string_view title, DWORD style, int x, int y,
                    int width, int height, HWND parent, MenuOrId menuOrId, HINSTANCE instance, void* param);
HWND CreateWindow(std::string_view className, std::string_view title, DWORD style, int x, int y, int width, int height,
                  HWND parent, MenuOrId menuOrId, HINSTANCE instance, void* param);

// Sends WM_DESTROY to the window and then destroys its owned pop-ups and its children.
BOOL DestroyWindow(HWND hwnd);
// The default handling: WM_CLOSE destroys the window, WM_ERASEBKGND fills with the class
// brush, WM_PAINT validates, WM_SETTEXT/WM_GETTEXT keep the text; everything else 0.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd); // the window and all its ancestors are shown
BOOL IsWindowEnabled(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable); // returns whether it was disabled before
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetParent(HWND hwnd); // the parent of a child, the owner of a pop-up
// The child window of a parent that has the id (GetDlgItem finds it for a window that is
// not a dialog).
HWND ChildWindowFromId(HWND parent, int id);
int ChildWindowId(HWND hwnd);

// Returns whether the window was visible before. In batch mode top-level windows stay off
// the screen; the window still counts as shown. A top-level window hidden while it has the
// keys gives them to its owner (when that is shown and enabled; else nobody has them).
BOOL ShowWindow(HWND hwnd, int command);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL BringWindowToTop(HWND hwnd);

void SetWindowText(HWND hwnd, std::string_view text);
std::string GetWindowText(HWND hwnd);
int GetWindowText(HWND hwnd, char* buffer, int bufferSize);
int GetWindowTextLength(HWND hwnd);

BOOL GetClientRect(HWND hwnd, RECT* rect);
// A top-level window's rectangle, as MoveWindow and SetWindowPos take it and GetWindowRect
// gives it, is its whole frame with the title bar and borders; a child's lies in its parent's
// client area. In screen coordinates.
BOOL GetWindowRect(HWND hwnd, RECT* rect);

// A top-level window's state and its normal rectangle (the frame it has when restored, also
// while it is maximised or full screen).
struct WINDOWPLACEMENT {
    UINT showCmd = SW_SHOWNORMAL; // SW_SHOWNORMAL, SW_SHOWMAXIMIZED or SW_SHOWMINIMIZED
    RECT rcNormalPosition{};
};
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
BOOL IsZoomed(HWND hwnd); // maximised
BOOL IsIconic(HWND hwnd); // minimised
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
// The innermost visible window at a screen point; null over no window of the program.
HWND WindowFromPoint(POINT screenPoint);

// Focus: the window that gets the keys. Changing it sends WM_KILLFOCUS to the old window
// and WM_SETFOCUS to the new one (wParam the other window). Returns the previous focus.
HWND SetFocus(HWND hwnd);
HWND GetFocus();

// While a window has the capture, every mouse message goes to it, in its client
// coordinates, also over other windows and outside the program's windows.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);

// A change of class data applies to every window of the class.
LONG_PTR GetClassLongPtr(HWND hwnd, int index);
LONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value);
// The class background brush as a typed call (SetClassLongPtr with GCW_HBRBACKGROUND).
HBRUSH SetClassBackground(HWND hwnd, HBRUSH brush);
