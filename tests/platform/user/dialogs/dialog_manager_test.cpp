// The dialog manager as programs meet it: where the keys are before, during and after a
// dialog, the focus notifications of the controls, the close box and Esc, the default button,
// where a dialog is placed, controls in ordinary windows, and nothing left alive afterwards.
#include <QListWidget>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/user/dialogs/dialog.h"
#include "platform/user/dialogs/dialog_script.h"
#include "platform/user/input.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/user/message_loop.h"
#include "platform/user/timer.h"
#include "platform/user/window.h"
#include "platform/user/window_paint.h"
#include "platform/user/qt/window_qt.h"
#include "tests/support/platform_state.h"
#include "tests/support/qt_glue.h"
#include "tests/support/window_input.h"

namespace {

// MakeChild adds these same bits, so its callers pass just the styles particular to a control.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The order of this array is the tab order the tests count on: 101, 103, 104, OK, Cancel, 105,
// then round to 101. Moving an item, or giving or taking away a WS_TABSTOP, changes the expected
// ids in many tests below.
constexpr DialogItemTemplate kItems[] = {
    {ControlClass::Edit, 101, "one", kChild | WS_TABSTOP, 5, 5, 60, 12},
    {ControlClass::Edit, 102, "two", kChild, 5, 20, 60, 12}, // no tab stop: reached by a click
    {ControlClass::ComboBox, 103, "", kChild | WS_TABSTOP | CBS_DROPDOWN, 5, 35, 60, 50},
    {ControlClass::ListBox, 104, "", kChild | WS_TABSTOP | LBS_NOTIFY, 70, 5, 40, 30},
    {ControlClass::Button, IDOK, "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 60, 40, 14},
    {ControlClass::Button, IDCANCEL, "Cancel", kChild | WS_TABSTOP, 50, 60, 40, 14},
    {ControlClass::Button, 105, "&Apply", kChild | WS_TABSTOP, 95, 60, 40, 14},
};
// For DialogBox, which shows the dialog itself, so the style has no WS_VISIBLE. The position 0, 0
// matters to the centring test: the template asks for the same place as its "moved to the origin"
// case.
const DialogTemplate kDialog = {970, "Manager", "MS Sans Serif", 8,      WS_POPUP | WS_CAPTION, 0, 0,
                                140, 80,        kItems,          nullptr};
// The same controls for CreateDialog. WS_VISIBLE is needed here because a modeless dialog without
// it stays hidden until ShowWindow is called.
const DialogTemplate kModeless = {971, "Modeless", "MS Sans Serif", 8,      WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0,
                                  140, 80,         kItems,          nullptr};

// One WM_COMMAND taken apart: the id from the low word of wParam, the notification code from the
// high word, the control's handle from lParam.
struct Command {
    int id;
    WORD code;
    HWND from;
    // Lets whole vectors of commands be compared with EXPECT_EQ. The handle takes part in the
    // comparison, so an expected value needs the handle of a control that existed when the command
    // came.
    friend bool operator==(const Command&, const Command&) = default;
};

// What the windows of the ordinary class were told.
struct Heard {
    std::vector<Command> commands;
    std::vector<std::pair<HWND, UINT>> focus; // WM_SETFOCUS / WM_KILLFOCUS and their window
    std::vector<HWND> keys;                   // WM_KEYDOWN and its window
    std::vector<WORD> scrolls;
};
// Global because PlainProc is a bare function with nowhere else to keep state. SetUp empties it
// for each test, and a test that opens windows in a loop has to empty it again itself.
Heard heard;

// Notes a message and answers 0 without passing it to DefWindowProc, so the lists hold the
// messages in the order in which they arrived. Whatever is not recorded gets the default handling.
LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // Dialogs never report here; this list fills from controls that are direct children of a
        // Plain window.
        heard.commands.push_back({LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: heard.focus.emplace_back(hwnd, message); return 0;
    case WM_KEYDOWN: heard.keys.push_back(hwnd); return 0;
    case WM_HSCROLL: heard.scrolls.push_back(LOWORD(wParam)); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

class DialogManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The record outlives a test, so what the previous one left has to go before any window is
        // made.
        heard = {};
        WNDCLASS wc;
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "Plain";
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the class its windows need.
        ASSERT_NE(RegisterClass(wc), 0);
    }

    // A shown top-level window, active once the window system has said so.
    HWND MakeMain()
    {
        const HWND main = CreateWindow("Plain", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 400, 300, nullptr,
                                       nullptr, nullptr, nullptr);
        // Activation comes from the window system some time after the window is made. Waiting for
        // it here keeps a late activation from moving the focus in the middle of a test.
        EXPECT_TRUE(PumpUntil([main] { return WindowWidget(main)->isActiveWindow(); }));
        return main;
    }
    // The rectangle is in the parent's client coordinates and holds edges, not a size: {10, 10,
    // 90, 34} makes a control 80 wide and 24 high. The id goes where a top-level window would have
    // its menu.
    HWND MakeChild(HWND parent, std::string_view className, std::string_view text, DWORD style, RECT at, int id)
    {
        return CreateWindow(className, text, kChild | style, at.left, at.top, at.right - at.left, at.bottom - at.top,
                            parent, id, nullptr, nullptr);
    }
};

// Records the commands a dialog gets; ends on OK and Cancel.
struct CommandLog {
    std::vector<Command> commands;
    // The returned procedure holds a pointer to this log, so the log must outlive the dialog.
    // initFocus is the answer to WM_INITDIALOG: TRUE asks the dialog manager to focus the first
    // tab stop, FALSE says it should not.
    DLGPROC Procedure(bool initFocus = true)
    {
        return [this, initFocus](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
            if (message == WM_INITDIALOG)
                return initFocus ? TRUE : FALSE;
            if (message != WM_COMMAND)
                return FALSE;
            // Recorded before EndDialog, so the click that ends the dialog is in the log as well.
            commands.push_back({LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
            // The id becomes the result of DialogBox, which is how a test tells OK from Cancel.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
                EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        };
    }
    // Leaves out the focus, change and selection notifications. BN_CLICKED is 0 and the edit, list
    // and combo codes used here are not, so the code alone is enough to tell them apart.
    std::vector<Command> Clicks() const
    {
        std::vector<Command> clicks;
        for (const Command& c : commands)
            if (c.code == BN_CLICKED)
                clicks.push_back(c);
        return clicks;
    }
};

// Comparing ids rather than handles lets a test collect what it saw and check it after the dialog
// and its controls are gone.
int IdOfFocus() { return GetDlgCtrlID(GetFocus()); }

} // namespace

TEST_F(DialogManager, TheKeysGoBackToTheWindowThatHadThemWhenAModalDialogEnds)
{
    const HWND main = MakeMain();
    const HWND pane = MakeChild(main, "Plain", "", 0, RECT{10, 10, 200, 200}, 1);
    ASSERT_NE(pane, nullptr);
    SetFocus(pane);
    ASSERT_EQ(GetFocus(), pane);
    // Forgets the messages that came from making and focusing the windows, so what is recorded
    // from here on is the dialogs' doing.
    heard.focus.clear();

    // Both dialogs come from the same template and run the same script, so this handle is what
    // tells the first call from the nested one.
    HWND outer = nullptr;
    std::vector<int> focusSeen;
    int nestedResult = 0;
    ScopedDialogScript script([&](HWND dialog) {
        if (outer == nullptr) { // the outer dialog opens another over it from its field 102
            outer = dialog;
            focusSeen.push_back(IdOfFocus());
            EXPECT_TRUE(FocusDlgItem(dialog, 102));
            CommandLog inner;
            // Does not return until the script, called again for the inner dialog, has ended it.
            // The ids are therefore collected as outer 101, inner 101, then 102 once the outer
            // dialog has the keys back.
            nestedResult = DialogBox(kDialog, dialog, inner.Procedure());
            focusSeen.push_back(IdOfFocus());
            // The inner dialog had a control 102 too, so the id alone would not prove that the
            // focus is in the outer one.
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 102));
            EndDialog(dialog, IDOK);
        } else {
            focusSeen.push_back(IdOfFocus());
            EXPECT_TRUE(IsChild(dialog, GetFocus()));
            EndDialog(dialog, IDCANCEL);
        }
    });
    CommandLog log;
    EXPECT_EQ(DialogBox(kDialog, main, log.Procedure()), IDOK);
    EXPECT_EQ(nestedResult, IDCANCEL);
    EXPECT_EQ(focusSeen, (std::vector<int>{101, 101, 102}));

    // The pane lost the keys to the dialog and has them back, and typing reaches it.
    EXPECT_EQ(GetFocus(), pane);
    // The main window is of the same class and may have entries of its own, so just the pane's are
    // compared. One loss and one return also show that the nested dialog did not hand the pane the
    // keys in between.
    std::vector<UINT> paneFocus;
    for (const auto& [window, message] : heard.focus)
        if (window == pane)
            paneFocus.push_back(message);
    EXPECT_EQ(paneFocus, (std::vector<UINT>{WM_KILLFOCUS, WM_SETFOCUS}));
    // The key is aimed at the top-level window, and the focus decides that the pane is the one to
    // receive it.
    TapKey(main, 'A');
    EXPECT_EQ(heard.keys, std::vector<HWND>{pane});
}

TEST_F(DialogManager, WhileADialogRunsTheKeysAreInsideIt)
{
    // initAnswer is what the procedure returns from WM_INITDIALOG. When it is FALSE and no field
    // was focused, the exact control is left open, but the keys must still be somewhere in the
    // dialog.
    struct Case {
        const char* name;
        BOOL initAnswer;
        int focusedByProcedure; // 0: the procedure sets no focus
        bool batch;
        int expected; // the control with the keys; 0: the dialog or any of its controls
    };
    const Case cases[] = {
        {"WM_INITDIALOG asks for the first tab stop", TRUE, 0, false, 101},
        {"the procedure chose a field", FALSE, 102, false, 102},
        {"nobody chose", FALSE, 0, false, 0},
        {"nobody chose, batch mode", FALSE, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round makes new windows, so entries from the round before would carry handles that
        // no longer mean anything.
        heard = {};
        const HWND main = MakeMain();
        const HWND pane = MakeChild(main, "Plain", "", 0, RECT{10, 10, 200, 200}, 1);
        SetFocus(pane);
        // Set before the dialog opens and switched off again at the end of the round, so the mode
        // does not reach later tests.
        SetBatchMode(c.batch);
        HWND focusInScript = nullptr;
        bool paneLostIt = false;
        ScopedDialogScript script([&](HWND dialog) {
            focusInScript = GetFocus(); // at once, before the window system has said anything
            EXPECT_TRUE(focusInScript == dialog || IsChild(dialog, focusInScript));
            if (c.expected != 0) {
                EXPECT_EQ(GetDlgCtrlID(focusInScript), c.expected);
            }
            // The pane's loss must be the last entry: had the main window been given the focus on
            // the way to the dialog, its WM_SETFOCUS would stand there instead.
            paneLostIt = !heard.focus.empty() &&
                         heard.focus.back() == std::make_pair(pane, static_cast<UINT>(WM_KILLFOCUS));
            EndDialog(dialog, IDOK);
        });
        CommandLog log;
        const DLGPROC procedure = log.Procedure();
        // Answers WM_INITDIALOG itself, so the log's own answer is never used and each case
        // decides both the focus and the return value. The other messages go on to the log.
        DialogBox(kDialog, main, [&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
            if (message != WM_INITDIALOG)
                return procedure(dialog, message, wParam, lParam);
            if (c.focusedByProcedure != 0)
                SetFocus(GetDlgItem(dialog, c.focusedByProcedure));
            return c.initAnswer;
        });
        // Stays null if the script never ran or nothing had the focus, in which case the checks
        // inside it would have proved nothing.
        EXPECT_NE(focusInScript, nullptr);
        EXPECT_TRUE(paneLostIt);
        EXPECT_EQ(GetFocus(), pane);
        SetBatchMode(false);
        // Takes the pane along, so the next round's main window is the only one again.
        DestroyWindow(main);
    }
}

TEST_F(DialogManager, AModelessDialogActivatedAgainGivesTheFocusBackToItsControl)
{
    const HWND main = MakeMain();
    CommandLog log;
    const HWND dialog = CreateDialog(kModeless, main, log.Procedure());
    ASSERT_NE(dialog, nullptr);
    // CreateDialog returns without running a loop, so the first tab stop must have the keys
    // already, with no messages pumped.
    EXPECT_EQ(IdOfFocus(), 101);
    // Moves off the first tab stop on purpose. If the dialog forgot its last control and merely
    // started over, the checks below would see 101 instead of 103.
    ASSERT_TRUE(FocusDlgItem(dialog, 103));

    SetFocus(main); // the user goes to the main window
    EXPECT_EQ(GetFocus(), main);
    // The dialog itself is given the focus and must pass it on to the control that last had it.
    SetFocus(dialog); // and comes back to the dialog
    EXPECT_EQ(IdOfFocus(), 103);

    // The same when the windows are activated the way the window system does it.
    WindowWidget(main)->activateWindow();
    // Activation is reported through the event queue, so the focus changes only after pumping. The
    // second activation must not start until the first has arrived.
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == main; }));
    WindowWidget(dialog)->activateWindow();
    EXPECT_TRUE(PumpUntil([&] { return IdOfFocus() == 103; })) << IdOfFocus();
    DestroyWindow(dialog);
}

