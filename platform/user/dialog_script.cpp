/*
 * Lets code take the user's place in a modal dialog. A ScopedDialogScript puts a callable into one
 * shared slot; RunDialogScript queues it on the event loop, and the callable then clicks, types,
 * selects, scrolls or sends keys through the functions here. Functions that work on an item by its
 * id go through UsableItem, so a hidden or disabled control refuses them, while keys go to the
 * widget that KeyTarget finds. A dialog still open when its script returns is ended with IDCANCEL,
 * so a script need not close it.
 */
#include "platform/user/dialog_script.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTimer>

#include "platform/user/qt/dialog_window.h"
#include "platform/user/qt/user_qt.h"

namespace {

// One slot for the whole program, made on first use, so it does not depend on the order in which
// other statics are set up.
ScopedDialogScript::Script& CurrentScript()
{
    static ScopedDialogScript::Script script;
    return script;
}

Control* UsableItem(HWND dialog, int id)
{
    DialogObject* object = DialogObject::FromHandle(dialog);
    Control* control = object != nullptr ? object->dialog()->control(id) : nullptr;
    // isHidden asks about the widget itself; a child of a dialog that is not on the screen is not
    // hidden by that alone.
    if (control == nullptr || !control->widget() || control->widget()->isHidden() || !control->widget()->isEnabled())
        return nullptr;
    return control;
}

} // namespace

// The old script must leave the slot before the body overwrites it; keeping it in previous_ is
// what lets scopes nest.
ScopedDialogScript::ScopedDialogScript(Script script) : previous_(std::move(CurrentScript()))
{
    CurrentScript() = std::move(script);
}

// Puts back what the constructor found, so nested scopes must end in the reverse order of their
// making.
ScopedDialogScript::~ScopedDialogScript() { CurrentScript() = std::move(previous_); }

bool HasDialogScript() { return static_cast<bool>(CurrentScript()); }

void RunDialogScript(HWND dialog)
{
    if (!CurrentScript())
        return;
    // The timer gets its own copy: the slot may hold another script, or none, by the time it
    // fires.
    ScopedDialogScript::Script script = CurrentScript();
    auto* window = static_cast<DialogWindow*>(DialogObject::FromHandle(dialog));
    // A zero timer fires only once events are processed, so the caller goes on first. With the
    // widget as context, the call is dropped if the widget is destroyed before that.
    QTimer::singleShot(0, window->widget(), [script, dialog] {
        script(dialog);
        // The script may have ended (and so destroyed) the dialog.
        if (auto* object = DialogObject::FromHandle(dialog); object && !object->dialog()->ended())
            object->dialog()->end(IDCANCEL);
    });
}

bool ClickDlgItem(HWND dialog, int id)
{
    Control* control = UsableItem(dialog, id);
    auto* button = control ? qobject_cast<QAbstractButton*>(control->widget()) : nullptr;
    if (button == nullptr)
        return false;
    control->dialog()->setFocus(control);
    // The click may end the dialog through its handlers, so neither control nor button is touched
    // after it.
    button->click();
    return true;
}

bool FocusDlgItem(HWND dialog, int id)
{
    Control* control = UsableItem(dialog, id);
    if (control == nullptr || !control->takesFocus())
        return false;
    control->dialog()->setFocus(control);
    return true;
}

bool TypeDlgItemText(HWND dialog, int id, std::string_view text)
{
    Control* control = UsableItem(dialog, id);
    if (control == nullptr)
        return false;
    QLineEdit* field = qobject_cast<QLineEdit*>(control->widget());
    // lineEdit() is null for a combo box that is not editable, and the call then returns false.
    if (auto* combo = qobject_cast<QComboBox*>(control->widget()))
        field = combo->lineEdit();
    if (field == nullptr)
        return false;
    control->dialog()->setFocus(control);
    // With everything selected, insert replaces the old text; an empty text therefore clears the
    // field.
    field->selectAll();
    field->insert(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))); // as typed: textEdited
    return true;
}

