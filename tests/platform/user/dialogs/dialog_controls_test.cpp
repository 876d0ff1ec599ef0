/*
 * Opens dialogs from templates, lets a script play the user, and checks what the controls do and
 * which notifications reach the dialog procedure. Through the fixture's Run, the script acts on
 * the open dialog while the procedure records WM_COMMAND and WM_HSCROLL, and the test compares the
 * records once the dialog has ended. A test's own hook, extra, sees a message before the fixture
 * does and takes it by returning TRUE. Tests that need other controls open their own template with
 * a ScopedDialogScript in place. Window handles die with the dialog, so texts, states and
 * positions are read inside the script or the hook.
 */
#include <QColor>
#include <algorithm>
#include <cctype>
#include <string>
#include <tuple>
#include <vector>
#include <gtest/gtest.h>

#include "platform/user/dialogs/dialog.h"
#include "platform/user/dialogs/dialog_script.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/gdi/gdi_owners.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/user/scroll_bar.h"
#include "platform/user/window_paint.h"
#include "platform/user/qt/user_qt.h"
#include "tests/support/window_input.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The order matters more than the ids: it is the tab order, and WS_GROUP starts a new group that
// runs up to the next WS_GROUP. So 104 to 106 are one radio group, 112 and 113 the next, and the
// list box closes that one. The label 111 must stay directly before OK, because its marked letter
// hands the focus to the control after it.
constexpr DialogItemTemplate kItems[] = {
    {ControlClass::Edit, 101, "", kChild | WS_TABSTOP | ES_AUTOHSCROLL, 5, 5, 60, 12},
    {ControlClass::Edit, 102, "", kChild | WS_TABSTOP, 70, 5, 60, 12},
    {ControlClass::Button, 103, "&Check", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 5, 20, 60, 10},
    {ControlClass::Button, 104, "One", kChild | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 5, 32, 40, 10},
    {ControlClass::Button, 105, "Two", kChild | BS_AUTORADIOBUTTON, 5, 42, 40, 10},
    {ControlClass::Button, 106, "Three", kChild | BS_AUTORADIOBUTTON, 5, 52, 40, 10},
    {ControlClass::Button, 112, "Other A", kChild | WS_GROUP | BS_AUTORADIOBUTTON, 50, 32, 40, 10},
    {ControlClass::Button, 113, "Other B", kChild | BS_AUTORADIOBUTTON, 50, 42, 40, 10},
    {ControlClass::ListBox, 107, "", kChild | WS_GROUP | WS_TABSTOP | LBS_NOTIFY | WS_VSCROLL, 100, 20, 60, 40},
    {ControlClass::ComboBox, 108, "", kChild | WS_TABSTOP | CBS_DROPDOWN, 5, 66, 60, 50},
    {ControlClass::ScrollBar, 109, "", kChild | SBS_HORZ, 5, 84, 100, 10},
    {ControlClass::Static, 110, "", kChild | SS_BLACKFRAME, 120, 66, 40, 20},
    {ControlClass::Static, 111, "&Label", kChild | SS_LEFT, 120, 90, 40, 10},
    {ControlClass::Button, 1, "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 60, 100, 40, 14},
    {ControlClass::Button, 2, "Cancel", kChild | WS_TABSTOP | BS_PUSHBUTTON, 110, 100, 40, 14},
};

// Positions and sizes here and in the items are dialog units, not pixels; MapDialogRect converts
// them where a test needs pixels.
const DialogTemplate kTestDialog = {
    900, "Controls", "MS Sans Serif", 8, DS_MODALFRAME | WS_POPUP | WS_CAPTION, 0, 0, 170, 120, kItems, nullptr,
};

// One WM_COMMAND, split into the control id (low word of wParam) and the notification code (high
// word). The defaulted equality is what std::find, std::count and the vector comparisons below
// work with.
struct Notification {
    int id;
    WORD code;
    friend bool operator==(const Notification&, const Notification&) = default;
};

// Runs the test dialog with a procedure that records every WM_COMMAND and scroll message,
// ends on OK and Cancel, and lets a test add its own handling.
class DialogSession : public ::testing::Test {
protected:
    // The script is installed only while this call runs, and the result is the value given to
    // EndDialog. The records are not cleared here, so a test that calls Run several times finds
    // the notifications of its runs one after the other.
    int Run(ScopedDialogScript::Script script, LPARAM param = 0)
    {
        ScopedDialogScript scripted(std::move(script));
        return DialogBoxParam(
            kTestDialog, nullptr,
            [this](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
                // A hook that returns TRUE hides the message from the code below: nothing is
                // recorded, and for WM_INITDIALOG the lists would stay empty. Hooks that only
                // watch must therefore return FALSE.
                if (extra && extra(dialog, message, wParam, lParam))
                    return TRUE;
                switch (message) {
                case WM_INITDIALOG:
                    initParam = lParam;
                    // Deliberately not in alphabetical order: neither box has a sort style, so
                    // "gamma" stays at index 0, "alpha" at 1 and "beta" at 2.
                    for (const char* entry : {"gamma", "alpha", "beta"}) {
                        SendDlgItemMessage(dialog, 107, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
                        SendDlgItemMessage(dialog, 108, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
                    }
                    // The list box starts on "gamma" and the combo box on "alpha". Selections made
                    // by message send no notification, so the records still start empty for both.
                    SendDlgItemMessage(dialog, 107, LB_SETCURSEL, 0, 0);
                    SendDlgItemMessage(dialog, 108, CB_SETCURSEL, 1, 0);
                    return TRUE;
                case WM_COMMAND:
                    commands.push_back({LOWORD(wParam), HIWORD(wParam)});
                    // OK ends with 101 and Cancel with 102, so these results can't be mistaken for
                    // IDCANCEL, which a dialog gets when it is ended without an answer.
                    if (LOWORD(wParam) == 1 || LOWORD(wParam) == 2)
                        EndDialog(dialog, 100 + LOWORD(wParam));
                    return TRUE;
                // Only the scroll code is kept; the thumb position in the high word is left to a
                // test's own hook.
                case WM_HSCROLL: scrolls.push_back(LOWORD(wParam)); return TRUE;
                default: return FALSE;
                }
            },
            param);
    }
    // Keeps the order of arrival, so back() on the result is the control's latest notification.
    std::vector<Notification> Of(int id) const
    {
        std::vector<Notification> found;
        for (const Notification& n : commands)
            if (n.id == id)
                found.push_back(n);
        return found;
    }

    // Set this before Run, since WM_INITDIALOG already passes through it. It may capture locals of
    // the test by reference, because it is called only while a dialog runs inside the test body.
    DLGPROC extra;
    std::vector<Notification> commands;
    std::vector<WORD> scrolls;
    LPARAM initParam = 0;
};

TEST_F(DialogSession, InitParamAndEndDialogResult)
{
    // Outlives the script so that the handle can be tested after the dialog has ended.
    HWND seen = nullptr;
    int result = Run(
        [&](HWND dialog) {
            seen = dialog;
            EXPECT_EQ(DialogTemplateId(dialog), 900);
            EXPECT_EQ(GetWindowText(dialog), "Controls");
            // WM_INITDIALOG answered TRUE: the focus is on the first control that takes it.
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), 101);
            EndDialog(dialog, 7);
        },
        1234);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(initParam, 1234);
    EXPECT_FALSE(IsWindow(seen)); // the dialog is gone after DialogBox
}

TEST_F(DialogSession, EditLosingFocusSendsKillFocusWithItsText)
{
    std::string textAtKillFocus;
    // Reads the text while the notification is being handled: the edit must still hold what was
    // typed at that moment, and after Run there is no dialog left to ask.
    extra = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> BOOL {
        if (message == WM_COMMAND && LOWORD(wParam) == 101 && HIWORD(wParam) == EN_KILLFOCUS)
            textAtKillFocus = GetDlgItemText(dialog, 101);
        return FALSE;
    };
    Run([](HWND dialog) {
        // A failed ASSERT inside a script leaves the script only, not the test. The dialog is then
        // ended because its script returned, and the checks after Run still execute.
        ASSERT_TRUE(TypeDlgItemText(dialog, 101, "*.gif"));
        ASSERT_TRUE(FocusDlgItem(dialog, 102));
        PressDialogKey(dialog, DialogKey::Escape);
    });
    EXPECT_EQ(textAtKillFocus, "*.gif");
    auto edit = Of(101);
    ASSERT_FALSE(edit.empty());
    // The focus is on 102 when Escape ends the dialog, so nothing may come from 101 after its
    // EN_KILLFOCUS.
    EXPECT_EQ(edit.back(), (Notification{101, EN_KILLFOCUS}));
    EXPECT_NE(std::find(edit.begin(), edit.end(), Notification{101, EN_CHANGE}), edit.end());
    EXPECT_NE(std::find(commands.begin(), commands.end(), Notification{102, EN_SETFOCUS}), commands.end());
}

TEST_F(DialogSession, TabMovesFocusAlongTabStops)
{
    std::vector<int> focus;
    Run([&](HWND dialog) {
        for (int i = 0; i < 4; ++i) {
            PressDialogKey(dialog, DialogKey::Tab);
            focus.push_back(GetDlgCtrlID(GetFocus()));
        }
        PressDialogKey(dialog, DialogKey::BackTab);
        focus.push_back(GetDlgCtrlID(GetFocus()));
        EndDialog(dialog, 0);
    });
    // From 101, Tab goes to 102, 103 and 104. The other radio buttons, 105, 106, 112 and 113, have
    // no WS_TABSTOP, so the fourth Tab lands on the list box 107, and one step back returns to
    // 104.
    EXPECT_EQ(focus, (std::vector<int>{102, 103, 104, 107, 104}));
    EXPECT_NE(std::find(commands.begin(), commands.end(), Notification{101, EN_KILLFOCUS}), commands.end());
}

// A click into a control that takes the keys gives it the focus, as the user expects: the
// digits typed next go there, and the control that had the focus hears that it lost it.
TEST_F(DialogSession, AClickIntoAnEditOrAButtonGivesItTheFocus)
{
    std::vector<int> focus;
    Run([&](HWND dialog) {
        ASSERT_EQ(GetDlgCtrlID(GetFocus()), 101);
        ClickAt(GetDlgItem(dialog, 102), POINT{4, 4});
        focus.push_back(GetDlgCtrlID(GetFocus()));
        // Types into whatever has the focus, not into 102 by id, so finding "42" in 102 below
        // proves where the keys went.
        TypeText(GetFocus(), "42");
        ClickAt(GetDlgItem(dialog, 103), POINT{4, 4});
        focus.push_back(GetDlgCtrlID(GetFocus()));
        ClickAt(GetDlgItem(dialog, 101), POINT{4, 4});
        focus.push_back(GetDlgCtrlID(GetFocus()));
        // A label takes no keys: the focus stays where it is.
        ClickAt(GetDlgItem(dialog, 111), POINT{2, 2});
        focus.push_back(GetDlgCtrlID(GetFocus()));
        EXPECT_EQ(GetDlgItemText(dialog, 102), "42");
        // Still empty, so no digit strayed into the edit that had the focus at the start.
        EXPECT_EQ(GetDlgItemText(dialog, 101), "");
        EndDialog(dialog, 0);
    });
    EXPECT_EQ(focus, (std::vector<int>{102, 103, 101, 101}));
    EXPECT_NE(std::find(commands.begin(), commands.end(), Notification{101, EN_KILLFOCUS}), commands.end());
    EXPECT_NE(std::find(commands.begin(), commands.end(), Notification{102, EN_SETFOCUS}), commands.end());
}

TEST_F(DialogSession, ComboSelectionByUserNotifiesAndByMessageDoesNot)
{
    // Starts at -1, which no valid index equals, so a notification that never came would show in
    // the check after Run.
    LRESULT selectionAtNotice = -1;
    std::string textAtNotice;
    // Asks the combo box from inside the notification: the new selection must already be in place
    // when the program hears of it.
    extra = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> BOOL {
        if (message == WM_COMMAND && LOWORD(wParam) == 108 && HIWORD(wParam) == CBN_SELCHANGE) {
            selectionAtNotice = SendDlgItemMessage(dialog, 108, CB_GETCURSEL, 0, 0);
            char entry[32] = {};
            SendDlgItemMessage(dialog, 108, CB_GETLBTEXT, static_cast<WPARAM>(selectionAtNotice),
                               reinterpret_cast<LPARAM>(entry));
            textAtNotice = entry;
        }
        return FALSE;
    };
    Run([](HWND dialog) {
        EXPECT_EQ(SendDlgItemMessage(dialog, 108, CB_GETCOUNT, 0, 0), 3);
        // A start index of -1 searches from the first entry. The match is by prefix and without
        // regard to case, so "BE" finds "beta" at index 2, while "zz" finds nothing and gives
        // CB_ERR.
        EXPECT_EQ(
            SendDlgItemMessage(dialog, 108, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("BE")),
            2);
        EXPECT_EQ(
            SendDlgItemMessage(dialog, 108, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("zz")),
            CB_ERR);
        // This one counts as the user's choice and must notify, unlike the selections by message
        // before it.
        ASSERT_TRUE(SelectDlgListItem(dialog, 108, 0));
        ASSERT_TRUE(TypeDlgItemText(dialog, 108, "*.tif"));
        EXPECT_EQ(GetDlgItemText(dialog, 108), "*.tif");
        EndDialog(dialog, 0);
    });
    EXPECT_EQ(selectionAtNotice, 0);  // the user's choice, not the CB_SELECTSTRING before it
    EXPECT_EQ(textAtNotice, "gamma"); // entries in the order added: the box is not sorted
    auto combo = Of(108);
    // Exactly one: neither the CB_SETCURSEL at the start nor the successful CB_SELECTSTRING may
    // add another.
    EXPECT_EQ(std::count(combo.begin(), combo.end(), Notification{108, CBN_SELCHANGE}), 1);
    EXPECT_NE(std::find(combo.begin(), combo.end(), Notification{108, CBN_EDITCHANGE}), combo.end());
}

TEST_F(DialogSession, ListBoxSingleAndDoubleClick)
{
    Run([](HWND dialog) {
        EXPECT_EQ(SendDlgItemMessage(dialog, 107, LB_GETCURSEL, 0, 0), 0);
        ASSERT_TRUE(SelectDlgListItem(dialog, 107, 2));
        EXPECT_EQ(SendDlgItemMessage(dialog, 107, LB_GETCURSEL, 0, 0), 2);
        ASSERT_TRUE(DoubleClickDlgListItem(dialog, 107, 1));
        char entry[16];
        // The answer is the length without the closing null, 5 for "alpha"; an index past the end
        // gives LB_ERR.
        EXPECT_EQ(SendDlgItemMessage(dialog, 107, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(entry)), 5);
        EXPECT_STREQ(entry, "alpha");
        EXPECT_EQ(SendDlgItemMessage(dialog, 107, LB_GETTEXT, 9, reinterpret_cast<LPARAM>(entry)), LB_ERR);
        // The three entries have indexes 0 to 2, so 3 can't be selected, and the attempt must not
        // notify either, as the list below shows.
        EXPECT_FALSE(SelectDlgListItem(dialog, 107, 3));
        EndDialog(dialog, 0);
    });
    // The first click brings the focus and selects entry 2. The double click selects entry 1 with
    // its first press, hence the second LBN_SELCHANGE, and then reports LBN_DBLCLK. The
    // LB_SETCURSEL at the start adds nothing.
    EXPECT_EQ(Of(107), (std::vector<Notification>{
                           {107, LBN_SETFOCUS}, {107, LBN_SELCHANGE}, {107, LBN_SELCHANGE}, {107, LBN_DBLCLK}}));
}

TEST_F(DialogSession, AutoCheckBoxAndRadioGroups)
{
    std::vector<UINT> states;
    Run([&](HWND dialog) {
        // Gives both radio groups a checked button first, so that a click in one group could be
        // seen to disturb the other.
        CheckRadioButton(dialog, 104, 106, 104);
        CheckDlgButton(dialog, 112, BST_CHECKED);
        ASSERT_TRUE(ClickDlgItem(dialog, 103));
        states.push_back(IsDlgButtonChecked(dialog, 103));
        ASSERT_TRUE(ClickDlgItem(dialog, 103));
        states.push_back(IsDlgButtonChecked(dialog, 103));
        ASSERT_TRUE(ClickDlgItem(dialog, 106));
        for (int id : {104, 105, 106, 112, 113})
            states.push_back(IsDlgButtonChecked(dialog, id));
        ASSERT_TRUE(ClickDlgItem(dialog, 113));
        for (int id : {106, 112, 113})
            states.push_back(IsDlgButtonChecked(dialog, id));
        EndDialog(dialog, 0);
    });
    // In order: the check box on and off again (1, 0); after the click on 106 the first group 0,
    // 0, 1 and the second still 1, 0; after the click on 113 the first group's 106 still 1 and the
    // second group now 0, 1.
    EXPECT_EQ(states, (std::vector<UINT>{1, 0, 0, 0, 1, 1, 0, 1, 0, 1}));
    for (int id : {103, 106, 113})
        EXPECT_NE(std::find(commands.begin(), commands.end(), Notification{id, BN_CLICKED}), commands.end()) << id;
}

TEST_F(DialogSession, ArrowsMoveWithinARadioGroup)
{
    std::vector<std::vector<UINT>> states;
    Run([&](HWND dialog) {
        // The click also puts the focus on 104, which is where the arrow keys start from.
        ASSERT_TRUE(ClickDlgItem(dialog, 104));
        // From 104, Down goes to 105, then 106, then wraps to 104; Up from there wraps back to
        // 106. The check moves along with the focus.
        for (DialogKey key : {DialogKey::Down, DialogKey::Down, DialogKey::Down, DialogKey::Up}) {
            PressDialogKey(dialog, key);
            states.push_back({IsDlgButtonChecked(dialog, 104), IsDlgButtonChecked(dialog, 105),
                              IsDlgButtonChecked(dialog, 106), IsDlgButtonChecked(dialog, 112)});
        }
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), 106);
        EndDialog(dialog, 0);
    });
    // Round the group of three and back; the next group stays as it was.
    EXPECT_EQ(states, (std::vector<std::vector<UINT>>{{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}}));
}

