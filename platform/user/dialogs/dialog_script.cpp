#include "platform/user/dialogs/dialog_script.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTimer>

#include "platform/user/dialogs/qt/dialog_window.h"
#include "platform/user/qt/window_object.h"
#include "platform/user/qt/window_widgets.h"
#include "platform/user/qt/user_qt.h"

namespace {

ScopedDialogScript::Script& CurrentScript()
{
    static ScopedDialogScript::Script script;
    return script;
}

// The control with the id when the user could act on it: shown and enabled.
HWND UsableItem(HWND dialog, int id)
{
    const HWND control = GetDlgItem(dialog, id);
    if (control == nullptr || (GetWindowLongPtr(control, GWL_STYLE) & WS_VISIBLE) == 0 || !IsWindowEnabled(control))
        return nullptr;
    return control;
}

template <typename Widget>
Widget* UsableWidget(HWND dialog, int id)
{
    WindowObject* w = FindWindowObject(UsableItem(dialog, id));
    return w != nullptr ? qobject_cast<Widget*>(w->native.data()) : nullptr;
}

} // namespace

ScopedDialogScript::ScopedDialogScript(Script script) : previous_(std::move(CurrentScript()))
{
    CurrentScript() = std::move(script);
}

ScopedDialogScript::~ScopedDialogScript() { CurrentScript() = std::move(previous_); }

bool HasDialogScript() { return static_cast<bool>(CurrentScript()); }

void RunDialogScript(HWND dialog)
{
    WindowObject* w = FindWindowObject(dialog);
    if (!CurrentScript() || w == nullptr)
        return;
    ScopedDialogScript::Script script = CurrentScript();
    QTimer::singleShot(0, w->frame.data(), [script, dialog] {
        if (!IsWindow(dialog))
            return;
        script(dialog);
        // The script may have ended (and so destroyed) the dialog; a modal dialog still open
        // is cancelled, a modeless one destroyed.
        const auto state = DialogStateOf(dialog);
        if (state == nullptr || state->ended)
            return;
        if (state->modal)
            EndDialog(dialog, IDCANCEL);
        else
            DestroyWindow(dialog);
    });
}

bool ClickDlgItem(HWND dialog, int id)
{
    auto* button = UsableWidget<QAbstractButton>(dialog, id);
    if (button == nullptr)
        return false;
    SetFocus(GetDlgItem(dialog, id));
    button->click();
    return true;
}

bool FocusDlgItem(HWND dialog, int id)
{
    const HWND control = UsableItem(dialog, id);
    if (control == nullptr || !ControlTakesFocus(control))
        return false;
    SetFocus(control);
    return true;
}

bool TypeDlgItemText(HWND dialog, int id, std::string_view text)
{
    QLineEdit* field = UsableWidget<QLineEdit>(dialog, id);
    if (auto* combo = UsableWidget<QComboBox>(dialog, id))
        field = combo->lineEdit();
    if (field == nullptr)
        return false;
    SetFocus(GetDlgItem(dialog, id));
    field->selectAll();
    field->insert(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))); // as typed: textEdited
    return true;
}

bool SelectDlgListItem(HWND dialog, int id, int index)
{
    if (UsableItem(dialog, id) == nullptr)
        return false;
    SetFocus(GetDlgItem(dialog, id));
    if (auto* list = UsableWidget<QListWidget>(dialog, id)) {
        if (index < 0 || index >= list->count())
            return false;
        list->setCurrentRow(index);
        return true;
    }
    if (auto* combo = UsableWidget<QComboBox>(dialog, id)) {
        if (index < 0 || index >= combo->count())
            return false;
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        return true;
    }
    return false;
}

bool DoubleClickDlgListItem(HWND dialog, int id, int index)
{
    if (!SelectDlgListItem(dialog, id, index))
        return false;
    auto* list = UsableWidget<QListWidget>(dialog, id);
    if (list == nullptr)
        return false;
    emit list->itemDoubleClicked(list->item(index));
    return true;
}

