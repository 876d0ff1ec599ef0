// The objects behind dialog and control handles (internal to the dialog layer).
#pragma once
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/user/dialog.h"
#include "platform/gdi/gdi_owners.h"

class DialogWindow;
class QEventLoop;

// Calls the installed dialog script for a dialog that has just been shown.
void RunDialogScript(HWND dialog);
bool HasDialogScript();
// Dialogs and controls alive.
int LiveDialogObjectCount();

// A dialog or a control: the target of a handle.
class DialogObject {
public:
    DialogObject();
    virtual ~DialogObject();
    DialogObject(const DialogObject&) = delete;
    DialogObject& operator=(const DialogObject&) = delete;

    HWND handle() { return reinterpret_cast<HWND>(this); }
    virtual QWidget* widget() = 0;
    virtual DialogWindow* dialog() = 0;

    // The object of a handle; nullptr for a handle that is not (or no longer) one.
    static DialogObject* FromHandle(HWND window);
    // The dialog or control whose widget this is; nullptr for other widgets.
    static DialogObject* FromWidget(const QWidget* widget);
};

class Control : public DialogObject {
public:
    Control(DialogWindow& dialog, const DialogItemTemplate& item);
    ~Control() override;

    QWidget* widget() override { return widget_; }
    DialogWindow* dialog() override { return &dialog_; }
    int id() const { return id_; }
    ControlClass kind() const { return kind_; }
    DWORD style() const { return style_; }
    bool takesFocus() const;
    bool isGroupStart() const { return (style_ & WS_GROUP) != 0; }
    bool isAutoRadio() const;
    bool isPushButton() const;

    std::string text() const;
    // The letter that '&' marks in the control's text; null when none.
    QChar mnemonic() const;
    void setText(std::string_view text);
    LRESULT message(UINT message, WPARAM wParam, LPARAM lParam);

    // The surface of a static that the program paints itself.
    QImage* surface();

    // Notifications to the dialog, as the user's actions cause them.
    void notify(WORD code);
    void focusGained();
    void focusLost();
    // The button was clicked (by the user, or by a key): auto buttons change their state first.
    void clicked();
    void scrolled(WORD code, int position);
    bool checked() const { return checked_; }
    void setChecked(bool checked);

private:
    void build(const DialogItemTemplate& item);
    bool takesFocusByKind() const;

    DialogWindow& dialog_;
    int id_;
    ControlClass kind_;
    DWORD style_;
    QPointer<QWidget> widget_;
    std::string text_;       // the text as given, '&' marks included
    int scrollMin_ = 0;
    int scrollMax_ = 100;
    int scrollPos_ = 0;
    bool checked_ = false;
    bool programChange_ = false; // changes made by messages send no notifications
    WPARAM font_ = 0;
};

class DialogWindow : public DialogObject {
public:
    DialogWindow(const DialogTemplate& dialogTemplate, HWND owner, DLGPROC procedure);
    ~DialogWindow() override;

    QWidget* widget() override;
    DialogWindow* dialog() override { return this; }
    // Handles Enter, Esc and Tab for the dialog's controls.
    QObject* keyFilter();
    // The font of the template, as a font handle that the dialog owns.
    HFONT font() const { return font_.get(); }
    // The dialog's own surface: the procedure's painting on WM_PAINT, under the controls.
    QImage* surface();
    const DialogTemplate& dialogTemplate() const { return template_; }

    int run(LPARAM param);
    // Moves and sizes the dialog; a dialog placed by its procedure is not centred when shown.
    void place(const QRect& area);
    void end(int result);
    bool ended() const { return ended_; }

    // Calls the dialog procedure.
    BOOL call(UINT message, WPARAM wParam, LPARAM lParam);
    void command(int id, WORD code, HWND control);

    Control* control(int id);
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
    int defaultId() const { return defaultId_; }
    void setDefaultId(int id) { defaultId_ = id; }

    Control* focus() const;
    void setFocus(Control* control);
    void nextFocus(bool backwards);
    // Enter: the focused push button, else the default button; Esc: Cancel.
    void pressEnter();
    // Alt and a letter: the control whose text marks that letter with '&' acts; a label
    // passes the focus to the next control that takes it. False when no text marks it.
    bool pressMnemonic(QChar letter);
    // An arrow key on an automatic radio button moves to the next (or previous) one of its
    // group and checks it. False when the focus is on no such button.
    bool pressArrowInGroup(bool backwards);
    void pressEscape();
    void closeRequested();

    // Checks radio among the auto radio buttons of its group and clears the others.
    void checkInGroup(Control& radio);
    std::vector<Control*> groupOf(const Control& member) const;

    // Dialog units of the dialog's font in pixels.
    int unitX(int x) const { return (x * baseX_ + 2) / 4; }
    int unitY(int y) const { return (y * baseY_ + 4) / 8; }

private:
    class Widget;
    const DialogTemplate& template_;
    DLGPROC procedure_;
    std::unique_ptr<Widget> widget_;
    OwnedFont font_;
    std::vector<std::unique_ptr<Control>> controls_;
    Control* focus_ = nullptr;
    int defaultId_ = IDOK; // until a template names its default push button
    int result_ = 0;
    bool ended_ = false;
    bool placed_ = false;
    QEventLoop* loop_ = nullptr;
    int baseX_ = 6;
    int baseY_ = 13;
    friend class Widget;
};