TEST_F(DialogSession, ScrollBarSendsItsCodesAndMovesWhereTheProgramPutsIt)
{
    // The quality bar of an export dialog: 1 … 100, a line is 1, a page 10.
    extra = [](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
        // Falls through to the return FALSE below, so the fixture still gets WM_INITDIALOG and
        // fills its lists.
        if (message == WM_INITDIALOG) {
            EXPECT_TRUE(SetScrollRange(GetDlgItem(dialog, 109), SB_CTL, 1, 100, TRUE));
            SetScrollPos(GetDlgItem(dialog, 109), SB_CTL, 95, TRUE);
            int low = 0, high = 0;
            EXPECT_TRUE(GetScrollRange(GetDlgItem(dialog, 109), SB_CTL, &low, &high));
            EXPECT_EQ(low, 1);
            EXPECT_EQ(high, 100);
            EXPECT_EQ(GetScrollPos(GetDlgItem(dialog, 109), SB_CTL), 95);
        }
        if (message != WM_HSCROLL)
            return FALSE;
        // For a scroll bar control, lParam carries the handle of the bar, which tells apart
        // several bars in one dialog.
        EXPECT_EQ(reinterpret_cast<HWND>(lParam), GetDlgItem(dialog, 109));
        int value = static_cast<int>(SendDlgItemMessage(dialog, 109, SBM_GETPOS, 0, 0));
        // The bar doesn't move by itself: the program works out the new value from the code and
        // sets it. Only the two thumb codes take their value from the high word.
        switch (LOWORD(wParam)) {
        case SB_LINEUP: value -= 1; break;
        case SB_LINEDOWN: value += 1; break;
        case SB_PAGEUP: value -= 10; break;
        case SB_PAGEDOWN: value += 10; break;
        case SB_TOP: value = 1; break;
        case SB_BOTTOM: value = 100; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: value = HIWORD(wParam); break;
        // SB_ENDSCROLL ends up here: it closes the action and must not change the position.
        default: return FALSE;
        }
        // The clamp keeps the value in the bar's range: 95 plus a page is 105 and becomes 100, and
        // a line up from 1 is 0 and becomes 1. Returning FALSE afterwards lets the fixture record
        // the code.
        SendDlgItemMessage(dialog, 109, SBM_SETPOS, static_cast<WPARAM>(std::clamp(value, 1, 100)), 0);
        return FALSE;
    };
    std::vector<LRESULT> positions;
    Run([&](HWND dialog) {
        struct Step {
            WORD code;
            int thumb;
        };
        for (Step step :
             {Step{SB_PAGEDOWN, 0}, Step{SB_PAGEDOWN, 0}, Step{SB_PAGEDOWN, 0}, Step{SB_TOP, 0}, Step{SB_LINEUP, 0},
              Step{SB_LINEDOWN, 0}, Step{SB_THUMBTRACK, 42}, Step{SB_PAGEUP, 0}, Step{SB_BOTTOM, 0}}) {
            ASSERT_TRUE(ScrollDlgItem(dialog, 109, step.code, step.thumb));
            positions.push_back(SendDlgItemMessage(dialog, 109, SBM_GETPOS, 0, 0));
        }
        EndDialog(dialog, 0);
    });
    // Starting at 95: three pages down stay at 100, top gives 1, a line up stays at 1, a line down
    // gives 2, the thumb 42, a page up 32 and bottom 100.
    EXPECT_EQ(positions, (std::vector<LRESULT>{100, 100, 100, 1, 1, 2, 42, 32, 100}));
    // Each step is closed by SB_ENDSCROLL. The thumb step sends SB_THUMBTRACK and SB_THUMBPOSITION
    // before it, so nine steps make 19 codes.
    const std::vector<WORD> expected = {SB_PAGEDOWN,  SB_ENDSCROLL, SB_PAGEDOWN,   SB_ENDSCROLL,     SB_PAGEDOWN,
                                        SB_ENDSCROLL, SB_TOP,       SB_ENDSCROLL,  SB_LINEUP,        SB_ENDSCROLL,
                                        SB_LINEDOWN,  SB_ENDSCROLL, SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL,
                                        SB_PAGEUP,    SB_ENDSCROLL, SB_BOTTOM,     SB_ENDSCROLL};
    EXPECT_EQ(scrolls, expected);
}

