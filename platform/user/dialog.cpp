/*
 * Carries out Win32-style dialog calls on Qt widgets. A handle is first resolved to a
 * DialogObject, which is either a dialog or one of its controls, and the work then goes to that
 * object or its widget. Calls that name an item by id look it up in the dialog, and some of them
 * turn to the children of a plain window when the handle is not a dialog's. A modal dialog lives
 * inside DialogBoxParam, and EndDialog hands it the result. Handles that resolve to nothing give
 * FALSE, zero, null or an empty value.
 */
#include "platform/user/dialog.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstring>

#include "platform/user/qt/dialog_window.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/user/message_loop.h"
#include "platform/user/window.h"
#include "platform/user/window.h"
#include "platform/gdi/qt/gdi_qt.h"
#include "platform/user/qt/user_qt.h"

namespace {

// The lookup goes through the object's dialog, so a control's handle also works and finds its
// siblings.
Control* ItemOf(HWND dialog, int id)
{
    DialogObject* object = DialogObject::FromHandle(dialog);
    return object != nullptr ? object->dialog()->control(id) : nullptr;
}

// Accepts a dialog's own handle only. A control's dialog() is a different object, so its handle
// gives null.
DialogWindow* DialogFromHandle(HWND dialog)
{
    DialogObject* object = DialogObject::FromHandle(dialog);
    return object != nullptr && object->dialog() == object ? object->dialog() : nullptr;
}

// Where a dialog or control lies on the screen. A dialog's geometry is its client area on
// the screen, without the window manager's frame; a control's is in its dialog's client area.
QRect ScreenRectOf(const QWidget& widget)
{
    const QWidget& top = *widget.window();
    // With the dialog's client area at (100, 50) and a control at (10, 20) inside it, the
    // control's corner is (110, 70). For the dialog itself mapTo adds nothing.
    return QRect(top.geometry().topLeft() + widget.mapTo(&top, QPoint(0, 0)), widget.size());
}

} // namespace

int DialogBox(const DialogTemplate& dialogTemplate, HWND owner, DLGPROC procedure)
{
    return DialogBoxParam(dialogTemplate, owner, std::move(procedure), 0);
}

int DialogBoxParam(const DialogTemplate& dialogTemplate, HWND owner, DLGPROC procedure, LPARAM param)
{
    // The dialog is a local object and is destroyed on return, so its handle must not be used
    // after the result is back.
    DialogWindow dialog(dialogTemplate, owner, std::move(procedure));
    return dialog.run(param);
}

// A control's handle is refused here, so the caller has to pass the dialog itself.
BOOL EndDialog(HWND dialog, int result)
{
    DialogWindow* window = DialogFromHandle(dialog);
    if (window == nullptr)
        return FALSE;
    window->end(result);
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id)
{
    if (!IsDialogHandle(dialog))
        return ChildWindowFromId(dialog, id); // a child of a plain window
    Control* control = ItemOf(dialog, id);
    return control != nullptr ? control->handle() : nullptr;
}

int GetDlgCtrlID(HWND control)
{
    if (!IsDialogHandle(control))
        return ChildWindowId(control);
    // The cast fails for a dialog's own handle, which therefore has the id 0.
    auto* object = dynamic_cast<Control*>(DialogObject::FromHandle(control));
    return object != nullptr ? object->id() : 0;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsDialogHandle(dialog))
        return SendMessage(ChildWindowFromId(dialog, id), message, wParam, lParam);
    // An id that the dialog does not have gives 0, the same as a control may answer, so the result
    // alone does not tell the two apart.
    Control* control = ItemOf(dialog, id);
    return control != nullptr ? control->message(message, wParam, lParam) : 0;
}

LRESULT SendDialogMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DialogObject* object = DialogObject::FromHandle(window);
    if (object == nullptr)
        return 0;
    // Controls must be handled first: dialog() of a control is the dialog around it, and the
    // switch below would apply the control's message to that dialog.
    if (auto* control = dynamic_cast<Control*>(object))
        return control->message(message, wParam, lParam);
    DialogWindow* dialog = object->dialog();
    switch (message) {
    case DM_GETDEFID:
        // The low word carries the default button's id and the high word the marker that there is
        // one.
        return MAKELPARAM(static_cast<WORD>(dialog->defaultId()), DC_HASDEFID);
    case DM_SETDEFID:
        dialog->setDefaultId(static_cast<int>(wParam));
        return TRUE;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(dialog->font());
    case WM_SETTEXT:
        // A null pointer is taken as empty text, since a string_view must not be built from null.
        SetDialogWindowText(window, reinterpret_cast<const char*>(lParam) ? reinterpret_cast<const char*>(lParam) : "");
        return TRUE;
    default:
        return dialog->call(message, wParam, lParam);
    }
}

