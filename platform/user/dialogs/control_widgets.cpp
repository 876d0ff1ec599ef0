// The Qt widgets of the standard controls: each made for its control window, it shows the
// control and reports the user's actions to the control's parent as notifications.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <cstdlib>

#include "platform/user/message_loop.h"
#include "platform/user/dialogs/qt/dialog_window.h"
#include "platform/user/qt/window_object.h"

namespace {

// The control's own text changed by the user: the window's text follows.
void KeepText(HWND hwnd, const QString& text)
{
    // The text goes straight into the window object, and nothing happens when the handle has no
    // window object.
    if (WindowObject* w = FindWindowObject(hwnd))
        w->text = text.toStdString();
}

// Watches a control's widget for the focus and for the release of a scroll bar.
class ControlWatcher : public QObject {
public:
    // The widget is passed as the QObject parent, so the watcher is deleted together with the
    // widget it watches.
    ControlWatcher(HWND control, QObject* parent) : QObject(parent), control_(control) {}

protected:
    // Returns false on every path, so the widget still handles the event itself afterwards.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The widget can still get events once its control window is gone; they then pass without
        // a report.
        if (!IsWindow(control_))
            return false;
        if (event->type() == QEvent::MouseButtonPress) {
            // A click into a control that takes the keys gives it the focus, also while the
            // window system has not yet activated its window.
            if (GetFocus() != control_ && ControlTakesFocus(control_))
                SetFocus(control_);
        } else if (event->type() == QEvent::FocusIn) {
            // Qt has already moved the focus here, so the window layer is told of it rather than
            // asked to move it with SetFocus.
            FocusChangedByQt(control_);
        } else if (event->type() == QEvent::FocusOut) {
            // A menu or another program taking the keys leaves the focus window as it is.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // When the focus goes to another control's widget, that widget's own FocusIn reports
            // the change. Null is reported only when the new focus widget belongs to no window.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && GetFocus() == control_ &&
                WindowFromWidget(QApplication::focusWidget()) == nullptr)
                FocusChangedByQt(nullptr);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            if (auto* bar = qobject_cast<QScrollBar*>(watched)) {
                // The filter runs before the bar handles the release, so isSliderDown still tells
                // a drag from a click on an arrow. A thumb dropped at 40 sends SB_THUMBPOSITION
                // with 40 and then SB_ENDSCROLL; an arrow sends SB_ENDSCROLL alone.
                if (bar->isSliderDown())
                    NotifyScroll(control_, SB_THUMBPOSITION, bar->sliderPosition());
                NotifyScroll(control_, SB_ENDSCROLL, 0);
            }
        }
        return false;
    }

private:
    HWND control_;
};

// True also for a control without state, so that callers, which notify only on false, stay silent
// for it.
bool MadeByProgram(HWND hwnd)
{
    const auto state = ControlStateOf(hwnd);
    return state == nullptr || state->programChange;
}

QWidget* MakeButton(HWND hwnd, const std::string& text, DWORD style, QWidget* parent)
{
    // The type is one value within the masked bits, not a set of flags, so it is compared with ==.
    const DWORD type = style & BS_TYPEMASK;
    if (type == BS_GROUPBOX) {
        auto* box = new QGroupBox(WithoutMnemonics(text), parent);
        // Mouse events pass through the box, so it does not catch clicks meant for what lies
        // beneath it.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        return box;
    }
    QAbstractButton* button = nullptr;
    if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) {
        button = new QCheckBox(ToQt(text), parent);
    } else if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
        auto* radio = new QRadioButton(ToQt(text), parent);
        // Qt would otherwise clear every other radio button under the same parent, even one of
        // another group; CheckInGroup does the clearing within the WS_GROUP range instead.
        radio->setAutoExclusive(false);
        button = radio;
    } else {
        auto* push = new QPushButton(ToQt(text), parent);
        push->setAutoDefault(false);
        push->setDefault(type == BS_DEFPUSHBUTTON);
        button = push;
    }
    // A mouse click takes the same path as Enter or a mnemonic in the dialog keys: ClickButton.
    QObject::connect(button, &QAbstractButton::clicked, [hwnd] {
        if (IsWindow(hwnd))
            ClickButton(hwnd);
    });
    return button;
}

QWidget* MakeStatic(HWND hwnd, const std::string& text, DWORD style, QWidget* parent)
{
    const DWORD type = style & SS_TYPEMASK;
    // With null, MakeControlWidget installs no watcher either.
    if (IsRectOrFrameStatic(style))
        return nullptr; // painted on the window's surface
    auto* label = new QLabel(parent);
    if (type == SS_ICON) {
        const auto dialog = DialogStateOf(GetParent(hwnd));
        if (dialog != nullptr && dialog->icons != nullptr) {
            // The text of an icon static holds the icon's number: "12" asks for icon 12, and text
            // that starts with no number asks for 0.
            const auto bytes = dialog->icons(std::atoi(text.c_str()));
            QPixmap icon;
            icon.loadFromData(bytes.data(), static_cast<uint>(bytes.size()), "ICO");
            label->setPixmap(icon);
        }
        return label;
    }
    // Without this QLabel guesses the format, and text that looks like HTML would be shown as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setText((style & SS_NOPREFIX) ? ToQt(text) : WithoutMnemonics(text));
    label->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
    const Qt::Alignment align = type == SS_CENTER  ? Qt::AlignHCenter
                                : type == SS_RIGHT ? Qt::AlignRight
                                                   : Qt::AlignLeft;
    label->setAlignment(align | Qt::AlignTop);
    return label;
}