TEST_F(DialogSession, GetDlgItemIntOfNumbersAndNonNumbers)
{
    struct Case {
        const char* text;
        BOOL isSigned;
        UINT value;
        BOOL translated;
    };
    // Spaces around the number are allowed, other characters are not, and a minus sign counts only
    // for a signed read. The limits are those of 16 bits: 65535 passes unsigned and 70000 fails,
    // while 40000 fails signed because it is above 32767. A failure gives the value 0, which only
    // the translated flag tells from a real zero.
    const Case cases[] = {
        {"42", FALSE, 42, TRUE},   {"  7 ", FALSE, 7, TRUE},      {"abc", FALSE, 0, FALSE},
        {"12x", FALSE, 0, FALSE},  {"", FALSE, 0, FALSE},         {"-5", TRUE, static_cast<UINT>(-5), TRUE},
        {"-5", FALSE, 0, FALSE},   {"65535", FALSE, 65535, TRUE}, {"70000", FALSE, 0, FALSE},
        {"40000", TRUE, 0, FALSE}, {"-", TRUE, 0, FALSE},
    };
    Run([&](HWND dialog) {
        for (const Case& c : cases) {
            SetDlgItemText(dialog, 101, c.text);
            // Neither TRUE nor FALSE, so a call that left the flag alone would fail the check.
            BOOL translated = 2;
            EXPECT_EQ(GetDlgItemInt(dialog, 101, &translated, c.isSigned), c.value) << c.text;
            EXPECT_EQ(translated, c.translated) << c.text;
        }
        // The signed flag decides how the bits are written: the same value unsigned would be a
        // large positive number.
        SetDlgItemInt(dialog, 102, static_cast<UINT>(-12), TRUE);
        EXPECT_EQ(GetDlgItemText(dialog, 102), "-12");
        EndDialog(dialog, 0);
    });
}