UINT GetDlgItemText(HWND dialog, int id, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    const std::string text = GetDlgItemText(dialog, id);
    // One byte is kept for the terminator. With size 5, "Options" becomes "Opti" and the result is
    // 4, the length without the terminator.
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<UINT>(n);
}

std::string GetDlgItemText(HWND dialog, int id)
{
    if (!IsDialogHandle(dialog))
        return GetWindowText(ChildWindowFromId(dialog, id));
    Control* control = ItemOf(dialog, id);
    return control != nullptr ? control->text() : std::string{};
}

BOOL SetDlgItemText(HWND dialog, int id, std::string_view text)
{
    if (!IsDialogHandle(dialog)) {
        HWND child = ChildWindowFromId(dialog, id);
        SetWindowText(child, text);
        // The result tells whether the id named a child at all.
        return IsWindow(child);
    }
    Control* control = ItemOf(dialog, id);
    if (control == nullptr)
        return FALSE;
    control->setText(text);
    return TRUE;
}

// Reads the whole text as a decimal number, with spaces allowed on both sides and a minus sign
// when isSigned. Signed, " -12 " gives -12, while "12a" gives 0 with translated FALSE. As 0 is
// also a valid number, translated is what tells failure apart.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    // Set first, so that each early return below reports failure; it turns TRUE once all checks
    // have passed.
    if (translated != nullptr)
        *translated = FALSE;
    Control* control = ItemOf(dialog, id);
    if (control == nullptr)
        return 0;
    const std::string text = control->text();
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (isSigned && i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    const std::size_t digitsStart = i;
    long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        // Checked at each digit, which also keeps long input from overflowing: value is at most
        // 65535 before a step and so at most 655359 after it.
        if (value > 65535)
            return 0;
        ++i;
    }
    const bool hadDigits = i > digitsStart;
    while (i < text.size() && text[i] == ' ')
        ++i;
    // Empty text or a lone "-" has no digits, and anything left after the trailing spaces is not
    // part of a number.
    if (!hadDigits || i != text.size())
        return 0;
    if (negative)
        value = -value;
    // The signed range is narrower than the limit in the loop and depends on the sign: -32768
    // passes, 32768 does not.
    if (isSigned && (value < -32768 || value > 32767))
        return 0;
    if (translated != nullptr)
        *translated = TRUE;
    // A negative number comes back as its unsigned equivalent; casting the result to int restores
    // it.
    return static_cast<UINT>(value);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    // The same bits read differently by isSigned: a value made from -1 is written as "-1" when
    // signed and as the largest UINT otherwise.
    const std::string text = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    return SetDlgItemText(dialog, id, text);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    Control* control = ItemOf(dialog, id);
    if (control == nullptr)
        return FALSE;
    // Any value other than BST_UNCHECKED checks the button, and IsDlgButtonChecked reports it as
    // BST_CHECKED.
    control->setChecked(check != BST_UNCHECKED);
    return TRUE;
}

// A missing control reads as unchecked.
UINT IsDlgButtonChecked(HWND dialog, int id)
{
    Control* control = ItemOf(dialog, id);
    return control != nullptr && control->checked() ? BST_CHECKED : BST_UNCHECKED;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    DialogWindow* window = DialogFromHandle(dialog);
    if (window == nullptr)
        return FALSE;
    // Goes by id alone, with both ends included. For 10 to 12 with check 11, control 11 is set and
    // 10 and 12 are cleared; a check outside the range clears them all.
    for (auto& control : window->controls()) {
        if (control->id() >= first && control->id() <= last)
            control->setChecked(control->id() == check);
    }
    return TRUE;
}

