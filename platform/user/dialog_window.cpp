/*
 * Runs modal dialogs on Qt for code written against a Windows dialog procedure. The constructor
 * turns a template into a window and its controls, and run() sends WM_INITDIALOG, shows the window
 * and spins a nested event loop. Key presses pass through KeyFilter, which moves the focus or
 * sends WM_COMMAND, while painting, showing and closing become messages through call(). The
 * procedure finishes the dialog through end(), which stores the result and stops the loop if it is
 * running. A registry of live objects lets a handle be checked before it is used as a pointer.
 */
#include "platform/user/qt/dialog_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <cstdio>
#include <set>

#include "platform/user/qt/dialog_font.h"
#include "platform/user/message_box.h"
#include "platform/user/qt/window_qt.h"

namespace {

// Holds every DialogObject between its constructor and destructor. The function-local static is
// created on first use, so it does not depend on the initialisation order of other statics.
std::set<DialogObject*>& LiveObjects()
{
    static std::set<DialogObject*> objects;
    return objects;
}

} // namespace

int LiveDialogObjectCount() { return static_cast<int>(LiveObjects().size()); }

DialogObject::DialogObject() { LiveObjects().insert(this); }
DialogObject::~DialogObject() { LiveObjects().erase(this); }

// A dialog handle is the address of its DialogObject. The address is only looked up, not
// dereferenced, so a null handle, another kind of window or a destroyed object gives null.
DialogObject* DialogObject::FromHandle(HWND window)
{
    auto* object = reinterpret_cast<DialogObject*>(window);
    return LiveObjects().count(object) != 0 ? object : nullptr;
}

DialogObject* DialogObject::FromWidget(const QWidget* widget)
{
    if (widget == nullptr)
        return nullptr;
    for (DialogObject* object : LiveObjects())
        if (object->widget() == widget)
            return object;
    return nullptr;
}

// The top-level widget of a dialog: paints the procedure's surface, turns closing into
// WM_CLOSE, and filters the keys that a dialog handles for its controls.
class DialogWindow::Widget : public QWidget {
public:
    Widget(DialogWindow& dialog, QWidget* owner)
        : QWidget(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), dialog_(dialog), keys_(dialog)
    {
        installEventFilter(&keys_);
    }
    // The image that the procedure paints on; paintEvent copies it to the screen afterwards.
    QImage surface;

    class KeyFilter : public QObject {
    public:
        explicit KeyFilter(DialogWindow& dialog) : dialog_(dialog) {}

    protected:
        // Returning true consumes the key before the watched widget sees it. The arrow and
        // mnemonic cases return the handler's answer, so a key that the dialog has no use for
        // still reaches the control.
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() != QEvent::KeyPress)
                return false;
            auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                dialog_.pressEnter();
                return true;
            case Qt::Key_Escape:
                dialog_.pressEscape();
                return true;
            case Qt::Key_Tab:
                dialog_.nextFocus(false);
                return true;
            // Qt reports Shift+Tab as a key of its own, not as Key_Tab with a modifier.
            case Qt::Key_Backtab:
                dialog_.nextFocus(true);
                return true;
            case Qt::Key_Up:
            case Qt::Key_Left:
                return dialog_.pressArrowInGroup(true);
            case Qt::Key_Down:
            case Qt::Key_Right:
                return dialog_.pressArrowInGroup(false);
            default:
                // The letter is lowered here and pressMnemonic compares exactly, so a control's
                // mnemonic() must be lower case to match.
                if ((key->modifiers() & Qt::AltModifier) && !key->text().isEmpty())
                    return dialog_.pressMnemonic(key->text().front().toLower());
                return false;
            }
        }

    private:
        DialogWindow& dialog_;
    };
    KeyFilter& keys() { return keys_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // surface() may just have allocated a new image, whose pixels are uninitialised, so the
        // background is filled before the procedure draws over it.
        dialog_.surface()->fill(palette().color(QPalette::Window));
        dialog_.call(WM_PAINT, 0, 0);
        QPainter painter(this);
        painter.drawImage(0, 0, surface);
    }
    void showEvent(QShowEvent*) override { dialog_.call(WM_SHOWWINDOW, TRUE, 0); }
    void hideEvent(QHideEvent*) override
    {
        // run() hides the window after the dialog has ended, and the procedure is not told about
        // that.
        if (!dialog_.ended())
            dialog_.call(WM_SHOWWINDOW, FALSE, 0);
    }
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore(); // a dialog ends only through EndDialog
        dialog_.closeRequested();
    }