TEST_F(DialogSession, EnterPressesDefaultOrFocusedButtonAndEscCancels)
{
    struct Case {
        int focusId;
        DialogKey key;
        int result;
    };
    // Results are 100 plus the id of the button pressed. With the focus in the edit 101, Enter
    // presses the default button OK (101); on the Cancel button it presses that one (102). Escape
    // gives 102 even with the focus on OK. Each case opens the dialog anew.
    for (Case c : {Case{101, DialogKey::Enter, 101}, Case{2, DialogKey::Enter, 102}, Case{101, DialogKey::Escape, 102},
                   Case{1, DialogKey::Escape, 102}}) {
        int result = Run([&](HWND dialog) {
            ASSERT_TRUE(FocusDlgItem(dialog, c.focusId));
            PressDialogKey(dialog, c.key);
        });
        EXPECT_EQ(result, c.result) << c.focusId;
    }
}

TEST_F(DialogSession, AltAndMarkedLetterActsOnItsControl)
{
    std::vector<int> focus;
    std::vector<UINT> checks;
    Run([&](HWND dialog) {
        PressDialogMnemonic(dialog, 'c'); // "&Check": the box toggles
        checks.push_back(IsDlgButtonChecked(dialog, 103));
        focus.push_back(GetDlgCtrlID(GetFocus()));
        PressDialogMnemonic(dialog, 'l'); // "&Label": the focus goes to the control after it
        focus.push_back(GetDlgCtrlID(GetFocus()));
        PressDialogMnemonic(dialog, 'q'); // marked nowhere: nothing
        focus.push_back(GetDlgCtrlID(GetFocus()));
        // Read again after the other two letters: the box is still checked, so neither of them
        // toggled it.
        checks.push_back(IsDlgButtonChecked(dialog, 103));
        EXPECT_EQ(GetDlgItemText(dialog, 111), "&Label");
        EndDialog(dialog, 0);
    });
    EXPECT_EQ(checks, (std::vector<UINT>{1, 1}));
    // Control 1 comes right after the label in the template. The unmarked letter leaves the focus
    // there.
    EXPECT_EQ(focus, (std::vector<int>{103, 1, 1}));
    EXPECT_EQ(std::count(commands.begin(), commands.end(), Notification{103, BN_CLICKED}), 1);
    EXPECT_TRUE(Of(1).empty()); // the focus moved to OK; OK was not pressed
}