TEST_F(DialogManager, FocusNotificationsGoToTheDialogInTheOrderTheFocusMoves)
{
    CommandLog log;
    ScopedDialogScript script([&](HWND dialog) {
        // Drops what opening the dialog sent, so the list begins with field 101 losing the focus.
        log.commands.clear();
        PressDialogKey(dialog, DialogKey::Tab); // 101 -> 103 (102 is no tab stop)
        PressDialogKey(dialog, DialogKey::Tab); // 103 -> 104
        PressDialogKey(dialog, DialogKey::Tab); // 104 -> OK
        EndDialog(dialog, IDOK);
    });
    HWND dialog = nullptr;
    DialogBox(kDialog, nullptr, [&](HWND self, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
        dialog = self;
        // Builds a fresh procedure for every message. That works because the procedure keeps
        // nothing of its own: the commands are in the log it points to.
        return log.Procedure()(self, message, wParam, lParam);
    });
    ASSERT_NE(dialog, nullptr);
    // The handles are gone with the dialog; compare ids and codes, and that lParam named a control.
    std::vector<std::pair<int, WORD>> seen;
    for (const Command& c : log.commands) {
        seen.emplace_back(c.id, c.code);
        EXPECT_NE(c.from, nullptr) << c.id;
    }
    // For each step the loser is told before the winner. The last Tab lands on OK, which adds no
    // entry because a button without BS_NOTIFY does not report focus changes.
    const std::vector<std::pair<int, WORD>> expected = {
        {101, EN_KILLFOCUS}, {103, CBN_SETFOCUS}, {103, CBN_KILLFOCUS}, {104, LBN_SETFOCUS}, {104, LBN_KILLFOCUS},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(DialogManager, TabFromAControlWithoutTabStopGoesOnFromWhereTheFocusIs)
{
    std::vector<int> focus;
    ScopedDialogScript script([&](HWND dialog) {
        // Each key starts from 102 afresh. Tab goes to the next stop in template order, 103, and
        // BackTab to the one before, 101. A search that began at the last tab stop visited would
        // give other ids.
        for (const DialogKey key : {DialogKey::Tab, DialogKey::BackTab}) {
            ASSERT_TRUE(FocusDlgItem(dialog, 102)); // clicked into
            PressDialogKey(dialog, key);
            focus.push_back(IdOfFocus());
        }
        EndDialog(dialog, IDOK);
    });
    CommandLog log;
    DialogBox(kDialog, nullptr, log.Procedure());
    EXPECT_EQ(focus, (std::vector<int>{103, 101}));
}

TEST_F(DialogManager, ScriptedKeysLeaveNoShiftOrAltHeld)
{
    std::vector<int> focus;
    ScopedDialogScript script([&](HWND dialog) {
        PressDialogKey(dialog, DialogKey::BackTab); // Shift+Tab: from 101 back round to 105
        focus.push_back(IdOfFocus());
        // GetKeyState returns a signed value whose top bit means the key is down, so zero or more
        // means it is up.
        EXPECT_GE(GetKeyState(VK_SHIFT), 0);
        PressDialogKey(dialog, DialogKey::Tab); // so Tab goes forwards again
        focus.push_back(IdOfFocus());
        // The mnemonic also moves the focus to 105, which the next Tab shows: from 105 it wraps to
        // 101, while from 101 it would have reached 103.
        PressDialogMnemonic(dialog, 'a'); // Alt+A: the Apply button
        EXPECT_GE(GetKeyState(VK_MENU), 0);
        PressDialogKey(dialog, DialogKey::Tab);
        focus.push_back(IdOfFocus());
        EndDialog(dialog, IDOK);
    });
    CommandLog log;
    DialogBox(kDialog, nullptr, log.Procedure());
    EXPECT_EQ(focus, (std::vector<int>{105, 101, 101}));
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState(VK_MENU), 0);
}

TEST_F(DialogManager, TabComesBackIntoARadioGroupOnItsCheckedButton)
{
    // A group runs from one WS_GROUP to the next, so 201 to 203 belong together and 204 starts
    // another. In the template just the first radio button is a tab stop, which is why landing on
    // the checked one needs checking.
    static constexpr DialogItemTemplate kRadios[] = {
        {ControlClass::Button, 201, "One", kChild | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 5, 5, 50, 10},
        {ControlClass::Button, 202, "Two", kChild | BS_AUTORADIOBUTTON, 5, 17, 50, 10},
        {ControlClass::Button, 203, "Three", kChild | BS_AUTORADIOBUTTON, 5, 29, 50, 10},
        {ControlClass::Edit, 204, "", kChild | WS_GROUP | WS_TABSTOP, 60, 5, 50, 12},
        {ControlClass::Button, IDOK, "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 60, 30, 40, 14},
    };
    static const DialogTemplate kGroup = {973, "Radios", "MS Sans Serif", 8,      WS_POPUP | WS_CAPTION, 0, 0,
                                          120, 50,       kRadios,         nullptr};
    std::vector<int> focus;
    ScopedDialogScript script([&](HWND dialog) {
        focus.push_back(IdOfFocus());
        // An arrow key in a group of automatic radio buttons moves the focus and checks the button
        // it reaches, here from 201 to 202.
        PressDialogKey(dialog, DialogKey::Down); // Two is checked
        focus.push_back(IdOfFocus());
        PressDialogKey(dialog, DialogKey::Tab);
        focus.push_back(IdOfFocus());
        PressDialogKey(dialog, DialogKey::BackTab); // back into the group: on Two
        focus.push_back(IdOfFocus());
        ASSERT_TRUE(ClickDlgItem(dialog, 203)); // the mouse checks Three
        // The click left the focus in the group, so it is moved out first. Tab from OK, the last
        // control, then wraps to the group and must pick 203, not the button that was checked
        // before.
        ASSERT_TRUE(FocusDlgItem(dialog, IDOK));
        PressDialogKey(dialog, DialogKey::Tab); // round to the group: on Three
        focus.push_back(IdOfFocus());
        EXPECT_EQ(IsDlgButtonChecked(dialog, 203), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 201), BST_UNCHECKED);
        EndDialog(dialog, IDOK);
    });
    DialogBox(kGroup, nullptr, [](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        // Checks One before the dialog manager sets the first focus, so the group starts with a
        // checked button. Returning TRUE then focuses 201.
        if (message == WM_INITDIALOG)
            CheckRadioButton(dialog, 201, 203, 201);
        return message == WM_INITDIALOG;
    });
    EXPECT_EQ(focus, (std::vector<int>{201, 202, 204, 202, 203}));
}

TEST_F(DialogManager, ArrowKeysMoveAmongTheButtonsOfAGroup)
{
    // Three groups: the edit field alone, the check box alone, and OK, Cancel and Help together.
    // Cancel and Help are not tab stops, so the arrows are what reaches them from OK.
    static constexpr DialogItemTemplate kButtons[] = {
        {ControlClass::Edit, 301, "", kChild | WS_GROUP | WS_TABSTOP, 5, 5, 50, 12},
        {ControlClass::Button, 302, "Box", kChild | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX, 5, 20, 50, 10},
        {ControlClass::Button, IDOK, "OK", kChild | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 40, 40, 14},
        {ControlClass::Button, IDCANCEL, "Cancel", kChild | BS_PUSHBUTTON, 50, 40, 40, 14},
        {ControlClass::Button, 303, "Help", kChild | BS_PUSHBUTTON, 95, 40, 40, 14},
    };
    static const DialogTemplate kRow = {974, "Buttons", "MS Sans Serif", 8,      WS_POPUP | WS_CAPTION, 0, 0,
                                        140, 60,        kButtons,        nullptr};
    std::vector<int> focus;
    CommandLog log;
    ScopedDialogScript script([&](HWND dialog) {
        ASSERT_TRUE(FocusDlgItem(dialog, IDOK));
        // Three times Down goes from OK to Cancel, to 303 and round to OK. Up from OK then wraps
        // the other way, to 303.
        for (const DialogKey key : {DialogKey::Down, DialogKey::Down, DialogKey::Down, DialogKey::Up}) {
            PressDialogKey(dialog, key); // round the buttons of OK's group
            focus.push_back(IdOfFocus());
        }
        ASSERT_TRUE(FocusDlgItem(dialog, 302)); // a check box alone in its group stays
        PressDialogKey(dialog, DialogKey::Down);
        focus.push_back(IdOfFocus());
        ASSERT_TRUE(FocusDlgItem(dialog, 301)); // an edit field keeps its arrows
        PressDialogKey(dialog, DialogKey::Down);
        focus.push_back(IdOfFocus());
        EXPECT_TRUE(log.Clicks().empty()); // moving presses nothing
        EndDialog(dialog, IDOK);
    });
    DialogBox(kRow, nullptr, log.Procedure());
    EXPECT_EQ(focus, (std::vector<int>{IDCANCEL, 303, IDOK, 303, 302, 301}));
}

TEST_F(DialogManager, TheCloseBoxAndEscAreCancelUnlessCancelIsDisabled)
{
    struct Case {
        const char* name;
        bool closeBox; // else Esc
        bool cancelDisabled;
    };
    // Covers both ways of cancelling, each with Cancel usable and disabled. A disabled Cancel must
    // block the close box as well as the key.
    for (const Case& c : {Case{"close box", true, false}, Case{"Esc", false, false},
                          Case{"close box, Cancel disabled", true, true}, Case{"Esc, Cancel disabled", false, true}}) {
        SCOPED_TRACE(c.name);
        CommandLog log;
        bool openAfter = false;
        ScopedDialogScript script([&](HWND dialog) {
            if (c.cancelDisabled)
                EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
            log.commands.clear();
            // Fetched while the dialog is certain to exist. The command has to carry this handle
            // even though nobody pressed the button itself.
            const HWND cancel = GetDlgItem(dialog, IDCANCEL);
            if (c.closeBox)
                WindowWidget(dialog)->close(); // what the window system does for the close box
            else
                PressDialogKey(dialog, DialogKey::Escape);
            // An ended modal dialog can still have its window until its loop returns, so IsWindow
            // alone would not show that it has been closed.
            openAfter = IsWindow(dialog) && !DialogEnded(dialog);
            const std::vector<Command> expected =
                c.cancelDisabled ? std::vector<Command>{} : std::vector<Command>{{IDCANCEL, BN_CLICKED, cancel}};
            EXPECT_EQ(log.Clicks(), expected);
            // With Cancel disabled nothing has ended the dialog, and DialogBox would not return.
            // 77 is no button's id, so that result shows that the script ended it.
            if (!DialogEnded(dialog))
                EndDialog(dialog, 77);
        });
        const int result = DialogBox(kDialog, nullptr, log.Procedure());
        EXPECT_EQ(result, c.cancelDisabled ? 77 : IDCANCEL);
        EXPECT_EQ(openAfter, c.cancelDisabled);
    }
}

TEST_F(DialogManager, EnterPressesTheDefaultButtonThatDmSetDefIdNamesWhenItIsUsable)
{
    // A defaultId of 0 keeps the template's default. An empty clicked list means that Enter
    // presses nothing at all; it does not fall back to OK when the named button is disabled or
    // hidden.
    struct Case {
        const char* name;
        int defaultId;
        bool disable;
        bool hide;
        std::vector<int> clicked;
    };
    const Case cases[] = {
        {"template's default", 0, false, false, {IDOK}},
        {"DM_SETDEFID", 105, false, false, {105}},
        {"disabled default", 105, true, false, {}},
        {"hidden default", 105, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandLog log;
        LRESULT defId = 0;
        ScopedDialogScript script([&](HWND dialog) {
            if (c.defaultId != 0) {
                EXPECT_TRUE(SendMessage(dialog, DM_SETDEFID, static_cast<WPARAM>(c.defaultId), 0));
            }
            // Asked before the button is disabled or hidden, so it shows what DM_SETDEFID stored,
            // whatever Enter does with it later.
            defId = SendMessage(dialog, DM_GETDEFID, 0, 0);
            if (c.disable)
                EnableWindow(GetDlgItem(dialog, c.defaultId), FALSE);
            if (c.hide)
                ShowWindow(GetDlgItem(dialog, c.defaultId), SW_HIDE);
            // With the focus on a push button, Enter would press that button and the default would
            // not be tested.
            ASSERT_TRUE(FocusDlgItem(dialog, 101)); // on an edit field, not a button
            log.commands.clear();
            PressDialogKey(dialog, DialogKey::Enter);
            std::vector<int> clicked;
            for (const Command& click : log.Clicks())
                clicked.push_back(click.id);
            EXPECT_EQ(clicked, c.clicked);
            EndDialog(dialog, 1);
        });
        DialogBox(kDialog, nullptr, log.Procedure());
        // DM_GETDEFID answers with two values: the id in the low word and DC_HASDEFID in the high
        // word when there is a default.
        EXPECT_EQ(LOWORD(defId), c.defaultId != 0 ? c.defaultId : IDOK);
        EXPECT_EQ(HIWORD(defId), DC_HASDEFID);
    }
}

TEST_F(DialogManager, ADialogIsCentredUnlessItsProcedurePlacedItAnywhereEvenAtTheOrigin)
{
    const HWND main = MakeMain();
    RECT owner{};
    ASSERT_TRUE(GetWindowRect(main, &owner));
    struct Case {
        const char* name;
        bool move;
        POINT to;
    };
    // The last case moves the dialog to where the template already puts it. Its coordinates cannot
    // tell the two apart, so the dialog manager has to notice the move itself.
    for (const Case& c :
         {Case{"not moved", false, {}}, Case{"moved", true, {30, 45}}, Case{"moved to the origin", true, {0, 0}}}) {
        SCOPED_TRACE(c.name);
        RECT shown{};
        ScopedDialogScript script([&](HWND dialog) {
            // Measured while the dialog is shown, since its window is gone once DialogBox returns.
            GetWindowRect(dialog, &shown);
            EndDialog(dialog, 1);
        });
        DialogBox(kDialog, main, [&](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
            // SWP_NOSIZE makes the two zero sizes count for nothing, so the dialog moves and keeps
            // its size.
            if (message == WM_INITDIALOG && c.move)
                SetWindowPos(dialog, nullptr, c.to.x, c.to.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            return message == WM_INITDIALOG;
        });
        // The window system keeps the frame around the dialog on the screen, which may shift it
        // by the frame's width.
        if (c.move) {
            EXPECT_NEAR(shown.left, c.to.x, 3);
            EXPECT_NEAR(shown.top, c.to.y, 3);
        } else {
            // The middles in whole pixels, as the dialog manager centres.
            const LONG shownX = (shown.left + shown.right) / 2;
            const LONG shownY = (shown.top + shown.bottom) / 2;
            const LONG ownerX = (owner.left + owner.right) / 2;
            const LONG ownerY = (owner.top + owner.bottom) / 2;
            EXPECT_NEAR(shownX, ownerX, 3);
            EXPECT_NEAR(shownY, ownerY, 3);
        }
    }
}

TEST_F(DialogManager, EndDialogHidesAModelessDialogAndKeepsIt)
{
    CommandLog log;
    const HWND dialog = CreateDialog(kModeless, nullptr, log.Procedure());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(IsWindowVisible(dialog));
    ASSERT_TRUE(ClickDlgItem(dialog, IDOK)); // the procedure calls EndDialog
    // A modeless dialog has no loop of its own that would destroy it afterwards, so whoever
    // created it must call DestroyWindow.
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_FALSE(IsWindowVisible(dialog));
    // The Qt widget has a visible state of its own, which must agree with what the window
    // functions say.
    EXPECT_FALSE(WindowWidget(dialog)->isVisible());
    EXPECT_EQ(GetFocus(), nullptr); // it has no owner to take the keys
    EXPECT_EQ(GetDlgItemText(dialog, 101), "one");
    EXPECT_TRUE(DestroyWindow(dialog));

    // Ended while it is made, a dialog whose template says WS_VISIBLE is not shown.
    const HWND ended = CreateDialog(kModeless, nullptr, [](HWND self, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message == WM_INITDIALOG)
            EndDialog(self, 0);
        return FALSE;
    });
    ASSERT_NE(ended, nullptr);
    EXPECT_FALSE(IsWindowVisible(ended));
    DestroyWindow(ended);
}

TEST_F(DialogManager, AHiddenDialogGivesTheKeysToItsOwner)
{
    const HWND main = MakeMain();
    CommandLog log;
    const HWND dialog = CreateDialog(kModeless, main, log.Procedure());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(FocusDlgItem(dialog, 103));
    heard = {};
    ASSERT_TRUE(ClickDlgItem(dialog, IDOK)); // EndDialog hides it
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_EQ(GetFocus(), main);
    // One entry and no more: the main window gets the focus once and does not lose it again. The
    // dialog's controls are of other classes, so their own messages are not in this list.
    EXPECT_EQ(heard.focus, (std::vector<std::pair<HWND, UINT>>{{main, WM_SETFOCUS}}));
    TapKey(main, 'A');
    EXPECT_EQ(heard.keys, std::vector<HWND>{main});
    // Shown again, it has the keys back where they were.
    ShowWindow(dialog, SW_SHOW);
    SetFocus(dialog);
    // OK and not 103, because the click that ended the dialog had moved the focus to OK before it
    // was hidden.
    EXPECT_EQ(IdOfFocus(), IDOK);
    DestroyWindow(dialog);
}

TEST_F(DialogManager, ControlsInAnOrdinaryWindowShowAnswerAndNotifyIt)
{
    const HWND main = MakeMain();
    const HWND button = MakeChild(main, "BUTTON", "&Go", BS_PUSHBUTTON | WS_TABSTOP, RECT{10, 10, 90, 34}, 11);
    const HWND edit = MakeChild(main, "EDIT", "", WS_TABSTOP, RECT{10, 40, 150, 60}, 12);
    const HWND list = MakeChild(main, "LISTBOX", "", LBS_NOTIFY | WS_TABSTOP, RECT{10, 70, 150, 130}, 13);
    const HWND combo = MakeChild(main, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_TABSTOP, RECT{160, 10, 260, 120}, 14);
    const HWND bar = MakeChild(main, "SCROLLBAR", "", SBS_HORZ, RECT{10, 140, 200, 156}, 15);
    const HWND label = MakeChild(main, "STATIC", "Label", SS_LEFT, RECT{160, 140, 260, 160}, 16);
    // Checked on three levels: the window's own state, its widget, and the widget that takes the
    // focus.
    for (HWND control : {button, edit, list, combo, bar, label}) {
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(GetParent(control), main);
        EXPECT_TRUE(IsWindowVisible(control));
        EXPECT_TRUE(WindowWidget(control)->isVisible());
        EXPECT_TRUE(FocusWidget(control)->isVisible());
    }
    UpdateWindow(main);

    // The user's actions come to the main window as WM_COMMAND with the id and the code.
    ClickAt(button, POINT{10, 10});
    // Each character changes the text once, so "ab" accounts for the two EN_CHANGE entries below.
    TypeText(edit, "ab");
    EXPECT_EQ(GetWindowText(edit), "ab");
    // Filling the lists through messages sends no notification. Just the selections further down
    // do.
    for (const char* entry : {"alpha", "beta"}) {
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    }
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 2);
    EXPECT_TRUE(SelectDlgListItem(main, 13, 1));
    // Choosing in the combo box takes the focus from the list, so LBN_KILLFOCUS comes before
    // CBN_SETFOCUS and the new selection.
    EXPECT_TRUE(SelectDlgListItem(main, 14, 0));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
    // A scroll bar reports through WM_HSCROLL and not WM_COMMAND, so it is missing from the
    // commands. One step gives two messages, the line and then the end of scrolling.
    EXPECT_TRUE(ScrollDlgItem(main, 15, SB_LINEDOWN));

    const std::vector<Command> expected = {
        {11, BN_CLICKED, button},  {12, EN_CHANGE, edit},     {12, EN_CHANGE, edit},     {13, LBN_SETFOCUS, list},
        {13, LBN_SELCHANGE, list}, {13, LBN_KILLFOCUS, list}, {14, CBN_SETFOCUS, combo}, {14, CBN_SELCHANGE, combo},
    };
    EXPECT_EQ(heard.commands, expected);
    EXPECT_EQ(heard.scrolls, (std::vector<WORD>{SB_LINEDOWN, SB_ENDSCROLL}));

    // The label's text is drawn where it lies.
    const QImage shown = GrabDialog(main);
    bool dark = false;
    // Looks through the left 40 pixels of the label's rectangle, where SS_LEFT text starts. One
    // pixel with a lightness under 100 of 255 is enough, so the test does not depend on the font.
    for (int y = 140; y < 160; ++y)
        for (int x = 160; x < 200; ++x)
            dark = dark || shown.pixelColor(x, y).lightness() < 100;
    EXPECT_TRUE(dark);
}

TEST_F(DialogManager, AControlInAWindowWithAMenuLiesInItsClientArea)
{
    const HWND main = MakeMain();
    const HMENU bar = CreateMenu();
    AppendMenu(bar, MF_STRING, 1, "&File");
    // The menu goes in before the button is made, so the client area already starts below it. A
    // button placed from the window's top instead would lie too high by the menu's height.
    ASSERT_TRUE(SetMenu(main, bar));
    const HWND button = MakeChild(main, "BUTTON", "Go", BS_PUSHBUTTON, RECT{10, 12, 90, 36}, 11);
    ASSERT_NE(button, nullptr);
    POINT corner{10, 12};
    ASSERT_TRUE(ClientToScreen(main, &corner));
    RECT placed{};
    ASSERT_TRUE(GetWindowRect(button, &placed));
    EXPECT_EQ(placed.left, corner.x);
    EXPECT_EQ(placed.top, corner.y);
    EXPECT_EQ(placed.right - placed.left, 80);
    // A button has no border outside its client area, so its client origin and its window corner
    // are the same point on the screen.
    POINT inside{0, 0};
    ASSERT_TRUE(ClientToScreen(button, &inside));
    EXPECT_EQ(inside.x, placed.left);
    EXPECT_EQ(inside.y, placed.top);
    EXPECT_EQ(WindowFromPoint(POINT{placed.left + 5, placed.top + 5}), button);
    // Moved inside its parent, in the parent's client coordinates.
    ASSERT_TRUE(SetWindowPos(button, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    POINT moved{30, 40};
    ClientToScreen(main, &moved);
    ASSERT_TRUE(GetWindowRect(button, &placed));
    EXPECT_EQ(placed.left, moved.x);
    EXPECT_EQ(placed.top, moved.y);
    EXPECT_EQ(placed.right - placed.left, 80);
}

TEST_F(DialogManager, IsDialogMessageGivesAnOrdinaryWindowWithControlsTheDialogKeys)
{
    const HWND main = MakeMain();
    const HWND first = MakeChild(main, "EDIT", "", WS_TABSTOP, RECT{10, 10, 150, 30}, 21);
    const HWND second = MakeChild(main, "EDIT", "", WS_TABSTOP, RECT{10, 40, 150, 60}, 22);
    const HWND go = MakeChild(main, "BUTTON", "Go", BS_DEFPUSHBUTTON | WS_TABSTOP, RECT{10, 70, 90, 94}, IDOK);
    ASSERT_NE(go, nullptr);
    SetFocus(first);
    // Made by hand and passed straight in, without going through the queue. The call itself must
    // do the work: TRUE means the message was used up and must not be dispatched too.
    MSG tab{first, WM_KEYDOWN, VK_TAB, 1, 0, POINT{}};
    EXPECT_TRUE(IsDialogMessage(main, &tab));
    EXPECT_EQ(GetFocus(), second);
    // The focus is in an edit field, so Enter goes to the button with BS_DEFPUSHBUTTON, as it
    // would in a dialog.
    MSG enter{second, WM_KEYDOWN, VK_RETURN, 1, 0, POINT{}};
    EXPECT_TRUE(IsDialogMessage(main, &enter));
    EXPECT_EQ(heard.commands.back(), (Command{IDOK, BN_CLICKED, go}));
    MSG letter{second, WM_KEYDOWN, 'A', 1, 0, POINT{}};
    // FALSE leaves the letter to the caller, whose loop still has to dispatch it to reach the
    // field.
    EXPECT_FALSE(IsDialogMessage(main, &letter));
    // A window elsewhere is not the dialog's.
    const HWND other = MakeMain();
    // Tab again, a key that was taken above, so the refusal can only come from the window the
    // message is for.
    MSG elsewhere{other, WM_KEYDOWN, VK_TAB, 1, 0, POINT{}};
    EXPECT_FALSE(IsDialogMessage(main, &elsewhere));
}

TEST_F(DialogManager, AComboBoxMovedWithItsListHeightKeepsTheHeightOfItsFace)
{
    ScopedDialogScript script([](HWND dialog) {
        const HWND combo = GetDlgItem(dialog, 103);
        RECT made{};
        ASSERT_TRUE(GetWindowRect(combo, &made));
        const int face = made.bottom - made.top;
        // Dialog units as edges: the template's 5, 35 with size 60 by 50 gives 65 and 85.
        // MapDialogRect turns them into pixels so they can be compared with the measured height.
        RECT placed{5, 35, 65, 85}; // the template's height, list included
        MapDialogRect(dialog, &placed);
        EXPECT_LT(face, placed.bottom - placed.top);
        // For a combo box the height passed in includes the dropped list. The 150 must therefore
        // leave the visible part as high as before, while the width of 120 applies directly.
        ASSERT_TRUE(MoveWindow(combo, 20, 30, 120, 150, TRUE));
        RECT moved{};
        ASSERT_TRUE(GetWindowRect(combo, &moved));
        EXPECT_EQ(moved.right - moved.left, 120);
        EXPECT_EQ(moved.bottom - moved.top, face);
        // MoveWindow takes the parent's client coordinates and GetWindowRect gives screen ones, so
        // the dialog's origin is subtracted before comparing.
        POINT origin{0, 0};
        ClientToScreen(dialog, &origin);
        EXPECT_EQ(moved.left - origin.x, 20);
        EXPECT_EQ(moved.top - origin.y, 30);
        EndDialog(dialog, 1);
    });
    DialogBox(kDialog, nullptr, [](HWND, UINT message, WPARAM, LPARAM) -> BOOL { return message == WM_INITDIALOG; });
}

TEST_F(DialogManager, NothingStaysAliveAfterDialogsHoweverTheyEnd)
{
    static constexpr DialogItemTemplate kEveryKind[] = {
        {ControlClass::Edit, 101, "text", kChild | WS_TABSTOP, 5, 5, 60, 12},
        {ControlClass::ComboBox, 102, "", kChild | WS_TABSTOP | CBS_DROPDOWN, 5, 20, 60, 50},
        {ControlClass::ComboBox, 103, "", kChild | WS_TABSTOP | CBS_DROPDOWNLIST, 70, 20, 60, 50},
        {ControlClass::ListBox, 104, "", kChild | WS_TABSTOP | LBS_NOTIFY | WS_VSCROLL, 70, 35, 60, 30},
        {ControlClass::ScrollBar, 105, "", kChild | SBS_VERT, 135, 5, 8, 60},
        {ControlClass::Static, 106, "&Label", kChild | SS_LEFT, 5, 35, 60, 10},
        {ControlClass::Static, 107, "", kChild | SS_GRAYRECT, 5, 48, 20, 10},
        {ControlClass::Static, 108, "", kChild | SS_BLACKFRAME, 30, 48, 20, 10},
        {ControlClass::Button, 109, "Box", kChild | BS_GROUPBOX, 5, 60, 60, 30},
        {ControlClass::Button, 110, "One", kChild | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 10, 70, 40, 10},
        {ControlClass::Button, 111, "Check", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 70, 70, 40, 10},
        {ControlClass::Button, IDOK, "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 70, 85, 40, 14},
    };
    static const DialogTemplate kEvery = {972, "Every kind", "Arial",    10,     WS_POPUP | WS_CAPTION, 0, 0,
                                          150, 105,          kEveryKind, nullptr};
    // The counts are compared with these and not with zero, so whatever already exists at this
    // point does not matter.
    const int windowsBefore = LiveWindowCount();
    const int gdiBefore = LiveGdiObjectCount();
    const int dcsBefore = LiveDeviceContextCount();
    const auto expectNothingLeft = [&](const char* how) {
        // Deletions may still be waiting in the queue, so it is emptied before anything is
        // counted.
        PumpMessages();
        EXPECT_EQ(LiveWindowCount(), windowsBefore) << how;
        EXPECT_EQ(LiveGdiObjectCount(), gdiBefore) << how;
        EXPECT_EQ(LiveDeviceContextCount(), dcsBefore) << how;
    };
    // Makes the controls fill, scroll, change and paint, so that whatever they create while in use
    // is there to be released. An untouched dialog would test far less.
    const auto touchEveryControl = [](HWND dialog) {
        for (const char* entry : {"a", "b"}) {
            SendDlgItemMessage(dialog, 102, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
            SendDlgItemMessage(dialog, 103, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
            SendDlgItemMessage(dialog, 104, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
        }
        SelectDlgListItem(dialog, 104, 1);
        ScrollDlgItem(dialog, 105, SB_PAGEDOWN);
        ClickDlgItem(dialog, 110);
        ClickDlgItem(dialog, 111);
        TypeDlgItemText(dialog, 101, "typed");
        UpdateWindow(dialog);
        GrabDialog(dialog);
    };
    const DLGPROC quiet = [](HWND, UINT message, WPARAM, LPARAM) -> BOOL { return message == WM_INITDIALOG; };

    { // a modal dialog with every kind of control, and another inside it
        ScopedDialogScript script([&](HWND dialog) {
            touchEveryControl(dialog);
            // Stops the nesting after one level. The outer dialog has no parent with id 972 and
            // opens another; the inner one has the outer as its parent and opens none.
            if (DialogTemplateId(GetParent(dialog)) != 972)
                DialogBox(kEvery, dialog, quiet);
            EndDialog(dialog, IDOK);
        });
        EXPECT_EQ(DialogBox(kEvery, nullptr, quiet), IDOK);
    }
    expectNothingLeft("nested modal dialogs");

    { // the owner destroyed while the dialog's modal loop runs
        const HWND main = MakeMain();
        // Fires after 5 ms, while the script below is pumping inside the dialog, so the owner is
        // destroyed with the modal loop still on the stack.
        SetTimer(main, 3, 5, nullptr);
        HWND dialog = nullptr;
        ScopedDialogScript script([&](HWND shown) {
            dialog = shown;
            touchEveryControl(shown);
            // Keeps the script from returning before the timer has done its work. Nothing here
            // calls EndDialog: the dialog's end has to come from its owner's.
            EXPECT_TRUE(PumpMessagesUntil([shown] { return !IsWindow(shown); }));
        });
        // The main window's timer destroys it; the dialog goes with it and its loop ends.
        const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtr(main, GWL_WNDPROC));
        // Static because the replacement procedure must be a plain function pointer, so its lambda
        // can capture nothing and has to find the previous procedure here.
        static WNDPROC chained = nullptr;
        chained = previous;
        SetWindowLongPtr(
            main, GWL_WNDPROC,
            reinterpret_cast<LONG_PTR>(+[](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
                if (message == WM_TIMER) {
                    DestroyWindow(hwnd);
                    return 0;
                }
                // Everything except the timer still reaches PlainProc, so the window behaves as in
                // the other tests up to the moment it is destroyed.
                return CallWindowProc(chained, hwnd, message, wParam, lParam);
            }));
        DialogBox(kEvery, main, [&](HWND self, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
            dialog = self;
            return quiet(self, message, wParam, lParam);
        });
        EXPECT_FALSE(IsWindow(main));
        EXPECT_FALSE(IsWindow(dialog));
    }
    expectNothingLeft("owner destroyed during the modal loop");

    { // a modeless dialog left open when the platform is reset
        const HWND dialog = CreateDialog(kEvery, nullptr, quiet);
        ASSERT_NE(dialog, nullptr);
        // This template has no WS_VISIBLE, so the dialog must be shown before its controls can be
        // clicked and painted.
        ShowWindow(dialog, SW_SHOW);
        touchEveryControl(dialog);
        // Shows that the counter does see the open dialog. Without this, a count that never
        // changed would pass the check after the reset.
        EXPECT_GT(LiveWindowCount(), windowsBefore);
        // Nothing has ended or destroyed the dialog, so the reset alone must remove it with its
        // controls, and its handle must no longer count as a window.
        ResetPlatformState();
        EXPECT_FALSE(IsWindow(dialog));
    }
    expectNothingLeft("modeless dialog at the reset");
}