private:
    DialogWindow& dialog_;
    KeyFilter keys_;
};

DialogWindow::DialogWindow(const DialogTemplate& dialogTemplate, HWND owner, DLGPROC procedure)
    : template_(dialogTemplate), procedure_(std::move(procedure))
{
    QWidget* ownerWidget = nullptr;
    // The owner may be a dialog, a control in one, or an ordinary window; each resolves to its
    // top-level widget. With no match the dialog has no parent, and run() centres it on the
    // screen.
    if (DialogObject* ownerObject = DialogObject::FromHandle(owner))
        ownerWidget = ownerObject->dialog()->widget();
    else if (QWidget* frame = WindowWidget(owner))
        ownerWidget = frame->window();
    widget_ = std::make_unique<Widget>(*this, ownerWidget);
    widget_->setWindowModality(Qt::ApplicationModal);
    widget_->setWindowTitle(QString::fromStdString(std::string(template_.caption)));

    // The template's measures are scaled by the dialog font, so the font and its base units are
    // settled before the window size and the controls.
    QFont font = DialogFont(template_.fontFace, template_.pointSize);
    widget_->setFont(font);
    const DialogBaseUnits units = DialogUnitsOf(font);
    baseX_ = units.x;
    baseY_ = units.y;
    const std::string face(template_.fontFace);
    // A negative height asks CreateFont for the character height instead of the cell height, which
    // is what pixelSize measures: 11 pixels are passed as -11.
    font_ = OwnedFont(CreateFont(-font.pixelSize(), 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, face.c_str()));
    widget_->setFixedSize(unitX(template_.cx), unitY(template_.cy));

    for (const DialogItemTemplate& item : template_.items) {
        controls_.push_back(std::make_unique<Control>(*this, item));
        // If several buttons carry BS_DEFPUSHBUTTON, the last one in the template becomes the
        // default.
        if (controls_.back()->isPushButton() && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            defaultId_ = item.id;
    }
}

// The controls go first, while the window widget they were built for still exists.
DialogWindow::~DialogWindow()
{
    controls_.clear();
    widget_.reset();
}

QWidget* DialogWindow::widget() { return widget_.get(); }
QObject* DialogWindow::keyFilter() { return &widget_->keys(); }
// Replaces the image when the window size has changed, which discards its contents. The returned
// pointer addresses a member of the widget, so it is good only as long as the widget lives.
QImage* DialogWindow::surface()
{
    if (widget_->surface.size() != widget_->size())
        widget_->surface = QImage(widget_->size(), QImage::Format_RGB32);
    return &widget_->surface;
}

BOOL DialogWindow::call(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!procedure_)
        return FALSE;
    DLGPROC procedure = procedure_; // the procedure may end the dialog while it runs
    return procedure(handle(), message, wParam, lParam);
}

void DialogWindow::command(int id, WORD code, HWND control)
{
    // The id is cut to 16 bits and goes into the low word, the code into the high word: id 0x65
    // with code 0x300 gives 0x03000065, and an id of -1 arrives as 0xFFFF.
    call(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code), reinterpret_cast<LPARAM>(control));
}

// With duplicate ids the first control in template order is returned.
Control* DialogWindow::control(int id)
{
    for (auto& control : controls_) {
        if (control->id() == id)
            return control.get();
    }
    return nullptr;
}

