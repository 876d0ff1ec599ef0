// The dialog manager: the window procedure of the dialog class, dialogs made from templates,
// and the modal loop.
#include <QApplication>
#include <QEventLoop>
#include <QScreen>
#include <cstdio>

#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/qt/gdi_qt.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/user/dialogs/qt/message_box_qt.h"
#include "platform/user/dialogs/qt/dialog_font.h"
#include "platform/user/dialogs/qt/dialog_window.h"
#include "platform/user/qt/user_qt.h"
#include "platform/user/qt/window_object.h"
#include "platform/user/qt/window_widgets.h"

namespace {

void RegisterDialogClass()
{
    WNDCLASS wc;
    wc.style = CS_GLOBALCLASS | CS_SAVEBITS;
    wc.lpfnWndProc = DefDlgProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = std::string(kDialogClassName);
    RegisterClass(wc);
}

// The window layer runs this before the program's first class, and again after a reset.
void RegisterSystemClasses()
{
    RegisterDialogClass();
    RegisterControlClasses();
    // Message boxes show on the screen once the program has windows.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        InstallQtMessageBoxes();
}

// The first control that takes the focus and is a tab stop; null when none.
HWND FirstTabStop(HWND dialog)
{
    for (HWND control : DialogControls(dialog))
        if (ControlTakesFocus(control) && (GetWindowLongPtr(control, GWL_STYLE) & WS_TABSTOP) != 0)
            return control;
    return nullptr;
}

bool FocusInside(HWND dialog)
{
    const HWND focus = GetFocus();
    return focus != nullptr && IsChild(dialog, focus);
}

// Makes the dialog window and its controls from the template, hidden and without
// WM_INITDIALOG; null when the dialog or one of its controls cannot be made.
HWND MakeDialog(const DialogTemplate& dialogTemplate, HWND owner, DLGPROC procedure)
{
    auto state = std::make_shared<DialogState>();
    state->procedure = std::move(procedure);
    state->templateId = dialogTemplate.id;
    state->icons = dialogTemplate.icons;

    // The template's font gives the dialog units.
    const QFont font = DialogFont(dialogTemplate.fontFace, dialogTemplate.pointSize);
    const DialogBaseUnits units = DialogUnitsOf(font);
    state->baseX = units.x;
    state->baseY = units.y;
    const std::string face(dialogTemplate.fontFace);
    state->font = OwnedFont(CreateFont(-font.pixelSize(), 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, face.c_str()));

    // The dialog window: a captioned pop-up of fixed size, owned by the owner.
    const int width = state->unitX(dialogTemplate.cx);
    const int height = state->unitY(dialogTemplate.cy);
    const DWORD style = (dialogTemplate.style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP | WS_CAPTION;
    EnsureSystemClasses();
    HWND dialog = CreateWindowEx(0, kDialogClassName, dialogTemplate.caption, style, 0, 0, width, height, owner,
                                 nullptr, nullptr, nullptr);
    WindowObject* w = FindWindowObject(dialog);
    if (w == nullptr)
        return nullptr;
    w->classState = state;
    w->frame->setFont(font);
    w->frame->setFixedSize(width, height);

    // The controls, in the template's order, in the dialog's client area.
    for (const DialogItemTemplate& item : dialogTemplate.items) {
        const HWND control = CreateWindowEx(0, item.windowClass.name, item.text, item.style | WS_CHILD,
                                            state->unitX(item.x), state->unitY(item.y), state->unitX(item.cx),
                                            state->unitY(item.cy), dialog, item.id, nullptr, nullptr);
        if (control == nullptr) {
            std::fprintf(stderr, "%s: no control of the class \"%s\" can be made\n",
                         std::string(dialogTemplate.caption).c_str(), std::string(item.windowClass.name).c_str());
            DestroyWindow(dialog);
            return nullptr;
        }
        if (IsPushButton(control) && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            state->defaultId = item.id;
    }
    return dialog;
}

void PlaceDialog(HWND dialog, const DialogState& state);

// WM_INITDIALOG, and the focus on the first tab stop when the procedure asks for it. The
// dialog is centred first, so that a procedure that moves it may put it anywhere, also where
// it was made; shown, it is centred again (for a size the procedure changed) unless moved.
void InitialiseDialog(HWND dialog, DialogState& state, LPARAM param)
{
    PlaceDialog(dialog, state);
    const HWND first = FirstTabStop(dialog);
    state.initialised = true;
    const LRESULT focusFirst = SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (focusFirst != 0 && first != nullptr && IsWindow(first) && !FocusInside(dialog))
        GiveDialogFocus(first);
}

// Centred over the owner (or the screen), unless the procedure has placed it.
void PlaceDialog(HWND dialog, const DialogState& state)
{
    WindowObject* w = FindWindowObject(dialog);
    if (state.placed || w == nullptr || !w->frame)
        return;
    QRect area;
    if (QWidget* owner = w->frame->parentWidget())
        area = owner->window()->geometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        w->frame->move(area.center() - w->frame->rect().center());
}

// Shows the dialog with the keys on its focus control. Shown, it is the active window, so the
// keys are in it at once (when WM_INITDIALOG put them nowhere, where the dialog's WM_SETFOCUS
// puts them), not only once the window system has activated it (which batch mode never does).
void ShowDialog(HWND dialog, const DialogState& state)
{
    PlaceDialog(dialog, state);
    ShowWindow(dialog, SW_SHOW);
    if (IsWindow(dialog) && !FocusInside(dialog) && GetFocus() != dialog)
        SetFocus(dialog);
    if (FocusInside(dialog))
        if (QWidget* widget = FocusWidget(GetFocus()))
            widget->setFocus(Qt::ActiveWindowFocusReason);
}

// Runs the modal loop until the dialog ends (or is destroyed).
void RunModalLoop(HWND dialog, DialogState& state)
{
    if (WindowObject* w = FindWindowObject(dialog))
        w->frame->setWindowModality(Qt::ApplicationModal);
    ShowDialog(dialog, state);
    RunDialogScript(dialog);
    // Every key for the dialog goes to IsDialogMessage first.
    const KeyMessageFilter keys([dialog](MSG& msg) { return IsDialogMessage(dialog, &msg); },
                                KeyMessageFilter::Loop::Modal);
    QEventLoop loop;
    state.loop = &loop;
    if (!state.ended && IsWindow(dialog))
        loop.exec(QEventLoop::DialogExec);
    state.loop = nullptr;
}

} // namespace

void InstallDialogManager() { SetSystemClassRegistrar(RegisterSystemClasses); }

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto state = DialogStateOf(dialog);
    if (state == nullptr) // not yet made, or not a dialog
        return DefWindowProc(dialog, message, wParam, lParam);
    // What the dialog manager answers itself.
    switch (message) {
    case DM_GETDEFID: return MAKELPARAM(static_cast<WORD>(state->defaultId), DC_HASDEFID);
    case DM_SETDEFID: state->defaultId = static_cast<int>(wParam); return TRUE;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state->font.get());
    default: break;
    }
    // The procedure first (a copy: it may end or destroy the dialog while it runs).
    if (state->procedure) {
        const DLGPROC procedure = state->procedure;
        if (const BOOL handled = procedure(dialog, message, wParam, lParam); handled != FALSE) {
            // A procedure that paints its face with its own device context leaves the dialog valid.
            if (message == WM_PAINT && IsWindow(dialog))
                ValidateRect(dialog, nullptr);
            return handled;
        }
    }
    // What the procedure leaves to the dialog manager.
    switch (message) {
    case WM_CLOSE: // the close box is Cancel
        PressCancel(dialog);
        return 0;
    case WM_MOVE:
        if (state->initialised)
            state->placed = true;
        break;
    case WM_SETFOCUS: { // the focus goes back to the control that had it, else the first tab stop
        WindowObject* w = FindWindowObject(dialog);
        const HWND last = w != nullptr ? w->lastFocusedChild : nullptr;
        const HWND target = IsWindow(last) && IsChild(dialog, last) && ControlTakesFocus(last) ? last
                                                                                               : FirstTabStop(dialog);
        if (target != nullptr)
            SetFocus(target);
        return 0;
    }
    case WM_NCDESTROY: // the font goes with the window, not later with its object
        state->font.reset();
        state->ended = true;
        if (state->loop != nullptr)
            state->loop->quit();
        break;
    default: break;
    }
    return DefWindowProc(dialog, message, wParam, lParam);
}