bool SelectDlgListItem(HWND dialog, int id, int index)
{
    Control* control = UsableItem(dialog, id);
    if (control == nullptr)
        return false;
    // The focus moves before the index is checked, so a call refused for its index has still moved
    // it.
    control->dialog()->setFocus(control);
    if (auto* list = qobject_cast<QListWidget*>(control->widget())) {
        if (index < 0 || index >= list->count())
            return false;
        list->setCurrentRow(index);
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(control->widget())) {
        if (index < 0 || index >= combo->count())
            return false;
        combo->setCurrentIndex(index);
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted
        // by hand.
        emit combo->activated(index);
        return true;
    }
    return false;
}

bool DoubleClickDlgListItem(HWND dialog, int id, int index)
{
    if (!SelectDlgListItem(dialog, id, index))
        return false;
    auto* list = qobject_cast<QListWidget*>(UsableItem(dialog, id)->widget());
    // A combo box gets through the selection above and is refused only here, with its entry
    // already changed.
    if (list == nullptr)
        return false;
    emit list->itemDoubleClicked(list->item(index));
    return true;
}

bool ScrollDlgItem(HWND dialog, int id, WORD code, int position)
{
    Control* control = UsableItem(dialog, id);
    auto* bar = control ? qobject_cast<QScrollBar*>(control->widget()) : nullptr;
    if (bar == nullptr)
        return false;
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
        // The position is read back from the bar because Qt keeps it within the range: 150 on a
        // bar of 0 to 100 is reported as 100.
        control->scrolled(SB_THUMBPOSITION, bar->sliderPosition());
        bar->setSliderDown(false);
        control->scrolled(SB_ENDSCROLL, 0);
        // The bar ends at the position the control answers, which need not be where the drag left
        // it.
        control->message(SBM_SETPOS, static_cast<WPARAM>(control->message(SBM_GETPOS, 0, 0)), 0);
        return true;
    default: return false;
    }
    bar->triggerAction(action);
    control->scrolled(SB_ENDSCROLL, 0); // the mouse button goes up
    return true;
}

namespace {

// The widget that gets the keys: the focused control's, else the dialog's.
QWidget* KeyTarget(HWND dialog)
{
    DialogObject* object = DialogObject::FromHandle(dialog);
    if (object == nullptr)
        return nullptr;
    DialogWindow* window = object->dialog();
    QWidget* target = window->focus() && window->focus()->widget() ? window->focus()->widget() : window->widget();
    // The keys of an editable combo box belong to its inner line edit, so typing has to be sent
    // there.
    if (auto* combo = qobject_cast<QComboBox*>(target); combo && combo->lineEdit())
        target = combo->lineEdit();
    return target;
}

} // namespace

void PressDialogKey(HWND dialog, DialogKey key)
{
    QWidget* target = KeyTarget(dialog);
    if (target == nullptr)
        return;
    // Indexed by the value of DialogKey, so the order here must match the enumerators.
    const Qt::Key codes[] = {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Up, Qt::Key_Down};
    QKeyEvent press(QEvent::KeyPress, codes[static_cast<int>(key)], key == DialogKey::BackTab ? Qt::ShiftModifier : Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

void PressDialogMnemonic(HWND dialog, char letter)
{
    QWidget* target = KeyTarget(dialog);
    if (target == nullptr)
        return;
    const QString text(QChar::fromLatin1(letter));
    // The key code comes from parsing the upper-case letter as a shortcut: 'o' becomes "O" and
    // then Qt::Key_O.
    QKeyEvent press(QEvent::KeyPress, QKeySequence(text.toUpper())[0].key(), Qt::AltModifier, text);
    QCoreApplication::sendEvent(target, &press);
}

void PumpDialogEvents(int milliseconds)
{
    // With 0 the deadline has already passed and no event is processed; -1 makes one that does not
    // expire.
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QImage GrabDialog(HWND window)
{
    DialogObject* object = DialogObject::FromHandle(window);
    if (object == nullptr)
        return {};
    return object->widget()->grab().toImage();
}

bool DialogEnded(HWND dialog)
{
    DialogObject* object = DialogObject::FromHandle(dialog);
    // An unknown handle counts as ended, so a script may still ask after the dialog is destroyed.
    return object == nullptr || object->dialog()->ended();
}