QWidget* MakeEdit(HWND hwnd, const std::string& text, DWORD style, QWidget* parent)
{
    // The first text is set before the signal is connected, so creating the control sends no
    // EN_CHANGE.
    auto* edit = new QLineEdit(ToQt(text), parent);
    if (style & ES_RIGHT)
        edit->setAlignment(Qt::AlignRight);
    else if (style & ES_CENTER)
        edit->setAlignment(Qt::AlignHCenter);
    if (style & ES_PASSWORD)
        edit->setEchoMode(QLineEdit::Password);
    // textChanged also fires when the program sets the text, so EN_CHANGE follows both kinds of
    // change. The window's text is updated first, so that a parent reading it during EN_CHANGE
    // gets the new one.
    QObject::connect(edit, &QLineEdit::textChanged, [hwnd](const QString& now) {
        KeepText(hwnd, now);
        if (IsWindow(hwnd))
            NotifyParent(hwnd, EN_CHANGE);
    });
    return edit;
}

QWidget* MakeListBox(HWND hwnd, DWORD style, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The style is copied when the list is made; a later change of LBS_NOTIFY has no effect here.
    // The signal also fires for selections set by code, hence the MadeByProgram test.
    QObject::connect(list, &QListWidget::itemSelectionChanged, [hwnd, style] {
        if (!MadeByProgram(hwnd) && (style & LBS_NOTIFY))
            NotifyParent(hwnd, LBN_SELCHANGE);
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, [hwnd, style] {
        if (IsWindow(hwnd) && (style & LBS_NOTIFY))
            NotifyParent(hwnd, LBN_DBLCLK);
    });
    return list;
}

QWidget* MakeComboBox(HWND hwnd, const std::string& text, DWORD style, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    if ((style & CBS_TYPEMASK) != CBS_DROPDOWNLIST) {
        combo->setEditable(true);
        // By default Qt would add the typed text to the list on Enter.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setEditText(ToQt(text));
        // lineEdit() is null until the combo is editable, so this connection must follow
        // setEditable. textEdited fires for typing only, so no MadeByProgram test is needed.
        QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, [hwnd] {
            if (IsWindow(hwnd))
                NotifyParent(hwnd, CBN_EDITCHANGE);
        });
    }
    QObject::connect(combo, &QComboBox::currentTextChanged, [hwnd](const QString& now) { KeepText(hwnd, now); });
    // activated also comes when the user picks the entry that is already current.
    QObject::connect(combo, qOverload<int>(&QComboBox::activated), [hwnd] {
        if (!MadeByProgram(hwnd))
            NotifyParent(hwnd, CBN_SELCHANGE);
    });
    return combo;
}

QWidget* MakeScrollBar(HWND hwnd, DWORD style, QWidget* parent)
{
    auto* bar = new QScrollBar((style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    bar->setRange(0, 100);
    bar->setPageStep(1);
    // Qt emits this after moving the slider position but before changing the value, so the
    // position can still be put back. With scrollPos at 10, an arrow click moves the slider to 11,
    // SB_LINEDOWN goes out, and the bar returns to 10 unless the program has set a new scrollPos
    // meanwhile.
    QObject::connect(bar, &QScrollBar::actionTriggered, [hwnd, bar](int action) {
        if (MadeByProgram(hwnd))
            return;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: NotifyScroll(hwnd, SB_LINEDOWN, 0); break;
        case QAbstractSlider::SliderSingleStepSub: NotifyScroll(hwnd, SB_LINEUP, 0); break;
        case QAbstractSlider::SliderPageStepAdd: NotifyScroll(hwnd, SB_PAGEDOWN, 0); break;
        case QAbstractSlider::SliderPageStepSub: NotifyScroll(hwnd, SB_PAGEUP, 0); break;
        case QAbstractSlider::SliderToMinimum: NotifyScroll(hwnd, SB_TOP, 0); break;
        case QAbstractSlider::SliderToMaximum: NotifyScroll(hwnd, SB_BOTTOM, 0); break;
        // Returns instead of breaking, so the thumb stays under the mouse during a drag and is not
        // put back to scrollPos.
        case QAbstractSlider::SliderMove: NotifyScroll(hwnd, SB_THUMBTRACK, bar->sliderPosition()); return;
        default: return;
        }
        // The bar moves only where the program puts it.
        if (const auto state = ControlStateOf(hwnd))
            bar->setSliderPosition(state->scrollPos);
    });
    return bar;
}

} // namespace

// The text as shown: '&' marks the next letter as the mnemonic, "&&" is an ampersand.
QString WithoutMnemonics(std::string_view text)
{
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The character after '&' is copied without being examined, so "&Save && exit" gives "Save
        // & exit". A '&' at the very end has nothing to mark and is kept.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return QString::fromStdString(shown);
}

QWidget* MakeControlWidget(HWND control, ControlKind kind, const CREATESTRUCT& create, QWidget* parent)
{
    const DWORD style = static_cast<DWORD>(create.style);
    QWidget* made = nullptr;
    switch (kind) {
    case ControlKind::Button: made = MakeButton(control, create.lpszName, style, parent); break;
    case ControlKind::Static: made = MakeStatic(control, create.lpszName, style, parent); break;
    case ControlKind::Edit: made = MakeEdit(control, create.lpszName, style, parent); break;
    case ControlKind::ListBox: made = MakeListBox(control, style, parent); break;
    case ControlKind::ComboBox: made = MakeComboBox(control, create.lpszName, style, parent); break;
    case ControlKind::ScrollBar: made = MakeScrollBar(control, style, parent); break;
    }
    if (made == nullptr)
        return nullptr;
    auto* watcher = new ControlWatcher(control, made);
    made->installEventFilter(watcher);
    // In an editable combo the line edit takes the clicks and the focus, so the same watcher must
    // listen there too.
    if (auto* combo = qobject_cast<QComboBox*>(made); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(watcher);
    return made;
}
