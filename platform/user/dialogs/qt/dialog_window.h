// Inside the window layer: what the dialog manager and the standard controls keep for their
// windows, and what the dialog keyboard, the controls and the dialog scripting share.
#pragma once
#include <QChar>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

#include "platform/user/dialogs/dialog.h"
#include "platform/gdi/gdi_owners.h"
#include "platform/user/qt/window_object.h"

class QEventLoop;

// A dialog: its procedure and what the dialog manager knows of it.
struct DialogState : WindowClassState {
    DLGPROC procedure;
    int templateId = 0;
    IconResourceLoader icons = nullptr;
    OwnedFont font; // the template's font, which the dialog owns
    int baseX = 6;  // the dialog base units of that font
    int baseY = 13;
    int defaultId = IDOK; // until a template names its default push button
    int result = 0;
    bool modal = false;
    bool ended = false;
    bool initialised = false; // WM_INITDIALOG has been sent
    bool placed = false;      // moved by its procedure, so not centred when shown
    QEventLoop* loop = nullptr;

    // Dialog units of the dialog's font in pixels.
    int unitX(int x) const { return (x * baseX + 2) / 4; }
    int unitY(int y) const { return (y * baseY + 4) / 8; }
};

inline std::shared_ptr<DialogState> DialogStateOf(HWND dialog) { return ClassStateOf<DialogState>(dialog); }

// The standard control classes.
enum class ControlKind { Button, Edit, Static, ListBox, ComboBox, ScrollBar };

struct ControlState : WindowClassState {
    ControlKind kind = ControlKind::Static;
    int scrollMin = 0;
    int scrollMax = 100;
    int scrollPos = 0;
    bool checked = false;
    bool programChange = false; // changes made by messages send no notifications
    WPARAM font = 0;            // the font given by WM_SETFONT (the caller's handle)
    QSize facePainted;          // a static rectangle or frame has drawn its face at this size
};

inline std::shared_ptr<ControlState> ControlStateOf(HWND control) { return ClassStateOf<ControlState>(control); }

// The window style of a control (GWL_STYLE).
inline DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }

// A static rectangle or frame, which paints its own surface instead of showing a widget.
inline bool IsRectOrFrameStatic(DWORD style)
{
    const DWORD type = style & SS_TYPEMASK;
    return type >= SS_BLACKRECT && type <= SS_WHITEFRAME;
}

// Text of the program (UTF-8) for a Qt widget.
inline QString ToQt(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The Qt widget of a standard control, made on its WM_CREATE inside parent; null for a static
// rectangle or frame, which paints its surface instead.
QWidget* MakeControlWidget(HWND control, ControlKind kind, const CREATESTRUCT& create, QWidget* parent);
// The text as a control shows it: '&' marks the next letter as the mnemonic, "&&" is an ampersand.
QString WithoutMnemonics(std::string_view text);
// A notification to the control's parent: WM_COMMAND with the control's id and the code.
void NotifyParent(HWND control, WORD code);

// Registers the standard control classes (with the dialog class, when the window layer asks
// for its system classes).
void RegisterControlClasses();

// The child windows of a dialog in the order they were made (the template's order).
std::vector<HWND> DialogControls(HWND dialog);
// Shown, enabled and of a kind that takes the focus (statics and group boxes do not).
bool ControlTakesFocus(HWND control);
bool IsPushButton(HWND control);
bool IsButton(HWND control); // a push button, check box or radio button (not a group box)
bool IsAutoRadioButton(HWND control);
bool IsGroupBox(HWND control);
// The letter that '&' marks in a control's text, lower case; null when none (or for a control
// whose text shows no marks).
QChar ControlMnemonic(HWND control);
// The user clicked the button (or pressed a key for it): automatic buttons change their state
// first, then the parent gets BN_CLICKED.
void ClickButton(HWND button);
// The user moved the scroll bar control: WM_HSCROLL or WM_VSCROLL to its parent.
void NotifyScroll(HWND bar, WORD code, int position);
// Selects the whole text of an edit control or of a combo box's edit field (the dialog
// manager does so when it gives such a control the focus, so that typing replaces the text).
void SelectAllText(HWND control);
// Esc or the close box: the dialog gets WM_COMMAND with IDCANCEL as from its Cancel button,
// unless that button is disabled.
void PressCancel(HWND dialog);
// The dialog manager moves the focus to a control: an edit field's text is selected.
void GiveDialogFocus(HWND control);
// The controls of the member's group: from the WS_GROUP control at or before it up to the next.
std::vector<HWND> GroupOf(HWND member);
// Checks the automatic radio button and clears the others of its group; the group's tab stop
// moves to the checked button.
void CheckInGroup(HWND radio);

// Calls the installed dialog script for a dialog that has just been made.
void RunDialogScript(HWND dialog);
bool HasDialogScript();
