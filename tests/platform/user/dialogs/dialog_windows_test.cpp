// Dialogs and controls are windows like any other: a dialog has timers and child windows of the
// program's classes, a modeless dialog lives in the program's own loop, which hands its keys
// to IsDialogMessage, and a template may name a control class the program registered.
#include <QImage>
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/gdi_draw.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/user/dialogs/dialog.h"
#include "platform/user/dialogs/dialog_script.h"
#include "platform/user/message_loop.h"
#include "platform/user/timer.h"
#include "platform/user/window.h"
#include "platform/user/window_paint.h"
#include "tests/support/platform_state.h"
#include "tests/support/qt_glue.h"
#include "tests/support/window_input.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The order matters: 101 is the first tab stop and so the first focus, Tab goes on to 102, and
// IDOK is the default button that Enter presses. With the dialog itself these four controls make
// the five live windows counted below.
constexpr DialogItemTemplate kFields[] = {
    {ControlClass::Edit, 101, "first", kChild | WS_TABSTOP, 5, 5, 60, 12},
    {ControlClass::Edit, 102, "", kChild | WS_TABSTOP, 5, 20, 60, 12},
    {ControlClass::Button, IDOK, "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 40, 40, 14},
    {ControlClass::Button, IDCANCEL, "Cancel", kChild | WS_TABSTOP, 50, 40, 40, 14},
};
const DialogTemplate kFieldsDialog = {960, "Fields", "MS Sans Serif", 8,      WS_POPUP | WS_CAPTION, 0, 0,
                                      120, 60,       kFields,         nullptr};
// WS_VISIBLE makes the dialog show as soon as CreateDialog returns, with no call to ShowWindow.
const DialogTemplate kModelessFields = {
    961, "Modeless", "MS Sans Serif", 8, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 120, 60, kFields, nullptr};

// A solid square of the colour in the window's extra bytes, painted on WM_PAINT.
LRESULT SwatchProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        // BeginPaint also validates the update region. Without it the window would go on being
        // sent WM_PAINT.
        HDC dc = BeginPaint(hwnd, &paint);
        RECT client{};
        GetClientRect(hwnd, &client);
        // The colour was put at offset 0 of the extra bytes on WM_CREATE, so each window of the
        // class keeps its own and one procedure serves them all.
        HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtr(hwnd, 0)));
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &paint);
        return 0;
    }
    if (message == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // The window text picks the colour. Only "green" gives green, so "red" in a test is merely
        // a text that is not "green".
        SetWindowLongPtr(hwnd, 0, create->lpszName == "green" ? RGB(0, 200, 0) : RGB(220, 0, 0));
        return 0;
    }
    // A number the default procedure would not return, so a test can tell that its message reached
    // this procedure.
    if (message == WM_USER + 1)
        return 1234;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void RegisterSwatch()
{
    WNDCLASS wc;
    wc.lpfnWndProc = SwatchProc;
    wc.cbWndExtra = 4;
    wc.lpszClassName = "Swatch";
    // In a helper a failed ASSERT leaves only the helper. The test is marked as failed but still
    // runs on.
    ASSERT_NE(RegisterClass(wc), 0);
}

// The colour of the dialog as it shows, at a point of a window inside it.
QColor ShownColourAt(HWND dialog, HWND inside, POINT at)
{
    // The grabbed picture is read in the dialog's client coordinates, so the point goes from the
    // inner window to the screen and back into the dialog. For a child at (150, 8), the point (5,
    // 5) becomes (155, 13). A negative x is allowed as long as the result still lies in the
    // dialog: (-3, 5) becomes (147, 13), just left of the child.
    ClientToScreen(inside, &at);
    ScreenToClient(dialog, &at);
    return GrabDialog(dialog).pixelColor(at.x, at.y);
}

} // namespace