BOOL EnableDialogWindow(HWND window, BOOL enable)
{
    DialogObject* object = DialogObject::FromHandle(window);
    if (object == nullptr)
        return FALSE;
    // Read before the change, because the result is the earlier state: TRUE when the window was
    // disabled.
    const BOOL wasDisabled = !object->widget()->isEnabled();
    object->widget()->setEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL IsDialogWindowEnabled(HWND window)
{
    DialogObject* object = DialogObject::FromHandle(window);
    // Qt counts a control as disabled while its dialog is, even if the control itself was never
    // disabled.
    return object != nullptr && object->widget()->isEnabled();
}

BOOL ShowDialogWindow(HWND window, int showCommand)
{
    DialogObject* object = DialogObject::FromHandle(window);
    if (object == nullptr)
        return FALSE;
    // isHidden looks at the widget's own state, so a control not hidden itself counts as visible
    // even while its dialog is not on the screen.
    const BOOL wasVisible = !object->widget()->isHidden();
    // Every nonzero command just shows the widget; no further difference is made between them.
    object->widget()->setVisible(showCommand != 0);
    return wasVisible;
}

BOOL IsDialogWindowVisible(HWND window)
{
    DialogObject* object = DialogObject::FromHandle(window);
    return object != nullptr && !object->widget()->isHidden();
}

BOOL SetDialogWindowText(HWND window, std::string_view text)
{
    DialogObject* object = DialogObject::FromHandle(window);
    if (object == nullptr)
        return FALSE;
    // A control takes the text as its content, a dialog as its window title.
    if (auto* control = dynamic_cast<Control*>(object))
        control->setText(text);
    else
        object->widget()->setWindowTitle(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    return TRUE;
}

std::string GetDialogWindowText(HWND window)
{
    DialogObject* object = DialogObject::FromHandle(window);
    if (object == nullptr)
        return {};
    if (auto* control = dynamic_cast<Control*>(object))
        return control->text();
    return object->widget()->windowTitle().toStdString();
}

BOOL InvalidateDialogWindow(HWND window)
{
    DialogObject* object = DialogObject::FromHandle(window);
    if (object == nullptr)
        return FALSE;
    // Only schedules a paint, which Qt does later from its event loop and may merge with others;
    // UpdateDialogWindow paints at once.
    object->widget()->update();
    return TRUE;
}

BOOL UpdateDialogWindow(HWND window)
{
    DialogObject* object = DialogObject::FromHandle(window);
    if (object == nullptr)
        return FALSE;
    QWidget* widget = object->widget();
    // The native window may not exist yet, so the pointer can be null. The test is on the
    // top-level window because a control usually has none of its own.
    QWindow* shown = widget->window()->windowHandle();
    if (shown != nullptr && shown->isExposed())
        widget->repaint();
    else
        widget->grab(); // not on a screen (as under the offscreen platform): paint it all the same
    return TRUE;
}

HWND SetDialogFocus(HWND control)
{
    auto* target = dynamic_cast<Control*>(DialogObject::FromHandle(control));
    if (target == nullptr)
        return nullptr;
    // Must be read before setFocus, which replaces it; the caller gets it back as the earlier
    // focus.
    Control* previous = target->dialog()->focus();
    target->dialog()->setFocus(target);
    return previous != nullptr ? previous->handle() : nullptr;
}

// A control's handle works too and gives the focus of the dialog it belongs to.
HWND GetDialogFocus(HWND dialog)
{
    DialogObject* object = DialogObject::FromHandle(dialog);
    Control* focus = object != nullptr ? object->dialog()->focus() : nullptr;
    return focus != nullptr ? focus->handle() : nullptr;
}

RECT GetDialogClientRect(HWND window)
{
    DialogObject* object = DialogObject::FromHandle(window);
    if (object == nullptr)
        return {};
    return {0, 0, object->widget()->width(), object->widget()->height()};
}

RECT GetDialogWindowRect(HWND window)
{
    DialogObject* object = DialogObject::FromHandle(window);
    if (object == nullptr)
        return {};
    const QRect r = ScreenRectOf(*object->widget());
    // Right and bottom lie just past the last pixel, so they are summed here: left 100 and width
    // 50 give 150, where QRect's right() would give 149.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

BOOL DialogClientToScreen(HWND window, POINT* point)
{
    DialogObject* object = DialogObject::FromHandle(window);
    if (object == nullptr || point == nullptr)
        return FALSE;
    // For a control whose corner is at (110, 70) on the screen, the point (5, 5) becomes (115,
    // 75). DialogScreenToClient subtracts the same corner.
    const QPoint p = ScreenRectOf(*object->widget()).topLeft() + QPoint(point->x, point->y);
    *point = POINT{p.x(), p.y()};
    return TRUE;
}

BOOL DialogScreenToClient(HWND window, POINT* point)
{
    DialogObject* object = DialogObject::FromHandle(window);
    if (object == nullptr || point == nullptr)
        return FALSE;
    const QPoint p = QPoint(point->x, point->y) - ScreenRectOf(*object->widget()).topLeft();
    *point = POINT{p.x(), p.y()};
    return TRUE;
}

BOOL SetDialogWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    DialogObject* object = DialogObject::FromHandle(window);
    if (object == nullptr)
        return FALSE;
    QWidget* widget = object->widget();
    // Starts from the present geometry, so the part excluded by SWP_NOMOVE or SWP_NOSIZE keeps its
    // value. For a control, x and y are relative to its parent widget.
    QRect placed = widget->geometry();
    if ((flags & SWP_NOMOVE) == 0)
        placed.moveTo(x, y);
    // Negative sizes are raised to 0.
    if ((flags & SWP_NOSIZE) == 0)
        placed.setSize(QSize(std::max(0, width), std::max(0, height)));
    // A dialog is placed through its own method, while a control's widget is moved directly.
    if (object->dialog() == object)
        object->dialog()->place(placed);
    else
        widget->setGeometry(placed);
    // Only the bottom, top and topmost values restack the widget; any other insertAfter leaves the
    // order as it is.
    if ((flags & SWP_NOZORDER) == 0) {
        if (insertAfter == HWND_BOTTOM)
            widget->lower();
        else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST)
            widget->raise();
    }
    // Comes after the placing, so a window being shown appears at its new position. If both flags
    // are given, showing wins.
    if ((flags & SWP_SHOWWINDOW) != 0)
        ShowDialogWindow(window, SW_SHOW);
    else if ((flags & SWP_HIDEWINDOW) != 0)
        ShowDialogWindow(window, SW_HIDE);
    return TRUE;
}

HWND DialogWindowFromPoint(POINT screenPoint)
{
    // From the widget there (a part of a control, say a list's viewport) up to its control
    // or dialog.
    for (QWidget* at = QApplication::widgetAt(screenPoint.x, screenPoint.y); at != nullptr; at = at->parentWidget()) {
        if (DialogObject* object = DialogObject::FromWidget(at))
            return object->handle();
        // Stops at a top-level window, since its parent widget would be another window behind it,
        // whose handle would be wrong for this point.
        if (at->isWindow())
            break;
    }
    return nullptr;
}

// Converts in place from dialog units, left and right by unitX, top and bottom by unitY. It needs
// the dialog's own handle; with a control's handle or a null rect nothing changes.
BOOL MapDialogRect(HWND dialog, RECT* rect)
{
    DialogWindow* window = DialogFromHandle(dialog);
    if (window == nullptr || rect == nullptr)
        return FALSE;
    *rect = {window->unitX(rect->left), window->unitY(rect->top), window->unitX(rect->right), window->unitY(rect->bottom)};
    return TRUE;
}

// This test decides in the calls above whether an id is looked up in a dialog or among a plain
// window's children.
BOOL IsDialogHandle(HWND window) { return DialogObject::FromHandle(window) != nullptr; }

int DialogTemplateId(HWND dialog)
{
    DialogWindow* window = DialogFromHandle(dialog);
    // 0 stands for a handle that is not a dialog's own, a control's handle included.
    return window != nullptr ? window->dialogTemplate().id : 0;
}

// A dialog's own handle gives that same handle back, so callers need not know which kind they
// hold.
HWND DialogOf(HWND window)
{
    DialogObject* object = DialogObject::FromHandle(window);
    return object != nullptr ? object->dialog()->handle() : nullptr;
}

// Hands out the object's own image rather than a copy, so drawing on it changes what the object
// holds.
QImage* DialogSurface(HWND window)
{
    DialogObject* object = DialogObject::FromHandle(window);
    if (object == nullptr)
        return nullptr;
    if (auto* control = dynamic_cast<Control*>(object))
        return control->surface();
    return object->dialog()->surface();
}

// The context draws on the surface image, not on the widget. The update is requested before the
// drawing, which works because the paint it asks for waits until control returns to the event
// loop.
HDC GetDialogDC(HWND window)
{
    DialogObject* object = DialogObject::FromHandle(window);
    QImage* surface = object != nullptr ? DialogSurface(window) : nullptr;
    if (surface == nullptr)
        return nullptr;
    object->widget()->update(); // shows the drawing once the caller is done
    return CreateSurfaceDC(surface);
}