int DialogBox(const DialogTemplate& dialogTemplate, HWND owner, DLGPROC procedure)
{
    return DialogBoxParam(dialogTemplate, owner, std::move(procedure), 0);
}

int DialogBoxParam(const DialogTemplate& dialogTemplate, HWND owner, DLGPROC procedure, LPARAM param)
{
    const HWND focusBefore = GetFocus();
    const HWND dialog = MakeDialog(dialogTemplate, owner, std::move(procedure));
    const auto state = DialogStateOf(dialog); // kept: the window object may go during the loop
    if (state == nullptr)
        return -1;
    state->modal = true;
    InitialiseDialog(dialog, *state, param);
    if (!state->ended && IsWindow(dialog)) {
        if (IsBatchMode() && !HasDialogScript()) {
            // Nobody can answer: the dialog is cancelled, and says so where boxes go in batch mode.
            std::fprintf(stderr, "%s: dialog cancelled in batch mode\n", std::string(dialogTemplate.caption).c_str());
            state->result = IDCANCEL;
        } else {
            RunModalLoop(dialog, *state);
        }
    }
    const int result = state->result;
    DestroyWindow(dialog);
    // The keys go back where they were before the dialog.
    if (GetFocus() == nullptr && IsWindow(focusBefore))
        SetFocus(focusBefore);
    return result;
}