TEST(DialogWindows, ATimerOnADialogFiresUntilTheProcedureEndsIt)
{
    int ticks = 0;
    std::uintptr_t timer = 0;
    // The script presses nothing. It pumps messages so that the ticks reach the dialog procedure,
    // and comes back when that procedure has ended the dialog.
    ScopedDialogScript script([](HWND dialog) { PumpMessagesUntil([dialog] { return DialogEnded(dialog); }); });
    const int result = DialogBox(kFieldsDialog, nullptr, [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> BOOL {
        if (message == WM_INITDIALOG) {
            timer = SetTimer(dialog, 7, 5, nullptr);
            return TRUE;
        }
        // The increment stands last in the condition, so only WM_TIMER with id 7 is counted. Ticks
        // one and two fail the comparison; the third stops the timer and ends the dialog with 42.
        if (message == WM_TIMER && wParam == 7 && ++ticks == 3) {
            EXPECT_TRUE(KillTimer(dialog, 7));
            EndDialog(dialog, 42);
        }
        return message == WM_TIMER;
    });
    EXPECT_EQ(timer, 7u);
    EXPECT_EQ(result, 42);
    // Still 3 after the dialog has gone: no tick came in after KillTimer.
    EXPECT_EQ(ticks, 3);
}

TEST(DialogWindows, AChildWindowMadeInsideADialogIsPaintedThere)
{
    RegisterSwatch();
    HWND swatch = nullptr;
    QColor inside;
    QColor beside;
    ScopedDialogScript script([&](HWND dialog) {
        ASSERT_TRUE(IsWindow(swatch));
        EXPECT_EQ(GetParent(swatch), dialog);
        EXPECT_EQ(GetDlgItem(dialog, 500), swatch);
        EXPECT_EQ(SendDlgItemMessage(dialog, 500, WM_USER + 1, 0, 0), 1234);
        // Paints the pending area at once, so that the swatch has its colour before the dialog is
        // grabbed.
        UpdateWindow(swatch);
        inside = ShownColourAt(dialog, swatch, POINT{5, 5});
        beside = ShownColourAt(dialog, swatch, POINT{-3, 5});
        EndDialog(dialog, IDOK);
    });
    DialogBox(kFieldsDialog, nullptr, [&](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        // The child is made while the dialog is being set up, so it is there when the script runs.
        // For a child window the argument after the parent is its id, here 500, by which
        // GetDlgItem finds it.
        if (message == WM_INITDIALOG)
            swatch = CreateWindow("Swatch", "red", WS_CHILD | WS_VISIBLE, 150, 8, 20, 20, dialog, 500, nullptr,
                                  nullptr);
        return FALSE;
    });
    EXPECT_EQ(inside, QColor(220, 0, 0));
    EXPECT_NE(beside, QColor(220, 0, 0));
    EXPECT_FALSE(IsWindow(swatch)); // it went with its dialog
}

TEST(DialogWindows, AModelessDialogIsDrivenByIsDialogMessageInTheProgramsLoop)
{
    // Taken before the dialog exists, so that the last check shows its GDI objects were all
    // released.
    const int gdiBefore = LiveGdiObjectCount();
    std::string typed;
    int filtered = 0;
    int handled = 0;
    int step = 0;
    std::vector<int> focusSeen;
    const HWND dialog = CreateDialog(kModelessFields, nullptr,
                                     [&](HWND self, UINT message, WPARAM wParam, LPARAM) -> BOOL {
                                         switch (message) {
                                         case WM_INITDIALOG: SetTimer(self, 1, 5, nullptr); return TRUE;
                                         case WM_TIMER: // the user's keys, one a tick, while the program's loop runs
                                             // The focus is noted before this tick's key is sent,
                                             // so each entry shows the effect of the key before
                                             // it: 101 at the start, then 102 after Tab.
                                             focusSeen.push_back(GetDlgCtrlID(GetFocus()));
                                             if (step == 0)
                                                 TapKey(GetFocus(), VK_TAB);
                                             else if (step == 1)
                                                 TypeText(GetFocus(), "ab");
                                             else if (step == 2)
                                                 TapKey(GetFocus(), VK_RETURN);
                                             // The step moves on with each tick: Tab at 0, "ab" at
                                             // 1, Enter at 2. Later ticks would send no key.
                                             ++step;
                                             return TRUE;
                                         case WM_COMMAND:
                                             if (LOWORD(wParam) == IDOK) {
                                                 // The text must be read before DestroyWindow,
                                                 // because the field is destroyed along with its
                                                 // dialog.
                                                 typed = GetDlgItemText(self, 102);
                                                 DestroyWindow(self);
                                                 // Destroying a modeless dialog does not end the
                                                 // program's loop. WM_QUIT does, and its 5 is what
                                                 // RunMessageLoop returns.
                                                 PostQuitMessage(5);
                                             }
                                             return TRUE;
                                         default: return FALSE;
                                         }
                                     });
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(IsWindowVisible(dialog)); // the template says WS_VISIBLE
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 101);
    // The dialog and its four controls.
    EXPECT_EQ(LiveWindowCount(), 5);

    const int code = RunMessageLoop(nullptr, nullptr, [&](MSG& message) {
        ++filtered;
        // The answer goes back to the loop, which must not treat a key as ordinary input once the
        // dialog has used it to move the focus or press a button.
        const BOOL done = IsDialogMessage(dialog, &message);
        // BOOL may be any nonzero number, so the comparison makes each handled message count as
        // exactly one.
        handled += done != FALSE;
        return done;
    });
    EXPECT_EQ(code, 5);
    EXPECT_EQ(typed, "ab");
    // An ASSERT, because the indexing below would read past the end of a shorter vector.
    ASSERT_GE(focusSeen.size(), 3u);
    EXPECT_EQ(focusSeen[0], 101);
    EXPECT_EQ(focusSeen[1], 102); // Tab moved on
    EXPECT_EQ(handled, 2);        // Tab and Enter; the letters went to the field
    // Only a lower bound, since the number of timer messages depends on timing.
    EXPECT_GE(filtered, 4);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(LiveWindowCount(), 0);
    EXPECT_EQ(LiveGdiObjectCount(), gdiBefore);
}