bool ScrollDlgItem(HWND dialog, int id, WORD code, int position)
{
    auto* bar = UsableWidget<QScrollBar>(dialog, id);
    if (bar == nullptr)
        return false;
    const HWND control = GetDlgItem(dialog, id);
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    switch (code) {
    case SB_LINEUP: action = QAbstractSlider::SliderSingleStepSub; break;
    case SB_LINEDOWN: action = QAbstractSlider::SliderSingleStepAdd; break;
    case SB_PAGEUP: action = QAbstractSlider::SliderPageStepSub; break;
    case SB_PAGEDOWN: action = QAbstractSlider::SliderPageStepAdd; break;
    case SB_TOP: action = QAbstractSlider::SliderToMinimum; break;
    case SB_BOTTOM: action = QAbstractSlider::SliderToMaximum; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        bar->setSliderDown(true);
        bar->setSliderPosition(position); // a drag: SliderMove, sent as SB_THUMBTRACK
        NotifyScroll(control, SB_THUMBPOSITION, bar->sliderPosition());
        bar->setSliderDown(false);
        NotifyScroll(control, SB_ENDSCROLL, 0);
        SendMessage(control, SBM_SETPOS, static_cast<WPARAM>(SendMessage(control, SBM_GETPOS, 0, 0)), 0);
        return true;
    default: return false;
    }
    bar->triggerAction(action);
    NotifyScroll(control, SB_ENDSCROLL, 0); // the mouse button goes up
    return true;
}

namespace {

// The widget that gets the keys: the focused control's, else the dialog's.
QWidget* KeyTarget(HWND dialog)
{
    if (!IsWindow(dialog))
        return nullptr;
    const HWND focus = GetFocus();
    QWidget* target = FocusWidget(focus != nullptr && IsChild(dialog, focus) ? focus : dialog);
    if (auto* combo = qobject_cast<QComboBox*>(target); combo && combo->lineEdit())
        target = combo->lineEdit();
    return target;
}

// Qt takes Shift, Ctrl and Alt as held from the last key press it is sent, and a release does
// not change that. While one lives, a scripted key is pressed; when it goes, the key state is
// as it was before (by a press of no key with those held), so that GetKeyState does not answer
// Shift or Alt held for the rest of the program.
class HeldKeysKept {
public:
    explicit HeldKeysKept(HWND dialog) : dialog_(dialog), held_(QGuiApplication::keyboardModifiers()) {}
    ~HeldKeysKept()
    {
        QWidget* target = KeyTarget(dialog_);
        if (target == nullptr || QGuiApplication::keyboardModifiers() == held_)
            return;
        QKeyEvent none(QEvent::KeyPress, Qt::Key_unknown, held_);
        QCoreApplication::sendEvent(target, &none);
    }
    HeldKeysKept(const HeldKeysKept&) = delete;
    HeldKeysKept& operator=(const HeldKeysKept&) = delete;

private:
    HWND dialog_;
    Qt::KeyboardModifiers held_;
};

} // namespace

void PressDialogKey(HWND dialog, DialogKey key)
{
    QWidget* target = KeyTarget(dialog);
    if (target == nullptr)
        return;
    const Qt::Key codes[] = {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Up, Qt::Key_Down};
    const HeldKeysKept held(dialog);
    QKeyEvent press(QEvent::KeyPress, codes[static_cast<int>(key)],
                    key == DialogKey::BackTab ? Qt::ShiftModifier : Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

void PressDialogMnemonic(HWND dialog, char letter)
{
    QWidget* target = KeyTarget(dialog);
    if (target == nullptr)
        return;
    const QString text(QChar::fromLatin1(letter));
    const HeldKeysKept held(dialog);
    QKeyEvent press(QEvent::KeyPress, QKeySequence(text.toUpper())[0].key(), Qt::AltModifier, text);
    QCoreApplication::sendEvent(target, &press);
}

void PumpDialogEvents(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QImage GrabDialog(HWND window)
{
    WindowObject* w = FindWindowObject(window);
    if (w == nullptr || !w->frame)
        return {};
    // A dialog as its client area shows it; a control as it lies in its dialog.
    QWidget* shown = (w->style & WS_CHILD) != 0 ? static_cast<QWidget*>(w->frame.data()) : w->client.data();
    return shown->grab().toImage();
}

bool DialogEnded(HWND dialog)
{
    const auto state = DialogStateOf(dialog);
    return state == nullptr || state->ended;
}