Control* DialogWindow::focus() const { return focus_; }

void DialogWindow::setFocus(Control* control)
{
    if (control == focus_)
        return;
    Control* previous = focus_;
    // focus_ changes before any callback, so code called from here sees the new focus, and a
    // nested call for the same control returns at once.
    focus_ = control;
    if (previous != nullptr)
        previous->focusLost();
    // focusLost() may have moved the focus elsewhere; the newer choice is then left alone.
    if (control != nullptr && focus_ == control) {
        if (control->widget() && !control->widget()->hasFocus())
            control->widget()->setFocus(Qt::OtherFocusReason);
        control->focusGained();
    }
}

void DialogWindow::nextFocus(bool backwards)
{
    std::vector<Control*> stops;
    for (auto& control : controls_) {
        if (control->takesFocus() && (control->style() & WS_TABSTOP))
            stops.push_back(control.get());
    }
    if (stops.empty())
        return;
    auto it = std::find(stops.begin(), stops.end(), focus_);
    // Without a current stop the start index is chosen so that the step below wraps: with 3 stops,
    // forwards starts at 2 and lands on 0, backwards starts at 0 and lands on 2.
    std::size_t at = it == stops.end() ? (backwards ? 0 : stops.size() - 1) : static_cast<std::size_t>(it - stops.begin());
    at = backwards ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
    setFocus(stops[at]);
}

// A focused push button takes Enter ahead of the default button. A disabled or hidden default
// button swallows the key, but if no control has the default id the command is still sent, with a
// null handle.
void DialogWindow::pressEnter()
{
    if (focus_ != nullptr && focus_->isPushButton()) {
        focus_->clicked();
        return;
    }
    Control* button = control(defaultId_);
    if (button != nullptr && button->widget() && (!button->widget()->isEnabled() || button->widget()->isHidden()))
        return;
    command(defaultId_, BN_CLICKED, button ? button->handle() : nullptr);
}

bool DialogWindow::pressMnemonic(QChar letter)
{
    for (auto it = controls_.begin(); it != controls_.end(); ++it) {
        Control& control = **it;
        // Hidden and disabled controls are passed over, so a later control with the same letter
        // can still answer.
        if (control.mnemonic() != letter || !control.widget() || control.widget()->isHidden() ||
            !control.widget()->isEnabled())
            continue;
        const bool groupBox = control.kind() == ControlClass::Button && (control.style() & BS_TYPEMASK) == BS_GROUPBOX;
        if (control.kind() == ControlClass::Button && !groupBox) {
            setFocus(&control);
            control.clicked();
            return true;
        }
        // A label or group box cannot act itself, so its letter moves the focus to the next
        // control that takes it. The key counts as handled even if none follows.
        auto next = std::find_if(std::next(it), controls_.end(), [](auto& c) { return c->takesFocus(); });
        if (next != controls_.end())
            setFocus(next->get());
        return true;
    }
    return false;
}

// The command is sent even when the dialog has no IDCANCEL control, so the procedure can count on
// it for Escape.
void DialogWindow::pressEscape()
{
    Control* cancel = control(IDCANCEL);
    command(IDCANCEL, BN_CLICKED, cancel ? cancel->handle() : nullptr);
}

void DialogWindow::closeRequested()
{
    // A procedure that returns FALSE for WM_CLOSE gets the same IDCANCEL command as for Escape.
    if (!call(WM_CLOSE, 0, 0))
        pressEscape();
}

std::vector<Control*> DialogWindow::groupOf(const Control& member) const
{
    // The group: from the WS_GROUP control at or before the member up to the next WS_GROUP control.
    auto it = std::find_if(controls_.begin(), controls_.end(), [&](auto& c) { return c.get() == &member; });
    if (it == controls_.end())
        return {};
    auto first = it;
    // For controls A (group start), B, C, D (group start) and member C, first walks back to A and
    // last stops at D, giving A, B and C. Without a group start the range reaches to the ends of
    // the list.
    while (first != controls_.begin() && !(*first)->isGroupStart())
        --first;
    auto last = std::next(it);
    while (last != controls_.end() && !(*last)->isGroupStart())
        ++last;
    std::vector<Control*> group;
    for (auto c = first; c != last; ++c)
        group.push_back(c->get());
    return group;
}