TEST_F(DialogSession, DialogWithoutAnswerIsEndedWhenItsScriptReturns)
{
    // Takes every WM_COMMAND before the fixture sees it, so the OK that Enter presses never
    // reaches EndDialog and the dialog is still open when the script returns.
    extra = [](HWND, UINT message, WPARAM, LPARAM) -> BOOL { return message == WM_COMMAND; };
    int result = Run([](HWND dialog) { PressDialogKey(dialog, DialogKey::Enter); });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(DialogSession, BatchModeCancelsADialogThatNoScriptAnswers)
{
    SetBatchMode(true);
    // Called directly and not through Run, which would install a script.
    const int result = DialogBox(kTestDialog, nullptr, [this](HWND, UINT message, WPARAM, LPARAM) -> BOOL {
        // Here the record holds message numbers in place of control ids, to show that the dialog
        // did start up before it was cancelled.
        commands.push_back({static_cast<int>(message), 0});
        return TRUE;
    });
    // Switched back before the checks: a failed ASSERT leaves the test at once and would otherwise
    // leave batch mode on for the tests that follow.
    SetBatchMode(false);
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front().id, static_cast<int>(WM_INITDIALOG));
}

TEST_F(DialogSession, HiddenAndDisabledControlsTakeNoAction)
{
    Run([](HWND dialog) {
        ShowWindow(GetDlgItem(dialog, 103), SW_HIDE);
        EnableWindow(GetDlgItem(dialog, 105), FALSE);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 103)));
        // The click helper reports FALSE for a hidden control as well as for a disabled one, and
        // the box must stay unchecked.
        EXPECT_FALSE(ClickDlgItem(dialog, 103));
        EXPECT_FALSE(ClickDlgItem(dialog, 105));
        EXPECT_EQ(IsDlgButtonChecked(dialog, 103), 0u);
        EnableWindow(GetDlgItem(dialog, 1), FALSE);
        PressDialogKey(dialog, DialogKey::Enter); // the default button is disabled: nothing
        EXPECT_TRUE(IsWindow(dialog));
        EndDialog(dialog, 0);
    });
    // No notification at all: the refused click and the Enter on a disabled default button stay
    // unheard by the procedure.
    EXPECT_TRUE(Of(1).empty());
    EXPECT_TRUE(Of(103).empty());
}

