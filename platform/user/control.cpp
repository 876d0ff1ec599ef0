// The standard controls: Qt widgets that answer the control messages of their class and
// report the user's actions to their dialog as notifications.
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>
#include <cstring>

#include "platform/user/qt/dialog_font.h"
#include "platform/user/qt/dialog_window.h"
#include "platform/gdi/gdi_objects.h"

namespace {

// The text as shown: '&' marks the next letter as the mnemonic, "&&" is an ampersand.
QString WithoutMnemonics(std::string_view text)
{
    // Drops each marking '&' and copies the character after it: "&File" gives "File" and "R&&D"
    // gives "R&D". An '&' at the very end marks nothing and stays.
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return QString::fromStdString(shown);
}

QString ToQt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A null pointer counts as an empty string.
std::string StringArg(LPARAM lParam)
{
    const char* text = reinterpret_cast<const char*>(lParam);
    return text != nullptr ? std::string(text) : std::string{};
}

// Returns the length in bytes without the terminator, and with a zero buffer does nothing else,
// which is how the text length messages use it. No size comes with the buffer, so the caller must
// provide length + 1 bytes.
LRESULT CopyOut(const QString& text, LPARAM buffer)
{
    std::string bytes = text.toStdString();
    if (buffer != 0) {
        std::memcpy(reinterpret_cast<char*>(buffer), bytes.c_str(), bytes.size() + 1);
    }
    return static_cast<LRESULT>(bytes.size());
}

// Where a string goes in a sorted list: after the entries that compare lower or equal,
// without regard to case.
int SortedPosition(const QStringList& entries, const QString& text)
{
    // The binary search needs entries that are already in this order. With "Alpha", "beta",
    // "Gamma", the text "BETA" goes to position 2, after its equal.
    auto it = std::upper_bound(entries.begin(), entries.end(), text, [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return static_cast<int>(it - entries.begin());
}

// First entry from start + 1 on (wrapping) that begins with prefix, ignoring case.
int FindPrefix(const QStringList& entries, int start, const QString& prefix)
{
    const int count = static_cast<int>(entries.size());
    for (int step = 1; step <= count; ++step) {
        // With three entries and start 1 the order is 2, 0, 1, so the start entry itself is tried
        // last. A negative start begins at entry 0.
        int i = ((start < 0 ? -1 : start) + step) % count;
        if (entries[i].startsWith(prefix, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

// A static that draws a rectangle or frame, or that the program paints itself: it shows a
// surface that keeps whatever was drawn into it.
class SurfaceStatic : public QWidget {
public:
    SurfaceStatic(QWidget* parent, DWORD type) : QWidget(parent), type_(type) {}
    // The image is made on first use and again whenever the widget's size has changed, which
    // discards what was drawn before. Draw through a fresh call after a resize.
    QImage& surface()
    {
        if (surface_.size() != size())
            reset();
        return surface_;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, surface());
    }

private:
    void reset()
    {
        // A new QImage holds undefined pixels, so the dialog's background colour goes in first; a
        // frame leaves it visible inside.
        surface_ = QImage(size(), QImage::Format_RGB32);
        surface_.fill(palette().color(QPalette::Window));
        QPainter painter(&surface_);
        const QColor colours[] = {Qt::black, Qt::gray, Qt::white};
        // The type minus the first of its group is the index into colours, so this relies on the
        // black, grey and white styles having consecutive values.
        if (type_ >= SS_BLACKRECT && type_ <= SS_WHITERECT) {
            surface_.fill(colours[type_ - SS_BLACKRECT]);
        } else if (type_ >= SS_BLACKFRAME && type_ <= SS_WHITEFRAME) {
            painter.setPen(colours[type_ - SS_BLACKFRAME]);
            // drawRect with a one pixel pen covers one column and one row more than its size; the
            // minus 1 keeps the right and bottom edges on the surface.
            painter.drawRect(0, 0, width() - 1, height() - 1);
        }
    }
    DWORD type_;
    QImage surface_;
};

// Watches a control's widget for the focus and for the release of a scroll bar.
class ControlWatcher : public QObject {
public:
    ControlWatcher(Control& control, QObject* parent) : QObject(parent), control_(control) {}

protected:
    // Only observes: it returns false so that the widget still handles the event. The watched
    // object may be the line edit inside a combo box, which is why the focus is reported for
    // control_ and not for watched.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            control_.dialog()->setFocus(&control_);
        if (event->type() == QEvent::MouseButtonRelease && control_.kind() == ControlClass::ScrollBar) {
            auto* bar = static_cast<QScrollBar*>(watched);
            // The filter runs before the scroll bar handles the release, so the slider still
            // counts as down after a drag and its final position can be sent. SB_ENDSCROLL then
            // follows for clicks on the arrows as well as for drags.
            if (bar->isSliderDown())
                control_.scrolled(SB_THUMBPOSITION, bar->sliderPosition());
            control_.scrolled(SB_ENDSCROLL, 0);
        }
        return false;
    }

private:
    Control& control_;
};

} // namespace

Control::Control(DialogWindow& dialog, const DialogItemTemplate& item)
    : dialog_(dialog), id_(item.id), kind_(item.kind), style_(item.style), text_(item.text)
{
    build(item);
}

// Deleting the widget also deletes the ControlWatcher, which is its child, and ends the signal
// connections whose lambdas hold this.
Control::~Control() { delete widget_.data(); }

bool Control::isAutoRadio() const
{
    // The button type is a number in the low style bits, not a set of flags, so it has to be
    // masked out and compared as a whole.
    return kind_ == ControlClass::Button && (style_ & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
}

bool Control::isPushButton() const
{
    DWORD type = style_ & BS_TYPEMASK;
    return kind_ == ControlClass::Button && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

bool Control::takesFocus() const
{
    // isHidden is true only for a widget hidden explicitly, so a control also qualifies while its
    // dialog has not been shown yet.
    return widget_ && !widget_->isHidden() && widget_->isEnabled() && takesFocusByKind();
}

// Makes the Qt widget for the class and style, connects its signals to the notifications, then
// installs the filters and applies geometry, enabled state and visibility. Initial text is set
// before the change signals are connected, so building sends no change notification for it.
void Control::build(const DialogItemTemplate& item)
{
    QWidget* parent = dialog_.widget();
    QWidget* made = nullptr;
    switch (kind_) {
    case ControlClass::Button: {
        const DWORD type = style_ & BS_TYPEMASK;
        if (type == BS_GROUPBOX) {
            auto* box = new QGroupBox(WithoutMnemonics(text_), parent);
            // The controls inside a group box are its siblings, not its children, so the box must
            // let the mouse through to them.
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            made = box;
        } else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) {
            auto* box = new QCheckBox(ToQt(text_), parent);
            QObject::connect(box, &QCheckBox::clicked, [this] { clicked(); });
            made = box;
        } else if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
            auto* radio = new QRadioButton(ToQt(text_), parent);
            // Qt would otherwise make all radio buttons of the same parent exclude each other and
            // refuse to clear the checked one. The dialog handles the groups instead, through
            // checkInGroup.
            radio->setAutoExclusive(false);
            QObject::connect(radio, &QRadioButton::clicked, [this] { clicked(); });
            made = radio;
        } else {
            auto* button = new QPushButton(ToQt(text_), parent);
            // An auto-default button in a QDialog becomes the default as soon as it has the focus;
            // only the style may choose the default here.
            button->setAutoDefault(false);
            button->setDefault(type == BS_DEFPUSHBUTTON);
            QObject::connect(button, &QPushButton::clicked, [this] { clicked(); });
            made = button;
        }
        break;
    }
    case ControlClass::Static: {
        const DWORD type = style_ & SS_TYPEMASK;
        if (type == SS_ICON) {
            auto* label = new QLabel(parent);
            if (dialog_.dialogTemplate().icons != nullptr) {
                // The text of an icon static is the icon's number in decimal: "7" asks the
                // template for icon 7. Text that is no number gives 0.
                auto bytes = dialog_.dialogTemplate().icons(std::atoi(text_.c_str()));
                QPixmap icon;
                icon.loadFromData(bytes.data(), static_cast<uint>(bytes.size()), "ICO");
                label->setPixmap(icon);
            }
            made = label;
        } else if (type >= SS_BLACKRECT && type <= SS_WHITEFRAME) {
            made = new SurfaceStatic(parent, type);
        } else {
            auto* label = new QLabel(parent);
            label->setTextFormat(Qt::PlainText);
            // A QLabel without a buddy would show '&' literally, so the mnemonic marks are removed
            // unless SS_NOPREFIX says that they are ordinary text.
            label->setText((style_ & SS_NOPREFIX) ? ToQt(text_) : WithoutMnemonics(text_));
            label->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
            Qt::Alignment align = type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
            label->setAlignment(align | Qt::AlignTop);
            made = label;
        }
        break;
    }
    case ControlClass::Edit: {
        auto* edit = new QLineEdit(ToQt(text_), parent);
        if (style_ & ES_RIGHT)
            edit->setAlignment(Qt::AlignRight);
        else if (style_ & ES_CENTER)
            edit->setAlignment(Qt::AlignHCenter);
        if (style_ & ES_PASSWORD)
            edit->setEchoMode(QLineEdit::Password);
        // textChanged also fires when the program sets the text, so EN_CHANGE is sent for
        // WM_SETTEXT as well as for typing.
        QObject::connect(edit, &QLineEdit::textChanged, [this] { notify(EN_CHANGE); });
        made = edit;
        break;
    }
    case ControlClass::ListBox: {
        auto* list = new QListWidget(parent);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        // Qt raises this signal for selections made by the program too; programChange_, set while
        // message() runs, leaves only the user's. Without LBS_NOTIFY the list box stays silent.
        QObject::connect(list, &QListWidget::itemSelectionChanged, [this] {
            if (!programChange_ && (style_ & LBS_NOTIFY))
                notify(LBN_SELCHANGE);
        });
        QObject::connect(list, &QListWidget::itemDoubleClicked, [this] {
            if (style_ & LBS_NOTIFY)
                notify(LBN_DBLCLK);
        });
        made = list;
        break;
    }
    case ControlClass::ComboBox: {
        auto* combo = new QComboBox(parent);
        const DWORD type = style_ & CBS_TYPEMASK;
        // Every type but the pure drop-down list gets an edit field. setEditable must come first,
        // because lineEdit() is null until then.
        if (type != CBS_DROPDOWNLIST) {
            combo->setEditable(true);
            // Qt would otherwise add the typed text to the list when Enter is pressed.
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setEditText(ToQt(text_));
            // textEdited fires for typing only, so no programChange_ test is needed here.
            QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, [this] { notify(CBN_EDITCHANGE); });
        }
        QObject::connect(combo, qOverload<int>(&QComboBox::activated), [this] {
            if (!programChange_)
                notify(CBN_SELCHANGE);
        });
        made = combo;
        break;
    }
    case ControlClass::ScrollBar: {
        auto* bar = new QScrollBar((style_ & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
        bar->setRange(scrollMin_, scrollMax_);
        bar->setPageStep(1);
        // Qt raises actionTriggered after moving the slider position but before the value follows,
        // so the step can be reported and then taken back.
        QObject::connect(bar, &QScrollBar::actionTriggered, [this, bar](int action) {
            if (programChange_)
                return;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: scrolled(SB_LINEDOWN, 0); break;
            case QAbstractSlider::SliderSingleStepSub: scrolled(SB_LINEUP, 0); break;
            case QAbstractSlider::SliderPageStepAdd: scrolled(SB_PAGEDOWN, 0); break;
            case QAbstractSlider::SliderPageStepSub: scrolled(SB_PAGEUP, 0); break;
            case QAbstractSlider::SliderToMinimum: scrolled(SB_TOP, 0); break;
            case QAbstractSlider::SliderToMaximum: scrolled(SB_BOTTOM, 0); break;
            // A drag returns at once, without the reset below, so that the thumb keeps following
            // the mouse.
            case QAbstractSlider::SliderMove: scrolled(SB_THUMBTRACK, bar->sliderPosition()); return;
            default: return;
            }
            // The bar moves only where the program puts it.
            bar->setSliderPosition(scrollPos_);
        });
        made = bar;
        break;
    }
    }
    widget_ = made;
    auto* watcher = new ControlWatcher(*this, made);
    made->installEventFilter(watcher);
    // The line edit of an editable combo box is an object of its own, and a filter on the combo
    // box does not see its events; both filters therefore go on both objects.
    if (auto* combo = qobject_cast<QComboBox*>(made); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(watcher);
    // Qt calls the filter installed last first, so the dialog's key filter sees a key before the
    // watcher does.
    made->installEventFilter(dialog_.keyFilter());
    if (auto* combo = qobject_cast<QComboBox*>(made); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(dialog_.keyFilter());

    int height = dialog_.unitY(item.cy);
    // If the template gives 120 pixels and the closed box needs 24, it becomes 24 high; a template
    // height smaller than the hint is kept.
    if (kind_ == ControlClass::ComboBox) // the height of a combo box includes its list
        height = std::min(height, made->sizeHint().height());
    made->setGeometry(dialog_.unitX(item.x), dialog_.unitY(item.y), dialog_.unitX(item.cx), height);
    made->setEnabled(!(style_ & WS_DISABLED));
    made->setVisible((style_ & WS_VISIBLE) != 0);
    if (!takesFocusByKind())
        made->setFocusPolicy(Qt::NoFocus);
}

// Looks at the kind alone, so it can be asked before the widget's visibility or enabled state
// matters. Statics and group boxes are the ones left out.
bool Control::takesFocusByKind() const
{
    if (kind_ == ControlClass::Static)
        return false;
    return !(kind_ == ControlClass::Button && (style_ & BS_TYPEMASK) == BS_GROUPBOX);
}

// Gives the marked letter in lower case, or a null QChar when there is none: "Save &As" gives 'a'.
// It reads text_, which keeps its '&' marks even where the widget shows the text without them.
QChar Control::mnemonic() const
{
    if (kind_ != ControlClass::Button && !(kind_ == ControlClass::Static && !(style_ & SS_NOPREFIX)))
        return {};
    // Written as i + 1 < size so that empty text ends the loop at once and a final '&' is never
    // read past.
    for (std::size_t i = 0; i + 1 < text_.size(); ++i) {
        if (text_[i] != '&')
            continue;
        if (text_[i + 1] != '&')
            return QChar(text_[i + 1]).toLower();
        ++i; // "&&" is an ampersand
    }
    return {};
}

// The user can change an edit field or a combo box, so their text comes from the widget; for the
// others text_ is the current text, '&' marks included.
std::string Control::text() const
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget_.data()))
        return edit->text().toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(widget_.data()))
        return combo->currentText().toStdString();
    return text_;
}

void Control::setText(std::string_view text)
{
    // Stored for every kind, since mnemonic() and text() read it. A combo box that is not editable
    // matches no branch below, so what it shows stays the same.
    text_ = std::string(text);
    if (auto* edit = qobject_cast<QLineEdit*>(widget_.data()))
        edit->setText(ToQt(text));
    else if (auto* combo = qobject_cast<QComboBox*>(widget_.data()); combo && combo->isEditable())
        combo->setEditText(ToQt(text));
    else if (auto* button = qobject_cast<QAbstractButton*>(widget_.data()))
        button->setText(ToQt(text));
    else if (auto* box = qobject_cast<QGroupBox*>(widget_.data()))
        box->setTitle(WithoutMnemonics(text));
    else if (auto* label = qobject_cast<QLabel*>(widget_.data()); label && label->pixmap().isNull())
        label->setText((style_ & SS_NOPREFIX) ? ToQt(text) : WithoutMnemonics(text));
}

QImage* Control::surface()
{
    // SurfaceStatic declares no Q_OBJECT, so qobject_cast cannot be used for it. Controls of other
    // kinds give null; the image belongs to the widget and must not be used after it.
    auto* painted = dynamic_cast<SurfaceStatic*>(widget_.data());
    return painted != nullptr ? &painted->surface() : nullptr;
}

void Control::notify(WORD code) { dialog_.command(id_, code, handle()); }

// Edit fields and combo boxes report the focus whatever their style, list boxes only with
// LBS_NOTIFY, and the remaining kinds not at all. focusLost keeps the same rule.
void Control::focusGained()
{
    if (kind_ == ControlClass::Edit)
        notify(EN_SETFOCUS);
    else if (kind_ == ControlClass::ComboBox)
        notify(CBN_SETFOCUS);
    else if (kind_ == ControlClass::ListBox && (style_ & LBS_NOTIFY))
        notify(LBN_SETFOCUS);
}

void Control::focusLost()
{
    if (kind_ == ControlClass::Edit)
        notify(EN_KILLFOCUS);
    else if (kind_ == ControlClass::ComboBox)
        notify(CBN_KILLFOCUS);
    else if (kind_ == ControlClass::ListBox && (style_ & LBS_NOTIFY))
        notify(LBN_KILLFOCUS);
}

// checked_ is the state that BM_GETCHECK reports; the widget only follows it. Signals are blocked
// so that the change raises none, such as toggled. A push button is not checkable in Qt, so there
// only checked_ changes.
void Control::setChecked(bool checked)
{
    checked_ = checked;
    if (auto* button = qobject_cast<QAbstractButton*>(widget_.data())) {
        QSignalBlocker quiet(button);
        button->setChecked(checked);
    }
}

void Control::clicked()
{
    // Qt has already toggled the widget when this runs, while checked_ still holds the state
    // before the click, so each branch sets the widget from checked_. For a clear BS_CHECKBOX Qt
    // shows a tick, setChecked(false) removes it, and the program decides on BN_CLICKED.
    const DWORD type = style_ & BS_TYPEMASK;
    if (type == BS_AUTOCHECKBOX)
        setChecked(!checked_);
    else if (type == BS_AUTORADIOBUTTON)
        dialog_.checkInGroup(*this);
    else
        setChecked(checked_); // buttons that are not automatic keep their state
    // Sent last, so that a handler asking for the check state gets the new one.
    notify(BN_CLICKED);
}

void Control::scrolled(WORD code, int position)
{
    // The code goes in the low word and the position in the high word, which holds its low 16
    // bits. SBM_GETPOS returns scrollPos_ whole.
    const WPARAM wParam = MAKEWPARAM(code, static_cast<WORD>(position));
    dialog_.call((style_ & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL, wParam, reinterpret_cast<LPARAM>(handle()));
}

// Answers the messages of every control class in one switch. At most one of the four casts below
// is not null, and list boxes and combo boxes share cases because they differ only in the widget
// called. Messages not listed return 0.
LRESULT Control::message(UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* list = qobject_cast<QListWidget*>(widget_.data());
    auto* combo = qobject_cast<QComboBox*>(widget_.data());
    auto* edit = qobject_cast<QLineEdit*>(widget_.data());
    auto* bar = qobject_cast<QScrollBar*>(widget_.data());
    // Empty for a control that is neither list nor combo box, so the index checks below reject
    // every index there.
    auto listEntries = [&] {
        QStringList entries;
        if (list)
            for (int i = 0; i < list->count(); ++i)
                entries << list->item(i)->text();
        if (combo)
            for (int i = 0; i < combo->count(); ++i)
                entries << combo->itemText(i);
        return entries;
    };
    // Marks changes as the program's until message() returns by any path. The old value is
    // restored instead of false because message() can call itself: the inner call must not end the
    // outer one's mark.
    struct ProgramChange {
        bool& flag;
        bool old;
        explicit ProgramChange(bool& f) : flag(f), old(f) { flag = true; }
        ~ProgramChange() { flag = old; }
    } quiet(programChange_);

    switch (message) {
    case WM_SETTEXT:
        setText(StringArg(lParam));
        return TRUE;
    case WM_GETTEXT: {
        std::string value = text();
        // wParam is the buffer size with the terminator; a size of 0 has to leave here, since
        // wParam - 1 would wrap to a huge number.
        if (wParam == 0 || lParam == 0)
            return 0;
        // "Hello" with a size of 4 copies "Hel" and the terminator and returns 3.
        std::size_t n = std::min<std::size_t>(value.size(), wParam - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), value.data(), n);
        reinterpret_cast<char*>(lParam)[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(text().size());
    case WM_SETFONT: {
        // The control takes the face and height of the font; the handle stays the caller's.
        font_ = wParam;
        LOGFONT logical;
        // A zero or unusable handle leaves the widget's font alone; after a zero handle WM_GETFONT
        // answers with the dialog's font.
        if (widget_ && wParam != 0 && GetObject(reinterpret_cast<HFONT>(wParam), sizeof logical, &logical) > 0) {
            // A negative lfHeight gives the character height and a positive one the cell height;
            // the sign is dropped, so -13 and 13 both ask for 13.
            QFont font = DialogFontOfHeight(logical.lfFaceName, logical.lfHeight < 0 ? -logical.lfHeight : logical.lfHeight);
            font.setBold(logical.lfWeight >= 600);
            font.setItalic(logical.lfItalic != 0);
            widget_->setFont(font);
        }
        return 0;
    }
    case WM_GETFONT:
        return font_ != 0 ? static_cast<LRESULT>(font_) : reinterpret_cast<LRESULT>(dialog_.font());
    case BM_GETCHECK:
        return checked_ ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        setChecked(wParam != BST_UNCHECKED);
        return 0;
    case EM_LIMITTEXT:
    case CB_LIMITTEXT: {
        // A combo box that is not editable has no line edit, so the limit has nothing to act on
        // there.
        QLineEdit* field = edit ? edit : (combo ? combo->lineEdit() : nullptr);
        // 0 asks for the largest limit, 32767, and larger values are cut to it.
        if (field)
            field->setMaxLength(wParam == 0 ? 32767 : static_cast<int>(std::min<WPARAM>(wParam, 32767)));
        return TRUE;
    }
    case EM_GETSEL: {
        // The selection (or the caret twice) as MAKELPARAM(start, end), also stored through the
        // DWORD pointers in wParam and lParam when they are given.
        if (!edit)
            return 0;
        // With "ell" selected in "Hello" this gives 1 and 4, the end being exclusive. Positions
        // count QString's UTF-16 units, whereas WM_GETTEXTLENGTH counts UTF-8 bytes.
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
        // An end of -1 means the end of the text, so 0 and -1 select everything.
        if (end < 0 || end > length)
            end = length;
        // Qt wants a start and a length: 2 to 99 in "Hello" becomes start 2, length 3. An end
        // before the start gives a negative length, which Qt accepts as a selection backwards.
        edit->setSelection(std::min(start, length), end - std::min(start, length));
        return 0;
    }
    case SBM_SETRANGE:
        scrollMin_ = static_cast<int>(wParam);
        scrollMax_ = static_cast<int>(lParam);
        if (bar)
            bar->setRange(scrollMin_, scrollMax_);
        // std::clamp needs its low bound first, so a range given as 10 to 0 is put in order.
        // Position 50 in a new range of 0 to 20 becomes 20.
        scrollPos_ = std::clamp(scrollPos_, std::min(scrollMin_, scrollMax_), std::max(scrollMin_, scrollMax_));
        return 0;
    case SBM_GETRANGE:
        if (wParam != 0)
            *reinterpret_cast<int*>(wParam) = scrollMin_;
        if (lParam != 0)
            *reinterpret_cast<int*>(lParam) = scrollMax_;
        return 0;
    // Returns the position before the change. Qt can raise actionTriggered from setSliderPosition
    // itself; programChange_ keeps that from reaching the dialog as a scroll by the user.
    case SBM_SETPOS: {
        const int old = scrollPos_;
        scrollPos_ = std::clamp(static_cast<int>(wParam), std::min(scrollMin_, scrollMax_), std::max(scrollMin_, scrollMax_));
        if (bar)
            bar->setSliderPosition(scrollPos_);
        return old;
    }
    case SBM_GETPOS:
        return scrollPos_;
    case LB_ADDSTRING:
    case CB_ADDSTRING:
    case LB_INSERTSTRING:
    case CB_INSERTSTRING: {
        const QString text = QString::fromStdString(StringArg(lParam));
        const bool sorted = list ? (style_ & LBS_SORT) : (style_ & CBS_SORT);
        // Starts as the number of entries, which means appending. An insert at -1 or past the end
        // stays there, and an insert at a given place ignores the sort style; only adding looks
        // for the sorted place.
        int position = static_cast<int>(listEntries().size());
        if (message == LB_INSERTSTRING || message == CB_INSERTSTRING) {
            const int at = static_cast<int>(static_cast<std::intptr_t>(wParam));
            if (at >= 0 && at < position)
                position = at;
        } else if (sorted) {
            position = SortedPosition(listEntries(), text);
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
        const int count = static_cast<int>(listEntries().size());
        // This also covers controls without a list, whose count is 0, so the else branch below can
        // rely on combo.
        if (at < 0 || at >= count)
            return LB_ERR;
        // takeItem hands the item over to the caller, so it has to be deleted here.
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
            // Clearing a combo box empties its edit field too, so what was typed there is saved
            // and put back.
            const QString kept = combo->isEditable() ? combo->currentText() : QString();
            combo->clear();
            if (combo->isEditable())
                combo->setEditText(kept);
        }
        return 0;
    case LB_GETCOUNT:
    case CB_GETCOUNT:
        return static_cast<LRESULT>(listEntries().size());
    case LB_GETCURSEL:
        // The current row of a QListWidget can exist without being selected; only a selected one
        // counts as the selection.
        return list ? (list->currentItem() && list->currentItem()->isSelected() ? list->currentRow() : LB_ERR) : LB_ERR;
    case CB_GETCURSEL:
        return combo ? combo->currentIndex() : CB_ERR;
    case LB_SETCURSEL:
    case CB_SETCURSEL: {
        const int at = static_cast<int>(static_cast<std::intptr_t>(wParam));
        const int count = static_cast<int>(listEntries().size());
        if (list) {
            // Any index out of range clears the selection, but -1 is the proper way to ask for it
            // and returns 0, while one past the end returns LB_ERR. The combo box below returns
            // CB_ERR for both.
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
        const QStringList entries = listEntries();
        const int at = static_cast<int>(wParam);
        if (at < 0 || at >= entries.size())
            return LB_ERR;
        // The two length messages pass no buffer, so CopyOut only counts; their result plus 1 is
        // the size that the text messages need.
        return CopyOut(entries[at], (message == LB_GETTEXT || message == CB_GETLBTEXT) ? lParam : 0);
    }
    case LB_FINDSTRING:
    case CB_FINDSTRING:
    case LB_SELECTSTRING:
    case CB_SELECTSTRING: {
        const QStringList entries = listEntries();
        if (entries.isEmpty())
            return LB_ERR;
        // wParam is the entry before the first one searched, -1 for the whole list. An empty
        // string is a prefix of everything and finds the next entry.
        const int found = FindPrefix(entries, static_cast<int>(static_cast<std::intptr_t>(wParam)),
                                     QString::fromStdString(StringArg(lParam)));
        if (found < 0)
            return LB_ERR;
        // Selecting goes through message() again so that it follows the rules of the SETCURSEL
        // case; being the program's change, it sends no selection notification.
        if (message == LB_SELECTSTRING || message == CB_SELECTSTRING)
            this->message(list ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(found), 0);
        return found;
    }
    default:
        return 0;
    }
}