TEST(DialogWindows, AModelessDialogWithoutIsDialogMessageLeavesTabToTheField)
{
    std::vector<int> focusSeen;
    const HWND dialog = CreateDialog(kModelessFields, nullptr, [&](HWND self, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message == WM_INITDIALOG) {
            SetTimer(self, 1, 5, nullptr);
            return TRUE;
        }
        if (message == WM_TIMER) {
            focusSeen.push_back(GetDlgCtrlID(GetFocus()));
            // The entry just added serves as the step count: the first tick sends Tab, and the
            // second, having noted where the focus then is, ends the loop.
            if (focusSeen.size() == 1)
                TapKey(GetFocus(), VK_TAB);
            else
                PostQuitMessage(0);
            return TRUE;
        }
        return FALSE;
    });
    ASSERT_NE(dialog, nullptr);
    // Run without a filter, so nothing turns Tab into a move of the focus. The key goes to the
    // edit control as a plain key and both entries are 101.
    RunMessageLoop();
    EXPECT_EQ(focusSeen, (std::vector<int>{101, 101}));
    // Ending the loop left the dialog open, so the test has to destroy it.
    EXPECT_TRUE(DestroyWindow(dialog));
    EXPECT_FALSE(IsWindow(dialog));
}

TEST(DialogWindows, ATemplateNamesAControlClassOfTheProgram)
{
    RegisterSwatch();
    // The middle item gives its class by name where the others use a ControlClass value. Its text
    // "green" reaches SwatchProc as the window name on WM_CREATE.
    static constexpr DialogItemTemplate kItems[] = {
        {ControlClass::Edit, 101, "", kChild | WS_TABSTOP, 5, 5, 60, 12},
        {"Swatch", 300, "green", kChild | WS_TABSTOP, 70, 5, 30, 20},
        {ControlClass::Button, IDOK, "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 40, 40, 14},
    };
    static const DialogTemplate kDialog = {962, "Own control", "MS Sans Serif", 8, WS_POPUP | WS_CAPTION, 0, 0, 120,
                                           60,  kItems,        nullptr};
    std::vector<int> focus;
    ScopedDialogScript script([&](HWND dialog) {
        const HWND swatch = GetDlgItem(dialog, 300);
        ASSERT_TRUE(IsWindow(swatch));
        WNDCLASS info;
        ASSERT_TRUE(GetClassInfo(nullptr, "Swatch", &info));
        EXPECT_EQ(GetWindowLongPtr(swatch, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(SwatchProc));
        EXPECT_EQ(GetWindowText(swatch), "green");
        EXPECT_EQ(SendDlgItemMessage(dialog, 300, WM_USER + 1, 0, 0), 1234);
        // The item's place in dialog units: 70 + 30 = 100 and 5 + 20 = 25. MapDialogRect turns it
        // into pixels by the dialog's font, so the test needs no fixed pixel size. The swatch has
        // no border style, so its client area is the whole window.
        RECT placed{70, 5, 100, 25};
        MapDialogRect(dialog, &placed);
        RECT client{};
        GetClientRect(swatch, &client);
        EXPECT_EQ(client.right, placed.right - placed.left);
        EXPECT_EQ(client.bottom, placed.bottom - placed.top);
        UpdateWindow(swatch);
        EXPECT_EQ(ShownColourAt(dialog, swatch, POINT{3, 3}), QColor(0, 200, 0));
        // It is a tab stop like the others.
        focus.push_back(GetDlgCtrlID(GetFocus()));
        // Two Tabs follow the template's order, from the edit 101 to the swatch 300 and on to the
        // OK button.
        PressDialogKey(dialog, DialogKey::Tab);
        focus.push_back(GetDlgCtrlID(GetFocus()));
        PressDialogKey(dialog, DialogKey::Tab);
        focus.push_back(GetDlgCtrlID(GetFocus()));
        EndDialog(dialog, IDOK);
    });
    // TRUE for WM_INITDIALOG leaves the first focus to the dialog, which gives it to the first tab
    // stop, 101.
    EXPECT_EQ(DialogBox(kDialog, nullptr,
                        [](HWND, UINT message, WPARAM, LPARAM) -> BOOL { return message == WM_INITDIALOG; }),
              IDOK);
    EXPECT_EQ(focus, (std::vector<int>{101, 300, IDOK}));

    // A class nobody registered: no dialog, and nothing of it left.
    static constexpr DialogItemTemplate kUnknown[] = {{"NoSuchClass", 1, "", kChild, 0, 0, 10, 10}};
    static const DialogTemplate kBroken = {963, "Broken", "MS Sans Serif", 8,      WS_POPUP | WS_CAPTION, 0, 0,
                                           50,  50,       kUnknown,        nullptr};
    // -1 tells a dialog that could not be made from one that ended with a result. The window count
    // shows that a half-built dialog is taken down too.
    EXPECT_EQ(DialogBox(kBroken, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; }), -1);
    EXPECT_EQ(LiveWindowCount(), 0);
}

TEST(DialogWindows, HandlesOfAGoneDialogAndItsControlsNameNoNewerWindow)
{
    HWND oldDialog = nullptr;
    HWND oldEdit = nullptr;
    {
        // The inner block ends the script before the next dialog is made. Otherwise the script
        // would act on the modeless dialog as well.
        ScopedDialogScript script([&](HWND dialog) {
            oldDialog = dialog;
            oldEdit = GetDlgItem(dialog, 101);
            EndDialog(dialog, IDOK);
        });
        DialogBox(kFieldsDialog, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; });
    }
    PumpMessages(); // the old objects are freed, so their slots can be taken again
    // The same template again, so the new windows are just like the old ones and only the handle
    // values can tell them apart.
    const HWND dialog = CreateDialog(kFieldsDialog, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; });
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog, oldDialog);
    EXPECT_NE(GetDlgItem(dialog, 101), oldEdit);
    EXPECT_FALSE(IsWindow(oldDialog));
    EXPECT_FALSE(IsWindow(oldEdit));
    // If the old handle named the new edit control, this would give "first" and the length below
    // would be 5. A dead handle gives an empty text and 0.
    EXPECT_EQ(GetWindowText(oldEdit), "");
    EXPECT_EQ(SendMessage(oldEdit, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_EQ(GetDlgItemText(dialog, 101), "first");
    DestroyWindow(dialog);
}

TEST(DialogWindows, AScriptActsOnAModelessDialogAndDestroysItIfLeftOpen)
{
    std::vector<HWND> scripted;
    int commands = 0;
    ScopedDialogScript script([&](HWND dialog) {
        scripted.push_back(dialog);
        EXPECT_TRUE(TypeDlgItemText(dialog, 102, "typed"));
        // The click sends WM_COMMAND to the dialog procedure, which counts it but leaves the
        // dialog open.
        EXPECT_TRUE(ClickDlgItem(dialog, IDCANCEL));
    });
    const HWND dialog = CreateDialog(kModelessFields, nullptr, [&](HWND, UINT message, WPARAM wParam, LPARAM) -> BOOL {
        commands += message == WM_COMMAND && LOWORD(wParam) == IDCANCEL;
        return FALSE; // Cancel does not end it: the script's end does
    });
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(scripted.empty()); // the script runs once the program's loop runs
    // The procedure never destroys the dialog, so this wait can succeed only through the script's
    // own clean-up.
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }));
    EXPECT_EQ(scripted, std::vector<HWND>{dialog});
    EXPECT_EQ(commands, 1);
    EXPECT_EQ(LiveWindowCount(), 0);
}