HWND CreateDialog(const DialogTemplate& dialogTemplate, HWND owner, DLGPROC procedure)
{
    return CreateDialogParam(dialogTemplate, owner, std::move(procedure), 0);
}

HWND CreateDialogParam(const DialogTemplate& dialogTemplate, HWND owner, DLGPROC procedure, LPARAM param)
{
    const HWND dialog = MakeDialog(dialogTemplate, owner, std::move(procedure));
    const auto state = DialogStateOf(dialog);
    if (state == nullptr)
        return nullptr;
    InitialiseDialog(dialog, *state, param);
    if (!IsWindow(dialog))
        return nullptr;
    if ((dialogTemplate.style & WS_VISIBLE) != 0 && !state->ended) // EndDialog in WM_INITDIALOG hides it
        ShowDialog(dialog, *state);
    RunDialogScript(dialog);
    return dialog;
}

BOOL EndDialog(HWND dialog, int result)
{
    const auto state = DialogStateOf(dialog);
    if (state == nullptr)
        return FALSE;
    state->result = result;
    state->ended = true;
    if (state->loop != nullptr)
        state->loop->quit();
    else if (!state->modal)
        ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

std::vector<HWND> DialogControls(HWND dialog)
{
    std::vector<HWND> controls;
    for (HWND child : WindowChildren(dialog))
        if (GetParent(child) == dialog && (GetWindowLongPtr(child, GWL_STYLE) & WS_CHILD) != 0)
            controls.push_back(child);
    return controls;
}

BOOL MapDialogRect(HWND dialog, RECT* rect)
{
    const auto state = DialogStateOf(dialog);
    if (state == nullptr || rect == nullptr)
        return FALSE;
    *rect = {state->unitX(rect->left), state->unitY(rect->top), state->unitX(rect->right), state->unitY(rect->bottom)};
    return TRUE;
}

int DialogTemplateId(HWND dialog)
{
    const auto state = DialogStateOf(dialog);
    return state != nullptr ? state->templateId : 0;
}

HWND DialogOf(HWND window)
{
    for (HWND h = window; IsWindow(h); h = GetParent(h)) {
        if (DialogStateOf(h) != nullptr)
            return h;
        if ((GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD) == 0)
            break;
    }
    return nullptr;
}

QImage* DialogSurface(HWND window)
{
    WindowObject* w = FindWindowObject(window);
    return w != nullptr ? &w->surface : nullptr;
}

HDC GetDialogDC(HWND window)
{
    QImage* surface = DialogSurface(window);
    if (surface == nullptr)
        return nullptr;
    SchedulePaint(window); // shows the drawing once the caller is done
    return CreateSurfaceDC(surface, nullptr, FindWindowObject(window)->pixelRatio);
}