TEST_F(DialogSession, ProgramPaintsAStaticItself)
{
    extra = [](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message != WM_PAINT)
            return FALSE;
        // On each paint of the dialog, fill the left half of the frame static inside its frame,
        // as a progress bar at 50 %.
        HWND bar = GetDlgItem(dialog, 110);
        RECT client{};
        GetClientRect(bar, &client);
        OwnedDc dc(GetDialogDC(bar));
        OwnedBrush red(CreateSolidBrush(RGB(255, 0, 0)));
        // Starts at 1 and ends one row above the bottom to spare the frame. FillRect leaves out
        // the right and bottom edges, so the last red column is client.right / 2 - 1.
        RECT half{1, 1, client.right / 2, client.bottom - 1};
        FillRect(dc, &half, red);
        return TRUE;
    };
    QImage shown;
    QRect frame;
    Run([&](HWND dialog) {
        // The place of control 110 in dialog units, with right and bottom as 120 + 40 and 66 + 20.
        // It must follow the template if the item is moved or resized.
        RECT r{120, 66, 160, 86};
        MapDialogRect(dialog, &r);
        frame = QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
        // The picture has to be taken while the dialog is open, so the pixels are checked
        // afterwards on the copy.
        shown = GrabDialog(dialog);
        EndDialog(dialog, 0);
    });
    ASSERT_FALSE(shown.isNull());
    const int y = frame.center().y();
    // The probes run along the middle row, away from the top and bottom of the frame: the black
    // edge, the first and last red columns, a column just past the half, and the opposite edge.
    // QRect::right() is the last column inside the rectangle, so it hits the frame itself.
    EXPECT_EQ(shown.pixelColor(frame.left(), y), QColor(Qt::black)); // the frame of the static
    EXPECT_EQ(shown.pixelColor(frame.left() + 1, y), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(frame.left() + frame.width() / 2 - 1, y), QColor(Qt::red));
    EXPECT_NE(shown.pixelColor(frame.left() + frame.width() / 2 + 1, y), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(frame.right(), y), QColor(Qt::black));
}

TEST_F(DialogSession, UpdateWindowPaintsTheDialogAtOnce)
{
    int paints = 0;
    extra = [&](HWND, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message == WM_PAINT)
            ++paints;
        return FALSE;
    };
    Run([&](HWND dialog) {
        // Opening the dialog may already have painted it, so only the increase counts. It is read
        // directly after UpdateWindow, which must have painted before it returned.
        const int before = paints;
        EXPECT_TRUE(InvalidateRect(dialog, nullptr, TRUE));
        EXPECT_TRUE(UpdateWindow(dialog));
        EXPECT_GT(paints, before);
        EndDialog(dialog, 0);
    });
}