TEST(DialogWindows, AroundTheirTextLabelsAndCheckBoxesShowTheDialogsFace)
{
    // One letter in a control 100 units wide leaves the right-hand part free of text, and that is
    // where the colour is read.
    static constexpr DialogItemTemplate kItems[] = {
        {ControlClass::Static, 201, "x", kChild | SS_LEFT, 5, 5, 100, 10},
        {ControlClass::Button, 202, "y", kChild | BS_AUTOCHECKBOX, 5, 20, 100, 10},
    };
    static const DialogTemplate kDialog = {964, "Face", "MS Sans Serif", 8,      WS_POPUP | WS_CAPTION, 0, 0,
                                           120, 40,     kItems,          nullptr};
    std::vector<QColor> shown;
    ScopedDialogScript script([&](HWND dialog) {
        for (int id : {201, 202}) {
            const HWND control = GetDlgItem(dialog, id);
            RECT client{};
            GetClientRect(control, &client);
            // Three pixels in from the right edge at half height, well away from the letter and
            // the check mark at the left.
            shown.push_back(ShownColourAt(dialog, control, POINT{client.right - 3, client.bottom / 2}));
        }
        // The dialog's own background, since the controls start at 5 dialog units from its edges.
        shown.push_back(GrabDialog(dialog).pixelColor(1, 1));
        EndDialog(dialog, IDOK);
    });
    DialogBox(kDialog, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; });
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // COLORREF keeps red in its lowest byte, so it is taken apart instead of being passed to
    // QColor as one number.
    const QColor faceColour(GetRValue(face), GetGValue(face), GetBValue(face));
    EXPECT_EQ(shown, std::vector<QColor>(3, faceColour));
}