void DialogWindow::checkInGroup(Control& radio)
{
    for (Control* c : groupOf(radio)) {
        if (c->isAutoRadio())
            c->setChecked(c == &radio);
    }
}

bool DialogWindow::pressArrowInGroup(bool backwards)
{
    if (focus_ == nullptr || !focus_->isAutoRadio())
        return false;
    std::vector<Control*> radios;
    for (Control* c : groupOf(*focus_)) {
        // The focused radio is kept even if it no longer takes focus, so the search below finds it
        // and count is at least 1.
        if (c->isAutoRadio() && (c == focus_ || c->takesFocus()))
            radios.push_back(c);
    }
    auto at = std::find(radios.begin(), radios.end(), focus_) - radios.begin();
    const auto count = static_cast<std::ptrdiff_t>(radios.size());
    // Adding count - 1 steps back without a negative index: from 0 of 3 buttons, (0 + 2) % 3 is 2,
    // the last one.
    Control* next = radios[static_cast<std::size_t>((at + (backwards ? count - 1 : 1)) % count)];
    setFocus(next);
    next->clicked();
    return true;
}

int DialogWindow::run(LPARAM param)
{
    Control* firstStop = nullptr;
    for (auto& control : controls_) {
        if (control->takesFocus() && (control->style() & WS_TABSTOP)) {
            firstStop = control.get();
            break;
        }
    }
    // A TRUE answer asks for the default focus, which is given only if the procedure has not set
    // one itself.
    if (call(WM_INITDIALOG, reinterpret_cast<WPARAM>(firstStop ? firstStop->handle() : nullptr), param) &&
        firstStop != nullptr && focus_ == nullptr)
        setFocus(firstStop);
    // The procedure may end the dialog during WM_INITDIALOG; it is then never shown.
    if (ended_)
        return result_;
    if (IsBatchMode() && !HasDialogScript()) {
        // Nobody can answer: the dialog is cancelled, and says so where boxes go in batch mode.
        std::fprintf(stderr, "%s: dialog cancelled in batch mode\n", std::string(template_.caption).c_str());
        return IDCANCEL;
    }

    // Centred over the owner (or the screen), unless the procedure has placed it.
    if (!placed_) {
        if (QWidget* owner = widget_->parentWidget())
            widget_->move(owner->geometry().center() - widget_->rect().center());
        else if (QScreen* screen = QGuiApplication::primaryScreen())
            widget_->move(screen->availableGeometry().center() - widget_->rect().center());
    }
    widget_->show();
    widget_->activateWindow();
    // The focus may have been chosen while the window was still hidden, so Qt is told again now
    // that it is shown.
    if (focus_ && focus_->widget())
        focus_->widget()->setFocus(Qt::ActiveWindowFocusReason);
    RunDialogScript(handle());

    QEventLoop loop;
    loop_ = &loop;
    // The script may already have ended the dialog. end() had no loop to quit then, so entering
    // the loop would wait for a quit that has already passed.
    if (!ended_)
        loop.exec(QEventLoop::DialogExec);
    loop_ = nullptr;
    widget_->hide();
    return result_;
}

void DialogWindow::place(const QRect& area)
{
    // The fixed size is changed first, because setGeometry would otherwise be held to the old one.
    widget_->setFixedSize(area.size());
    widget_->setGeometry(area);
    placed_ = true;
}

// Only records the result and asks the loop to stop; the window stays until run() hides it. If
// called more than once before run() returns, the last result counts.
void DialogWindow::end(int result)
{
    result_ = result;
    ended_ = true;
    if (loop_ != nullptr)
        loop_->quit();
}