TEST_F(DialogSession, FontsOfDialogAndControls)
{
    Run([](HWND dialog) {
        HFONT dialogFont = reinterpret_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0));
        LOGFONT logical;
        ASSERT_GT(GetObject(dialogFont, sizeof logical, &logical), 0);
        EXPECT_STREQ(logical.lfFaceName, "MS Sans Serif");
        // A control that was given no font of its own answers with the dialog's.
        EXPECT_EQ(SendDlgItemMessage(dialog, 111, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(dialogFont));

        OwnedFont big(CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 DEFAULT_QUALITY, VARIABLE_PITCH, "Arial"));
        // The control must hand back this very handle, not that of an equal font.
        SendDlgItemMessage(dialog, 111, WM_SETFONT, reinterpret_cast<WPARAM>(big.get()), TRUE);
        EXPECT_EQ(SendDlgItemMessage(dialog, 111, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(big.get()));
        EndDialog(dialog, 0);
    });
}

TEST_F(DialogSession, NestedDialogRunsInsideAndEachGetsTheScript)
{
    constexpr DialogItemTemplate kInnerItems[] = {
        {ControlClass::Edit, 201, "inner text", kChild | WS_TABSTOP, 5, 5, 60, 12},
        {ControlClass::Button, 1, "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 20, 40, 14},
    };
    static const DialogTemplate kInner = {901, "Inner", "MS Sans Serif", 8,      WS_POPUP | WS_CAPTION, 0, 0,
                                          80,  40,      kInnerItems,     nullptr};
    int innerResult = 0;
    // A click on the check box opens the inner dialog from within the outer one's command handler,
    // so the outer click returns only after the inner dialog has ended.
    extra = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> BOOL {
        if (message == WM_COMMAND && LOWORD(wParam) == 103) {
            innerResult = DialogBox(kInner, dialog, [](HWND inner, UINT m, WPARAM w, LPARAM) -> BOOL {
                // The number in the inner edit becomes the inner result, which is how the 77 typed
                // by the script gets out to innerResult.
                if (m == WM_COMMAND && LOWORD(w) == 1)
                    EndDialog(inner, static_cast<int>(GetDlgItemInt(inner, 201, nullptr, FALSE)));
                return m == WM_INITDIALOG;
            });
            return TRUE;
        }
        return FALSE;
    };
    std::vector<int> opened;
    // The same script is called for both dialogs and tells them apart by template id. The call for
    // the outer dialog is still waiting in ClickDlgItem while the inner one is served.
    int result = Run([&](HWND dialog) {
        opened.push_back(DialogTemplateId(dialog));
        if (DialogTemplateId(dialog) == 901) {
            EXPECT_EQ(GetDlgItemText(dialog, 201), "inner text");
            TypeDlgItemText(dialog, 201, "77");
            PressDialogKey(dialog, DialogKey::Enter);
            return;
        }
        ASSERT_TRUE(ClickDlgItem(dialog, 103)); // runs the inner dialog to its end
        EXPECT_TRUE(IsWindow(dialog));
        PressDialogKey(dialog, DialogKey::Enter);
    });
    // The outer dialog comes first and the inner one is added during the click. The outer result
    // 101 shows that the outer dialog still took its own Enter afterwards.
    EXPECT_EQ(opened, (std::vector<int>{900, 901}));
    EXPECT_EQ(innerResult, 77);
    EXPECT_EQ(result, 101);
}

TEST_F(DialogSession, ListAndEditMessages)
{
    constexpr DialogItemTemplate kListItems[] = {
        {ControlClass::ListBox, 301, "", kChild | LBS_SORT | LBS_NOTIFY, 5, 5, 60, 40},
        {ControlClass::Edit, 302, "", kChild | WS_TABSTOP, 5, 50, 60, 12},
    };
    static const DialogTemplate kLists = {902, "Lists", "MS Sans Serif", 8,      WS_POPUP | WS_CAPTION, 0, 0,
                                          80,  70,      kListItems,      nullptr};
    ScopedDialogScript script([](HWND dialog) {
        for (const char* entry : {"pear", "Apple", "fig", "apricot", "Fig"})
            SendDlgItemMessage(dialog, 301, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
        std::vector<std::string> order;
        for (int i = 0; i < SendDlgItemMessage(dialog, 301, LB_GETCOUNT, 0, 0); ++i) {
            char text[16];
            SendDlgItemMessage(dialog, 301, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            order.emplace_back(text);
        }
        // Sorted without regard to case; equal entries in the order they came.
        EXPECT_EQ(order, (std::vector<std::string>{"Apple", "apricot", "fig", "Fig", "pear"}));
        // Prefix search starts after the given index and wraps around.
        struct Find {
            int after;
            const char* prefix;
            LRESULT found;
        };
        // On the order Apple, apricot, fig, Fig, pear: "ap" after -1 finds 0, after 0 finds 1, and
        // after 1 wraps round to 0. "f" after 2 finds the second spelling at 3. No match gives
        // LB_ERR.
        for (Find f : {Find{-1, "ap", 0}, Find{0, "AP", 1}, Find{1, "ap", 0}, Find{-1, "f", 2}, Find{2, "f", 3},
                       Find{-1, "x", LB_ERR}}) {
            EXPECT_EQ(SendDlgItemMessage(dialog, 301, LB_FINDSTRING, static_cast<WPARAM>(f.after),
                                         reinterpret_cast<LPARAM>(f.prefix)),
                      f.found)
                << f.after << f.prefix;
        }
        EXPECT_EQ(
            SendDlgItemMessage(dialog, 301, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("pe")),
            4);
        EXPECT_EQ(SendDlgItemMessage(dialog, 301, LB_GETCURSEL, 0, 0), 4);
        // The answer is the number of entries left, 5 - 1 = 4.
        EXPECT_EQ(SendDlgItemMessage(dialog, 301, LB_DELETESTRING, 0, 0), 4);
        // An index of -1 clears the selection. This answers 0 here, and LB_GETCURSEL then reports
        // LB_ERR for no selection.
        EXPECT_EQ(SendDlgItemMessage(dialog, 301, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), 0);
        EXPECT_EQ(SendDlgItemMessage(dialog, 301, LB_GETCURSEL, 0, 0), LB_ERR);

        // A text limit cuts what the user types; GetDlgItemText cuts to its buffer.
        SendDlgItemMessage(dialog, 302, EM_LIMITTEXT, 11, 0);
        TypeDlgItemText(dialog, 302, "*.verylongpattern");
        EXPECT_EQ(GetDlgItemText(dialog, 302), "*.verylongp");
        char small[5];
        // A buffer of 5 holds 4 characters and the closing null, and the returned length counts
        // only the characters copied.
        EXPECT_EQ(GetDlgItemText(dialog, 302, small, sizeof small), 4u);
        EXPECT_STREQ(small, "*.ve");
        EndDialog(dialog, 0);
    });
    DialogBox(kLists, nullptr, [](HWND, UINT m, WPARAM, LPARAM) -> BOOL { return m == WM_INITDIALOG; });
}

TEST_F(DialogSession, SortedListsPlaceEveryEntryAsAStableCaseBlindSortDoes)
{
    // Many entries in a scrambled order with case variants and repeats: each one goes after
    // every entry that does not order after it (so equal ones stay in the order they came),
    // in a list box and a combo box alike.
    constexpr DialogItemTemplate kItems[] = {
        {ControlClass::ListBox, 311, "", kChild | LBS_SORT, 5, 5, 60, 40},
        {ControlClass::ComboBox, 312, "", kChild | CBS_DROPDOWNLIST | CBS_SORT, 5, 50, 60, 50},
    };
    static const DialogTemplate kSorted = {903, "Sorted", "MS Sans Serif", 8,      WS_POPUP | WS_CAPTION, 0, 0,
                                           80,  110,      kItems,          nullptr};
    std::vector<std::string> entries;
    for (int i = 0; i < 300; ++i) {
        // The factor 37 shares no divisor with 101, so 101 entries in a row get 101 different
        // numbers and the numbers then repeat. Entry 0 is "Pic0.BMP" and entry 101 is "pic0.bmp":
        // equal without case, yet distinguishable, so a swapped pair would be noticed.
        std::string name = "pic" + std::to_string((i * 37) % 101) + (i % 3 == 0 ? ".BMP" : ".bmp");
        if (i % 5 == 0)
            name[0] = 'P';
        entries.push_back(name);
    }
    std::vector<std::string> expected = entries;
    const auto key = [](const std::string& entry) {
        std::string lower = entry;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return lower;
    };
    // Only the lower-case keys are compared. The stable sort keeps equal keys in the order of
    // entries, which is the order in which they are added to the boxes below.
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const std::string& a, const std::string& b) { return key(a) < key(b); });
    ScopedDialogScript script([&](HWND dialog) {
        // Runs the same steps on both boxes, with the list box and the combo box messages side by
        // side.
        for (const auto& [id, add, count, get] : {std::tuple{311, LB_ADDSTRING, LB_GETCOUNT, LB_GETTEXT},
                                                  std::tuple{312, CB_ADDSTRING, CB_GETCOUNT, CB_GETLBTEXT}}) {
            SCOPED_TRACE(id);
            for (const std::string& entry : entries)
                SendDlgItemMessage(dialog, id, add, 0, reinterpret_cast<LPARAM>(entry.c_str()));
            ASSERT_EQ(SendDlgItemMessage(dialog, id, count, 0, 0), static_cast<LRESULT>(entries.size()));
            std::vector<std::string> order;
            for (std::size_t i = 0; i < entries.size(); ++i) {
                char text[64];
                SendDlgItemMessage(dialog, id, get, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                order.emplace_back(text);
            }
            // Equal entries (they differ in case only) keep the order they came in.
            EXPECT_EQ(order, expected);
            // The index is one past the last entry, so the call must fail before it writes to the
            // null buffer. One constant serves both boxes because LB_ERR and CB_ERR are both -1.
            EXPECT_EQ(SendDlgItemMessage(dialog, id, get, entries.size(), reinterpret_cast<LPARAM>(nullptr)), LB_ERR);
        }
        EndDialog(dialog, 0);
    });
    DialogBox(kSorted, nullptr, [](HWND, UINT m, WPARAM, LPARAM) -> BOOL { return m == WM_INITDIALOG; });
}

} // namespace