namespace {

// A window procedure is a plain function and cannot capture, so the replaced procedure and the
// message list are kept at file level.
WNDPROC editProc = nullptr;
std::vector<UINT> editMessages;

// A subclass of an edit control: it sees what is sent to the control, then passes it on.
LRESULT WatchingEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    editMessages.push_back(message);
    // The saved procedure does the real work. Without this call the control would not store the
    // text set below.
    return CallWindowProc(editProc, hwnd, message, wParam, lParam);
}

} // namespace

TEST(DialogWindows, DialogsAndControlsAreWindowsOfRegisteredClassesAndCanBeSubclassed)
{
    // The list outlives a single run of the test, so it is emptied first.
    editMessages.clear();
    ScopedDialogScript script([](HWND dialog) {
        WNDCLASS dialogClass;
        ASSERT_TRUE(GetClassInfo(nullptr, kDialogClassName, &dialogClass));
        EXPECT_EQ(dialogClass.lpfnWndProc, &DefDlgProc);
        EXPECT_EQ(GetWindowLongPtr(dialog, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&DefDlgProc));
        const HWND edit = GetDlgItem(dialog, 101);
        WNDCLASS editClass;
        ASSERT_TRUE(GetClassInfo(nullptr, "EDIT", &editClass));
        // The control starts out with the procedure of its registered class, which is what makes
        // the comparison after subclassing meaningful.
        EXPECT_EQ(GetWindowLongPtr(edit, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(editClass.lpfnWndProc));
        EXPECT_EQ(GetWindowLongPtr(edit, GWL_ID), 101);
        EXPECT_NE(GetWindowLongPtr(edit, GWL_STYLE) & WS_CHILD, 0);

        // SetWindowLongPtr returns the procedure it replaces, which WatchingEditProc needs for
        // passing messages on. Only this one control changes; the class keeps its procedure.
        editProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchingEditProc)));
        EXPECT_EQ(editProc, editClass.lpfnWndProc);
        SetDlgItemText(dialog, 101, "through the subclass");
        EXPECT_EQ(GetDlgItemText(dialog, 101), "through the subclass"); // the class procedure still ran
        EndDialog(dialog, IDOK);
    });
    DialogBox(kFieldsDialog, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; });
    // Only the presence of WM_SETTEXT is checked, as other messages reach the control around it.
    EXPECT_NE(std::find(editMessages.begin(), editMessages.end(), WM_SETTEXT), editMessages.end());
}
