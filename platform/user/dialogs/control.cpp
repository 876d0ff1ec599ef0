// The standard controls: child windows of the classes "BUTTON", "EDIT", "STATIC", "LISTBOX",
// "COMBOBOX" and "SCROLLBAR". Each shows a Qt widget in its client area (control_widgets.cpp;
// a static rectangle or frame paints its surface instead) and answers the messages of its class.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi_draw.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/user/message_loop.h"
#include "platform/user/window_paint.h"
#include "platform/user/dialogs/qt/dialog_font.h"
#include "platform/user/dialogs/qt/dialog_window.h"
#include "platform/user/qt/window_object.h"
#include "platform/user/qt/window_widgets.h"

namespace {

// Reads a zero-terminated string from a message parameter; a null pointer counts as empty text, so
// WM_SETTEXT with 0 clears the control.
std::string StringArg(LPARAM lParam)
{
    const char* text = reinterpret_cast<const char*>(lParam);
    return text != nullptr ? std::string(text) : std::string{};
}

// Returns the length in UTF-8 bytes without the terminator, so "é" counts 2. A zero buffer only
// measures; otherwise the buffer must have room for the length plus one, since no size comes with
// the message.
LRESULT CopyOut(const QString& text, LPARAM buffer)
{
    std::string bytes = text.toStdString();
    if (buffer != 0)
        std::memcpy(reinterpret_cast<char*>(buffer), bytes.c_str(), bytes.size() + 1);
    return static_cast<LRESULT>(bytes.size());
}

// First entry from start + 1 on (wrapping) that begins with prefix, ignoring case.
int FindPrefix(const QStringList& entries, int start, const QString& prefix)
{
    const int count = static_cast<int>(entries.size());
    for (int step = 1; step <= count; ++step) {
        // With 3 entries and start 1 the order is 2, 0, 1, so the start entry is tried last. Every
        // negative start acts as -1 and gives 0, 1, 2.
        int i = ((start < 0 ? -1 : start) + step) % count;
        if (entries[i].startsWith(prefix, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

// While one lives, changes of the control's widget are the program's and send no notifications.
class ProgramChange {
public:
    explicit ProgramChange(ControlState& state) : state_(state), old_(state.programChange)
    {
        state_.programChange = true;
    }
    // Restores the earlier value instead of clearing the flag: ControlMessage calls itself for
    // LB_SELECTSTRING, and the outer call must stay quiet after the inner one returns.
    ~ProgramChange() { state_.programChange = old_; }
    // A copy would restore the flag a second time, at the wrong moment.
    ProgramChange(const ProgramChange&) = delete;
    ProgramChange& operator=(const ProgramChange&) = delete;

private:
    ControlState& state_;
    bool old_;
};

void PaintStaticFace(HWND hwnd);

// The height given to a combo box (when it is made or moved) includes its list; the box itself
// is as high as its face.
void KeepComboFaceHeight(HWND hwnd, int width, int height)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || !w->native)
        return;
    const int face = w->native->sizeHint().height();
    // The resize leads to another WM_SIZE, which comes back here. A box made 120 high with a face
    // of 24 is set to 24; the second pass finds 24 < 24 false and stops.
    if (face < height)
        SetWindowPos(hwnd, nullptr, 0, 0, width, face, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
}

// WM_CREATE: the control's state and its widget.
LRESULT CreateControl(HWND hwnd, ControlKind kind, const CREATESTRUCT& create)
{
    WindowObject* w = FindWindowObject(hwnd);
    // -1 from WM_CREATE makes the creation of the window fail.
    if (w == nullptr || !w->client)
        return -1;
    auto state = std::make_shared<ControlState>();
    state->kind = kind;
    // The state must be in place before IsGroupBox is asked below, because that test answers false
    // for a window without one.
    w->classState = state;
    QWidget* parent = w->client.data();
    QWidget* made = MakeControlWidget(hwnd, kind, create, parent);
    // A group box lies around other controls; letting the mouse through its frame leaves clicks to
    // the windows it encloses.
    if (IsGroupBox(hwnd) && w->frame)
        w->frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    // WS_VSCROLL asks for the list's own scroll bar, which its widget shows when needed, not
    // for a scroll bar of the window.
    if (w->vertical.shown) {
        w->vertical.shown = false;
        LayoutWindow(hwnd);
    }
    // Without a widget, native stays empty and the casts in ControlMessage all give null, so such
    // a control answers only what its state and DefWindowProc can.
    if (made == nullptr) {
        PaintStaticFace(hwnd);
        return 0;
    }
    // The widget draws the control; around it the dialog shows through, as under a control
    // that paints no background of its own.
    w->native = made;
    w->client->setAttribute(Qt::WA_OpaquePaintEvent, false);
    made->setGeometry(w->client->rect());
    // Labels and group boxes never take the keys; the other controls take them on a click
    // as their widgets do (the control is not yet visible here, so ControlTakesFocus, which
    // asks that too, cannot decide).
    if (kind == ControlKind::Static || IsGroupBox(hwnd))
        made->setFocusPolicy(Qt::NoFocus);
    made->show();
    // This has to follow the setting of native, since the height comes from the widget's size hint
    // and the function returns at once without a widget.
    if (kind == ControlKind::ComboBox)
        KeepComboFaceHeight(hwnd, create.cx, create.cy);
    return 0;
}

// A static rectangle or frame paints its face on its surface when it is made and when its size
// changes; what the program draws on it stays otherwise.
void PaintStaticFace(HWND hwnd)
{
    const DWORD style = StyleOf(hwnd);
    if (!IsRectOrFrameStatic(style))
        return;
    RECT client{};
    GetClientRect(hwnd, &client);
    // WM_SIZE compares with this size, so a size message that changes nothing does not wipe what
    // the program has drawn.
    if (const auto state = ControlStateOf(hwnd))
        state->facePainted = QSize(client.right, client.bottom);
    const DWORD type = style & SS_TYPEMASK;
    // Black, grey, white, in the order of both the rectangle and the frame styles, so the distance
    // from the first style of each run is the index: SS_GRAYRECT - SS_BLACKRECT is 1, grey.
    static constexpr COLORREF kColours[] = {RGB(0, 0, 0), RGB(128, 128, 128), RGB(255, 255, 255)};
    HDC dc = GetDialogDC(hwnd);
    if (dc == nullptr)
        return;
    if (type >= SS_BLACKRECT && type <= SS_WHITERECT) {
        HBRUSH brush = CreateSolidBrush(kColours[type - SS_BLACKRECT]);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
    } else {
        // A frame is the dialog's face colour with a thin border over it. The system brush is not
        // deleted, as the system owns it; the created brushes are.
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        HBRUSH brush = CreateSolidBrush(kColours[type - SS_BLACKFRAME]);
        FrameRect(dc, &client, brush);
        DeleteObject(brush);
    }
    DeleteDC(dc);
}

// Copies every entry, so it serves only the prefix searches; messages that need a count or one
// text use EntryCount and EntryText.
QStringList ListEntries(QListWidget* list, QComboBox* combo)
{
    QStringList entries;
    if (list)
        for (int i = 0; i < list->count(); ++i)
            entries << list->item(i)->text();
    if (combo)
        for (int i = 0; i < combo->count(); ++i)
            entries << combo->itemText(i);
    return entries;
}

// The count and the texts of a list's entries read in place: a list of a directory holds
// many thousands, and a copy of them all per message made filling one quadratic.
int EntryCount(QListWidget* list, QComboBox* combo)
{
    // ControlMessage casts one widget to both types, so at most one pointer is set there; with
    // neither, the count is 0 and index checks fail.
    return (list ? list->count() : 0) + (combo ? combo->count() : 0);
}

// The index must lie below EntryCount. Without a list, inList is 0 and the index goes to the combo
// box unchanged.
QString EntryText(QListWidget* list, QComboBox* combo, int at)
{
    const int inList = list ? list->count() : 0;
    return at < inList ? list->item(at)->text() : combo->itemText(at - inList);
}

// Where text goes in a sorted list: after the entries that do not order after it (equal
// entries keep the order they came in); case does not count.
int SortedPosition(QListWidget* list, QComboBox* combo, const QString& text)
{
    int low = 0;
    int high = EntryCount(list, combo);
    while (low < high) {
        // Halves the range to find the first entry that orders after the text. For "BANANA" in
        // "Apple", "banana", "Cherry", mid 1 is equal, so low becomes 2; mid 2 orders after it, so
        // high becomes 2, and the text goes in at 2. This relies on the entries being in order
        // already, which LB_INSERTSTRING does not ensure.
        const int mid = low + (high - low) / 2;
        if (text.compare(EntryText(list, combo, mid), Qt::CaseInsensitive) < 0)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

// The messages of the control classes.
LRESULT ControlMessage(HWND hwnd, ControlState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The result is used unchecked: the caller must pass a live control, as ControlProc does once
    // it has found the state.
    WindowObject* w = FindWindowObject(hwnd);
    QWidget* widget = w->native.data();
    auto* list = qobject_cast<QListWidget*>(widget);
    auto* combo = qobject_cast<QComboBox*>(widget);
    auto* edit = qobject_cast<QLineEdit*>(widget);
    auto* bar = qobject_cast<QScrollBar*>(widget);
    const DWORD style = StyleOf(hwnd);
    // Covers the whole switch, so signals that a widget emits while a message is handled count as
    // the program's.
    const ProgramChange quiet(state);

    switch (message) {
    case WM_SETTEXT: {
        // The window keeps the text with its '&' marks, which ControlMnemonic reads later; labels
        // and group boxes are shown a version without them. A label that holds a picture keeps it,
        // as setText would replace it.
        DefWindowProc(hwnd, message, wParam, lParam);
        const std::string text = StringArg(lParam);
        if (edit)
            edit->setText(ToQt(text));
        else if (combo && combo->isEditable())
            combo->setEditText(ToQt(text));
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            button->setText(ToQt(text));
        else if (auto* box = qobject_cast<QGroupBox*>(widget))
            box->setTitle(WithoutMnemonics(text));
        else if (auto* label = qobject_cast<QLabel*>(widget); label && label->pixmap().isNull())
            label->setText((style & SS_NOPREFIX) ? ToQt(text) : WithoutMnemonics(text));
        return TRUE;
    }
    case WM_SETFONT: {
        // The control takes the face and height of the font; the handle stays the caller's.
        state.font = wParam;
        LOGFONT logical;
        if (widget && wParam != 0 && GetObject(reinterpret_cast<HFONT>(wParam), sizeof logical, &logical) > 0) {
            // Only the size of lfHeight counts here, not its sign: -13 and 13 ask for the same
            // font.
            QFont font = DialogFontOfHeight(logical.lfFaceName,
                                            logical.lfHeight < 0 ? -logical.lfHeight : logical.lfHeight);
            // 600 is semibold, so that weight and everything heavier is shown as bold.
            font.setBold(logical.lfWeight >= 600);
            font.setItalic(logical.lfItalic != 0);
            widget->setFont(font);
        }
        return 0;
    }
    case WM_GETFONT:
        // A control that was given no font answers with its parent's.
        return state.font != 0 ? static_cast<LRESULT>(state.font) : SendMessage(GetParent(hwnd), WM_GETFONT, 0, 0);
    case BM_GETCHECK: return state.checked ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        // Any value but BST_UNCHECKED counts as checked, so BST_INDETERMINATE is read back as
        // BST_CHECKED.
        state.checked = wParam != BST_UNCHECKED;
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // setChecked would emit toggled; blocking the signals keeps a check set by message
            // from looking like a user's action.
            QSignalBlocker silent(button);
            button->setChecked(state.checked);
        }
        return 0;
    case EM_LIMITTEXT:
    case CB_LIMITTEXT: {
        // A limit of 0 stands for the largest, 32767, and greater values are cut to it: 40000
        // gives 32767. Combo boxes without an edit field ignore the limit but still answer TRUE.
        QLineEdit* field = edit ? edit : (combo ? combo->lineEdit() : nullptr);
        if (field)
            field->setMaxLength(wParam == 0 ? 32767 : static_cast<int>(std::min<WPARAM>(wParam, 32767)));
        return TRUE;
    }
    case EM_GETSEL: {
        // The selection (or the caret twice) as MAKELPARAM(start, end), also stored through the
        // DWORD pointers in wParam and lParam when they are given.
        if (!edit)
            return 0;
        // selectionStart is -1 when nothing is selected, so the caret is used instead. With "ell"
        // selected in "hello" the answer is 1 and 4; the end is the position after the last
        // selected character.
        const int start = edit->hasSelectedText() ? static_cast<int>(edit->selectionStart()) : edit->cursorPosition();
        const int end = edit->hasSelectedText() ? start + static_cast<int>(edit->selectedText().size()) : start;
        if (wParam != 0)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        if (lParam != 0)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        return static_cast<LRESULT>(MAKELPARAM(static_cast<WORD>(start), static_cast<WORD>(end)));
    }
    case EM_SETSEL: {
        if (!edit)
            return 0;
        // Win32 form: start in wParam, end in lParam; -1 as start removes the selection.
        const int start = static_cast<int>(static_cast<std::intptr_t>(wParam));
        int end = static_cast<int>(lParam);
        const int length = static_cast<int>(edit->text().size());
        if (start < 0) {
            edit->deselect();
            return 0;
        }
        // An end of -1 means the end of the text, so 0 and -1 select everything. In a text of 5,
        // start 2 and end 9 become setSelection(2, 3).
        if (end < 0 || end > length)
            end = length;
        // An end before the start gives a negative length, which Qt takes as a selection backwards
        // from the start.
        edit->setSelection(std::min(start, length), end - std::min(start, length));
        return 0;
    }
    case SBM_SETRANGE:
        state.scrollMin = static_cast<int>(wParam);
        state.scrollMax = static_cast<int>(lParam);
        if (bar)
            bar->setRange(state.scrollMin, state.scrollMax);
        // The limits may arrive in reverse order, and std::clamp needs the lower one first. A
        // stored position that falls outside the new range moves to its nearest end: 80 becomes 50
        // for 0 to 50.
        state.scrollPos = std::clamp(state.scrollPos, std::min(state.scrollMin, state.scrollMax),
                                     std::max(state.scrollMin, state.scrollMax));
        return 0;
    case SBM_GETRANGE:
        if (wParam != 0)
            *reinterpret_cast<int*>(wParam) = state.scrollMin;
        if (lParam != 0)
            *reinterpret_cast<int*>(lParam) = state.scrollMax;
        return 0;
    case SBM_SETPOS: {
        // The answer is the position before the change, even when the new one had to be clamped.
        const int old = state.scrollPos;
        state.scrollPos = std::clamp(static_cast<int>(wParam), std::min(state.scrollMin, state.scrollMax),
                                     std::max(state.scrollMin, state.scrollMax));
        if (bar)
            bar->setSliderPosition(state.scrollPos);
        return old;
    }
    // Answers from the state, not from the bar, so it works without a widget too.
    case SBM_GETPOS: return state.scrollPos;
    case LB_ADDSTRING:
    case CB_ADDSTRING:
    case LB_INSERTSTRING:
    case CB_INSERTSTRING: {
        const QString text = QString::fromStdString(StringArg(lParam));
        // The sort bit differs between the two classes, so the style must be tested with the one
        // that fits the widget.
        const bool sorted = list ? (style & LBS_SORT) : (style & CBS_SORT);
        int position = EntryCount(list, combo);
        if (message == LB_INSERTSTRING || message == CB_INSERTSTRING) {
            // An index of -1 or one past the entries appends: with 3 entries, 1 inserts at 1,
            // while -1 and 7 both give 3. An explicit insert ignores the sort style.
            const int at = static_cast<int>(static_cast<std::intptr_t>(wParam));
            if (at >= 0 && at < position)
                position = at;
        } else if (sorted) {
            position = SortedPosition(list, combo, text);
        }
        if (list)
            list->insertItem(position, text);
        else if (combo)
            combo->insertItem(position, text);
        else
            return LB_ERR;
        return position;
    }
    case LB_DELETESTRING:
    case CB_DELETESTRING: {
        const int at = static_cast<int>(wParam);
        const int count = EntryCount(list, combo);
        // An index that passes shows the count is above 0, so one of the two widgets exists and
        // the else branch below has its combo box.
        if (at < 0 || at >= count)
            return LB_ERR;
        // takeItem removes the entry but hands its ownership to the caller, so it must be deleted
        // here.
        if (list)
            delete list->takeItem(at);
        else
            combo->removeItem(at);
        return count - 1;
    }
    case LB_RESETCONTENT:
    case CB_RESETCONTENT:
        if (list)
            list->clear();
        if (combo) {
            // Clearing an editable combo box would also empty its edit field; the typed text is
            // saved and put back, as only the list is to go.
            const QString kept = combo->isEditable() ? combo->currentText() : QString();
            combo->clear();
            if (combo->isEditable())
                combo->setEditText(kept);
        }
        return 0;
    case LB_GETCOUNT:
    case CB_GETCOUNT: return static_cast<LRESULT>(EntryCount(list, combo));
    case LB_GETCURSEL:
        // Qt can have a current item that is not selected, so both are required before the row is
        // reported.
        return list ? (list->currentItem() && list->currentItem()->isSelected() ? list->currentRow() : LB_ERR) : LB_ERR;
    // Qt's index for no selection is -1, the same value as CB_ERR.
    case CB_GETCURSEL: return combo ? combo->currentIndex() : CB_ERR;
    case LB_SETCURSEL:
    case CB_SETCURSEL: {
        const int at = static_cast<int>(static_cast<std::intptr_t>(wParam));
        const int count = EntryCount(list, combo);
        if (list) {
            // Every index out of range removes the selection, but only a negative one is a success
            // for a list; a combo box answers CB_ERR in both cases.
            if (at < 0 || at >= count) {
                list->setCurrentRow(-1);
                list->clearSelection();
                return at < 0 ? 0 : LB_ERR;
            }
            list->setCurrentRow(at);
            list->scrollToItem(list->item(at));
            return at;
        }
        if (combo) {
            if (at < 0 || at >= count) {
                combo->setCurrentIndex(-1);
                return CB_ERR;
            }
            combo->setCurrentIndex(at);
            return at;
        }
        return LB_ERR;
    }
    case LB_GETTEXT:
    case CB_GETLBTEXT:
    case LB_GETTEXTLEN:
    case CB_GETLBTEXTLEN: {
        const int at = static_cast<int>(wParam);
        if (at < 0 || at >= EntryCount(list, combo))
            return LB_ERR;
        // The two length messages pass 0 as the buffer, so CopyOut only counts and their lParam is
        // not used.
        return CopyOut(EntryText(list, combo, at), (message == LB_GETTEXT || message == CB_GETLBTEXT) ? lParam : 0);
    }
    case LB_FINDSTRING:
    case CB_FINDSTRING:
    case LB_SELECTSTRING:
    case CB_SELECTSTRING: {
        const QStringList entries = ListEntries(list, combo);
        if (entries.isEmpty())
            return LB_ERR;
        const int found = FindPrefix(entries, static_cast<int>(static_cast<std::intptr_t>(wParam)),
                                     QString::fromStdString(StringArg(lParam)));
        if (found < 0)
            return LB_ERR;
        // Selecting goes through the set-selection message, so a list also scrolls to the entry
        // found.
        if (message == LB_SELECTSTRING || message == CB_SELECTSTRING)
            ControlMessage(hwnd, state, list ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(found), 0);
        return found;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

LRESULT ControlProc(ControlKind kind, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Must come before the lookup below: the state is made by this very message.
    if (message == WM_CREATE)
        return CreateControl(hwnd, kind, *reinterpret_cast<const CREATESTRUCT*>(lParam));
    // Messages that arrive before WM_CREATE has stored the state get the default handling.
    const auto state = ControlStateOf(hwnd);
    if (state == nullptr)
        return DefWindowProc(hwnd, message, wParam, lParam);
    const DWORD style = StyleOf(hwnd);
    switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        // Edit fields and combo boxes report each focus change to the parent, list boxes only with
        // LBS_NOTIFY, and the other kinds not at all.
        const bool gained = message == WM_SETFOCUS;
        if (kind == ControlKind::Edit)
            NotifyParent(hwnd, gained ? EN_SETFOCUS : EN_KILLFOCUS);
        else if (kind == ControlKind::ComboBox)
            NotifyParent(hwnd, gained ? CBN_SETFOCUS : CBN_KILLFOCUS);
        else if (kind == ControlKind::ListBox && (style & LBS_NOTIFY))
            NotifyParent(hwnd, gained ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return 0;
    }
    case WM_ERASEBKGND: return 1; // the widget or the face covers the whole client area
    case WM_SIZE:
        // Labels get here too, but PaintStaticFace returns at once for a style that is neither
        // rectangle nor frame.
        if (kind == ControlKind::Static && QSize(LOWORD(lParam), HIWORD(lParam)) != state->facePainted)
            PaintStaticFace(hwnd);
        else if (kind == ControlKind::ComboBox)
            KeepComboFaceHeight(hwnd, LOWORD(lParam), HIWORD(lParam));
        return 0;
    default: return ControlMessage(hwnd, *state, message, wParam, lParam);
    }
}

// A window procedure has no parameter for the kind, so each class gets its own instance with the
// kind built in.
template <ControlKind kind>
LRESULT ControlClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ControlProc(kind, hwnd, message, wParam, lParam);
}

} // namespace

void RegisterControlClasses()
{
    struct Standard {
        ControlClass name;
        WNDPROC proc;
    };
    static constexpr Standard kStandard[] = {
        {ControlClass::Button, ControlClassProc<ControlKind::Button>},
        {ControlClass::Edit, ControlClassProc<ControlKind::Edit>},
        {ControlClass::Static, ControlClassProc<ControlKind::Static>},
        {ControlClass::ListBox, ControlClassProc<ControlKind::ListBox>},
        {ControlClass::ComboBox, ControlClassProc<ControlKind::ComboBox>},
        {ControlClass::ScrollBar, ControlClassProc<ControlKind::ScrollBar>},
    };
    for (const Standard& standard : kStandard) {
        WNDCLASS wc;
        // A global class can be used by every module of the program, not just the one that
        // registers it.
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = standard.proc;
        wc.lpszClassName = std::string(DialogItemClass::StandardName(standard.name));
        RegisterClass(wc);
    }
}

bool ControlTakesFocus(HWND control)
{
    // WS_VISIBLE is the control's own style bit, so a control that is shown in a hidden dialog
    // still passes.
    if (!IsWindow(control) || (StyleOf(control) & WS_VISIBLE) == 0 || !IsWindowEnabled(control))
        return false;
    const auto state = ControlStateOf(control);
    if (state == nullptr)
        return true; // a window of the program's own class
    return state->kind != ControlKind::Static && !IsGroupBox(control);
}

bool IsPushButton(HWND control)
{
    const auto state = ControlStateOf(control);
    const DWORD type = StyleOf(control) & BS_TYPEMASK;
    // The kind has to be tested along with the type, as the low style bits mean other things in
    // other classes: BS_PUSHBUTTON is 0, and so is the type of a plain left-aligned label.
    return state != nullptr && state->kind == ControlKind::Button &&
           (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

bool IsButton(HWND control)
{
    const auto state = ControlStateOf(control);
    // Takes in check boxes and radio buttons as well as push buttons; a group box belongs to the
    // same class but cannot be clicked.
    return state != nullptr && state->kind == ControlKind::Button && !IsGroupBox(control);
}

bool IsAutoRadioButton(HWND control)
{
    const auto state = ControlStateOf(control);
    // Plain BS_RADIOBUTTON does not count, so the arrow keys and CheckInGroup leave such buttons
    // to the program.
    return state != nullptr && state->kind == ControlKind::Button &&
           (StyleOf(control) & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
}

bool IsGroupBox(HWND control)
{
    const auto state = ControlStateOf(control);
    return state != nullptr && state->kind == ControlKind::Button && (StyleOf(control) & BS_TYPEMASK) == BS_GROUPBOX;
}

QChar ControlMnemonic(HWND control)
{
    const auto state = ControlStateOf(control);
    if (state == nullptr)
        return {};
    // The text of an edit field, list or combo box is content, not a label, so an '&' in it marks
    // nothing.
    const bool marks = state->kind == ControlKind::Button ||
                       (state->kind == ControlKind::Static && (StyleOf(control) & SS_NOPREFIX) == 0);
    if (!marks)
        return {};
    const std::string text = GetWindowText(control);
    // Testing i + 1 keeps the look-ahead inside the text, copes with an empty one, and lets a
    // single '&' at the end mark nothing.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        // In "Save && &Exit" the doubled sign is skipped and the result is 'e'. Lower case matches
        // the letter that IsDialogMessage passes on.
        if (text[i + 1] != '&')
            return QChar(text[i + 1]).toLower();
        ++i; // "&&" is an ampersand
    }
    return {};
}

void ClickButton(HWND button)
{
    const auto state = ControlStateOf(button);
    if (state == nullptr)
        return;
    const DWORD type = StyleOf(button) & BS_TYPEMASK;
    // The new check is worked out from the state, not from the widget. For buttons that are not
    // automatic the old check is sent again, which sets back a widget that has flipped itself on
    // the click.
    if (type == BS_AUTOCHECKBOX)
        SendMessage(button, BM_SETCHECK, state->checked ? BST_UNCHECKED : BST_CHECKED, 0);
    else if (type == BS_AUTORADIOBUTTON)
        CheckInGroup(button);
    else // buttons that are not automatic keep their state
        SendMessage(button, BM_SETCHECK, state->checked ? BST_CHECKED : BST_UNCHECKED, 0);
    // The parent is told last, so that a BM_GETCHECK from its handler already gives the new check.
    NotifyParent(button, BN_CLICKED);
}

void NotifyScroll(HWND bar, WORD code, int position)
{
    // Only the low 16 bits of the position fit beside the code: 70000 arrives as 4464 and -1 as
    // 65535.
    const WPARAM wParam = MAKEWPARAM(code, static_cast<WORD>(position));
    // The bar's handle in lParam tells the parent which control scrolled; a window's own scroll
    // bars send 0 there.
    SendMessage(GetParent(bar), (StyleOf(bar) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL, wParam,
                reinterpret_cast<LPARAM>(bar));
}

void SelectAllText(HWND control)
{
    WindowObject* w = FindWindowObject(control);
    QLineEdit* field = w != nullptr ? qobject_cast<QLineEdit*>(w->native.data()) : nullptr;
    // A combo box without an edit field leaves field null, and nothing is selected.
    if (auto* combo = w != nullptr ? qobject_cast<QComboBox*>(w->native.data()) : nullptr)
        field = combo->lineEdit();
    if (field != nullptr)
        field->selectAll();
}

void NotifyParent(HWND control, WORD code)
{
    // SendMessage returns only after the parent has handled the command, and its handler may
    // destroy the control, so callers should not count on the control afterwards. The id is cut to
    // 16 bits: -1 arrives as 65535.
    SendMessage(GetParent(control), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code),
                reinterpret_cast<LPARAM>(control));
}
