/*
 * Checks that menus and accelerator tables behave the same through their handles, in the Qt menu
 * bar that shows them and in the WM_COMMAND messages they produce. The fixture registers a menu
 * and a window class that names it, then creates a window, so a test starts with an attached menu
 * and an empty message log. Tests change the menu by handle, trigger a QAction or press a key, and
 * compare the results on the other sides. A triggered action posts its command, so messages must
 * be pumped before the log is read, while PressKey has delivered its command on return. The
 * remaining tests cover who destroys a menu and how dead or foreign handles are refused.
 */
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/user/accelerator.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/timer.h"
#include "window_key_events.h"
#include "tests/support/window_test_support.h"

namespace {

constexpr int kTestMenuId = 900;

// The tests rely on this shape: four entries in the bar, three items under File with the separator
// at position 1, two under Diashow, and Sort nested inside Options. The shortcut after the tab is
// merely part of the text; the tests that need accelerators build their own tables.
MenuTemplate TestMenu()
{
    return {
        MenuPopup("&File",
                  {MenuCommand("&Choose Path...\tCtrl+P", 168), MenuSeparator(), MenuCommand("&Quit\tCtrl+Q", 152)}),
        MenuPopup("&Diashow", {MenuCommand("&Save\tCtrl+S", 184, MF_GRAYED), MenuCommand("&Close", 183, MF_GRAYED)}),
        MenuPopup("&Options", {MenuCommand("&Always On Top\tCtrl+T", 141, MF_CHECKED),
                               MenuPopup("&Sort", {MenuCommand("N&one\tCtrl+0", 136, MF_CHECKED),
                                                   MenuCommand("&Name\tCtrl+1", 125)})}),
        MenuCommand("Stop ...", 190, MF_GRAYED),
    };
}

// Matches the whole text, including the ampersand and the part after the tab. The search is
// recursive, so items in nested popups are found too, and nullptr means there is no such item. The
// window must already have a menu bar.
QAction* ActionWithText(HWND hwnd, const QString& text)
{
    for (QAction* action : WindowWidget(hwnd)->findChild<QMenuBar*>()->findChildren<QAction*>())
        if (action->text() == text)
            return action;
    return nullptr;
}

class MenuTest : public WindowTest {
protected:
    // The order matters: the menu is registered before the class that names it, and the class
    // before the window, whose creation attaches the menu. The log is cleared last to drop the
    // messages of that creation.
    void SetUp() override
    {
        WindowTest::SetUp();
        RegisterMenuResource(kTestMenuId, TestMenu());
        WNDCLASS withMenu;
        withMenu.lpfnWndProc = TestWindowProc;
        withMenu.lpszMenuName = MAKEINTRESOURCE(kTestMenuId);
        withMenu.lpszClassName = "TestMenuWindow";
        ASSERT_NE(RegisterClass(withMenu), 0);
        hwnd = Create("TestMenuWindow", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
        ASSERT_NE(hwnd, nullptr);
        menu = GetMenu(hwnd);
        ASSERT_NE(menu, nullptr);
        messageLog.clear();
    }

    // Returns the full wParam of each logged command in order of arrival, not just its low word,
    // so a comparison with bare ids also requires the high word to be zero.
    std::vector<WPARAM> Commands() const
    {
        std::vector<WPARAM> ids;
        for (const LoggedMessage& m : Received(hwnd, WM_COMMAND))
            ids.push_back(m.wParam);
        return ids;
    }

    HWND hwnd = nullptr;
    // Belongs to the window and is destroyed along with it, so the tests do not destroy it
    // themselves.
    HMENU menu = nullptr;
};

} // namespace

TEST_F(MenuTest, TheClassMenuBecomesTheMenuBarWithItsStates)
{
    EXPECT_EQ(GetMenuItemCount(menu), 4);
    HMENU file = GetSubMenu(menu, 0);
    EXPECT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetMenuItemID(file, 0), 168u);
    EXPECT_EQ(GetMenuItemID(file, 1), 0u);          // the separator
    EXPECT_EQ(GetMenuItemID(menu, 0), 0xFFFFFFFFu); // a popup
    EXPECT_EQ(GetMenuString(menu, 152, MF_BYCOMMAND), "&Quit\tCtrl+Q");
    EXPECT_NE(GetMenuState(menu, 184, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(GetMenuState(menu, 136, MF_BYCOMMAND) & MF_CHECKED, 0u); // in a nested popup
    EXPECT_EQ(GetMenuState(menu, 125, MF_BYCOMMAND) & MF_CHECKED, 0u);
    // All bits set is the answer for an unknown id. It must be compared whole, because testing it
    // for a single flag would find that flag set.
    EXPECT_EQ(GetMenuState(menu, 999, MF_BYCOMMAND), 0xFFFFFFFFu);
    // For a popup the item count sits above the low eight bits of the state: Diashow has two
    // items, so shifting by 8 gives 2.
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION) >> 8, 2u); // a popup: its item count

    // Shown as a Qt menu bar above the client area.
    ASSERT_NE(WindowWidget(hwnd)->findChild<QMenuBar*>(), nullptr);
    RECT client;
    GetClientRect(hwnd, &client);
    // The window is 200 high and the menu bar takes its height out of that, so the client area
    // must be smaller, though still more than half.
    EXPECT_LT(client.bottom, 200);
    EXPECT_GT(client.bottom, 100);
    QAction* onTop = ActionWithText(hwnd, "&Always On Top\tCtrl+T");
    ASSERT_NE(onTop, nullptr);
    EXPECT_TRUE(onTop->isChecked());
    QAction* save = ActionWithText(hwnd, "&Save\tCtrl+S");
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());
}

TEST_F(MenuTest, ChoosingAnItemPostsItsCommand)
{
    QAction* quit = ActionWithText(hwnd, "&Quit\tCtrl+Q");
    ASSERT_NE(quit, nullptr);
    quit->trigger();
    // The command is posted and not sent, so it appears in the log only after the queue has been
    // pumped.
    ASSERT_TRUE(PumpMessagesUntil([&] { return !Commands().empty(); }));
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{152}));
}

TEST_F(MenuTest, CheckEnableAndModifyChangeTheItems)
{
    // The return value is the state before the call, hence MF_CHECKED from the call that removes
    // the check. EnableMenuItem below likewise reports the earlier MF_GRAYED.
    EXPECT_EQ(CheckMenuItem(menu, 141, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(GetMenuState(menu, 141, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_FALSE(ActionWithText(hwnd, "&Always On Top\tCtrl+T")->isChecked());
    EXPECT_EQ(EnableMenuItem(menu, 190, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(CheckMenuItem(menu, 999, MF_BYCOMMAND | MF_CHECKED), 0xFFFFFFFFu);

    // Replaces id, text and state together: 190 becomes 191, and since the flags do not include
    // MF_GRAYED the item is enabled. The old id and the old text must no longer be found.
    ASSERT_TRUE(ModifyMenu(menu, 190, MF_BYCOMMAND | MF_STRING, 191, "Continue..."));
    DrawMenuBar(hwnd);
    EXPECT_EQ(GetMenuString(menu, 191, MF_BYCOMMAND), "Continue...");
    EXPECT_EQ(GetMenuState(menu, 190, MF_BYCOMMAND), 0xFFFFFFFFu);
    EXPECT_EQ(ActionWithText(hwnd, "Stop ..."), nullptr);
    QAction* renamed = ActionWithText(hwnd, "Continue...");
    ASSERT_NE(renamed, nullptr);
    EXPECT_TRUE(renamed->isEnabled());
    renamed->trigger();
    ASSERT_TRUE(PumpMessagesUntil([&] { return !Commands().empty(); }));
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{191}));
}

TEST_F(MenuTest, AcceleratorsTurnKeysIntoCommandsBeforeTheWindowSeesThem)
{
    // 184 is a grayed item of the test menu, while 189 and 188 are not in the menu at all. An
    // accelerator needs no menu item to send its command, but a grayed one blocks it.
    const ACCEL table[] = {{FVIRTKEY | FCONTROL, 'P', 168},
                           {FVIRTKEY | FCONTROL, 'S', 184},
                           {FVIRTKEY | FSHIFT, VK_TAB, 189},
                           {FVIRTKEY, VK_F5, 188}};
    HACCEL accelerators = CreateAcceleratorTable(table);
    HWND child = Create("TestWindow", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, hwnd);
    messageLog.clear();
    {
        // Keys are translated only while this object lives; after the block the same Ctrl+P
        // arrives as an ordinary WM_KEYDOWN.
        AcceleratorTranslator translator(hwnd, accelerators);
        PressKey(hwnd, Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(Commands(), (std::vector<WPARAM>{168}));
        ASSERT_EQ(Received(hwnd, WM_COMMAND).size(), 1u);
        // The mark of an accelerator is in the high word of lParam here, which leaves wParam as
        // the bare id that Commands() compares.
        EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(Received(hwnd, WM_COMMAND)[0].lParam)), 1); // from an accelerator
        EXPECT_TRUE(Received(hwnd, WM_KEYDOWN).empty());

        messageLog.clear();
        PressKey(hwnd, Qt::Key_P); // without Ctrl it is an ordinary key
        EXPECT_TRUE(Commands().empty());
        EXPECT_EQ(Received(hwnd, WM_KEYDOWN).size(), 1u);

        messageLog.clear();
        // The key is used up although no command is sent: the window gets no WM_KEYDOWN either.
        PressKey(hwnd, Qt::Key_S, Qt::ControlModifier); // its menu item is greyed
        EXPECT_TRUE(Commands().empty());
        EXPECT_TRUE(Received(hwnd, WM_KEYDOWN).empty());

        messageLog.clear();
        // Qt reports Shift+Tab as a key of its own, Key_Backtab, which has to match the table's
        // VK_TAB with FSHIFT.
        PressKey(hwnd, Qt::Key_Backtab, Qt::ShiftModifier);
        PressKey(child, Qt::Key_F5); // keys of the window's children count too
        EXPECT_EQ(Commands(), (std::vector<WPARAM>{189, 188}));
        EXPECT_TRUE(Received(child, WM_KEYDOWN).empty());
    }
    messageLog.clear();
    PressKey(hwnd, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(Received(hwnd, WM_KEYDOWN).size(), 1u);

    PressKey(hwnd, Qt::Key_Q); // Ctrl is up again
    MSG key{hwnd, WM_KEYDOWN, VK_F5, 0, 0, {}};
    // The MSG holds no modifiers, so they come from the current key state; a Ctrl still held would
    // keep the plain F5 entry from matching. The result is 1 for a translated key press and 0 for
    // a key release or a destroyed table.
    EXPECT_EQ(TranslateAccelerator(hwnd, accelerators, key), 1);
    MSG up{hwnd, WM_KEYUP, VK_F5, 0, 0, {}};
    EXPECT_EQ(TranslateAccelerator(hwnd, accelerators, up), 0);
    EXPECT_TRUE(DestroyAcceleratorTable(accelerators));
    EXPECT_EQ(TranslateAccelerator(hwnd, accelerators, key), 0);
}

TEST_F(MenuTest, AStaleOrForeignAcceleratorTableIsRefused)
{
    const ACCEL table[] = {{FVIRTKEY, VK_F5, 188}};
    const MSG key{hwnd, WM_KEYDOWN, VK_F5, 0, 0, {}};
    HACCEL destroyed = CreateAcceleratorTable(table);
    ASSERT_TRUE(DestroyAcceleratorTable(destroyed));
    // The new table takes the freed slot; the old handle must not name it.
    HACCEL current = CreateAcceleratorTable(table);
    ASSERT_NE(current, nullptr);
    EXPECT_NE(current, destroyed);
    EXPECT_EQ(TranslateAccelerator(hwnd, destroyed, key), 0);
    EXPECT_FALSE(DestroyAcceleratorTable(destroyed));
    // One value is an arbitrary number and the other a live handle of another kind, a window.
    // Neither may be taken for a table.
    for (const HACCEL foreign :
         {reinterpret_cast<HACCEL>(std::uintptr_t{0x12345678}), reinterpret_cast<HACCEL>(hwnd)}) {
        EXPECT_EQ(TranslateAccelerator(hwnd, foreign, key), 0);
        EXPECT_FALSE(DestroyAcceleratorTable(foreign));
    }
    messageLog.clear();
    // The refused calls must not have harmed the live table in the same slot.
    EXPECT_EQ(TranslateAccelerator(hwnd, current, key), 1);
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{188}));
    EXPECT_TRUE(DestroyAcceleratorTable(current));
}

TEST_F(MenuTest, TheMenuGoesWithItsWindow)
{
    DestroyWindow(hwnd);
    EXPECT_FALSE(IsMenu(menu));
    // A menu attached to no window has to be destroyed by its creator. That takes its popups
    // along, and a second DestroyMenu on it fails.
    HMENU loose = LoadMenuIndirect(TestMenu());
    EXPECT_TRUE(IsMenu(loose));
    HMENU sub = GetSubMenu(loose, 2);
    EXPECT_TRUE(IsMenu(sub));
    EXPECT_TRUE(DestroyMenu(loose));
    EXPECT_FALSE(IsMenu(sub));
    EXPECT_FALSE(DestroyMenu(loose));
}

TEST_F(MenuTest, AStaleOrForeignMenuIsRefused)
{
    HMENU destroyed = LoadMenuIndirect(TestMenu());
    HMENU destroyedSub = GetSubMenu(destroyed, 2);
    ASSERT_TRUE(DestroyMenu(destroyed));
    // The new menu and its popups take the freed slots; the old handles must not name them.
    HMENU current = LoadMenuIndirect(TestMenu());
    ASSERT_EQ(GetMenuItemCount(current), 4);
    EXPECT_NE(current, destroyed);
    EXPECT_NE(GetSubMenu(current, 2), destroyedSub);
    // Each of these goes through the whole set of calls: a destroyed menu, a popup that was
    // destroyed with its parent, an arbitrary number and a window handle.
    for (const HMENU refused : {destroyed, destroyedSub, reinterpret_cast<HMENU>(std::uintptr_t{0x12345678}),
                                reinterpret_cast<HMENU>(hwnd)}) {
        EXPECT_FALSE(IsMenu(refused));
        EXPECT_EQ(GetMenuItemCount(refused), -1);
        EXPECT_EQ(GetMenuState(refused, 141, MF_BYCOMMAND), 0xFFFFFFFF);
        EXPECT_EQ(CheckMenuItem(refused, 141, MF_UNCHECKED), 0xFFFFFFFF);
        EXPECT_FALSE(AppendMenu(refused, MF_STRING, 7, "Seven"));
        // Here the target is valid and only the popup to be added is not. The count of 4 checked
        // after the loop shows that nothing was appended.
        EXPECT_FALSE(AppendMenu(current, MF_POPUP, reinterpret_cast<std::uintptr_t>(refused), "Stale"));
        EXPECT_FALSE(SetMenu(hwnd, refused));
        EXPECT_FALSE(DestroyMenu(refused));
    }
    EXPECT_EQ(GetMenu(hwnd), menu); // the window keeps its own menu
    EXPECT_EQ(GetMenuItemCount(current), 4);
    EXPECT_EQ(GetMenuState(current, 141, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_TRUE(DestroyMenu(current));
}

TEST_F(MenuTest, TheMessageLoopTranslatesAcceleratorsUntilTheWindowQuits)
{
    const ACCEL table[] = {{FVIRTKEY | FCONTROL, 'Q', 152}};
    HACCEL accelerators = CreateAcceleratorTable(table);
    // A tick presses Ctrl+Q; the command destroys the window, whose destruction quits.
    testHandler = [](HWND h, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        switch (message) {
        case WM_TIMER:
            // Stopped before the key is pressed, so that the timer cannot fire again and press it
            // a second time.
            KillTimer(h, wParam);
            PressKey(h, Qt::Key_Q, Qt::ControlModifier);
            return 0;
        case WM_COMMAND:
            if (wParam == 152)
                DestroyWindow(h);
            return 0;
        // The 3 is what RunMessageLoop must return, which tells this way out from the guard's -1.
        case WM_DESTROY: PostQuitMessage(3); return 0;
        default: return std::nullopt;
        }
    };
    SetTimer(hwnd, 1, 0);
    // A stray loop must not outlive the test: a second timer ends it in any case.
    HWND guard = Create("TestWindow", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10);
    // This timer has a callback, so it does not depend on the WM_TIMER case above. After five
    // seconds it ends the loop with -1, and the expectation of 3 fails instead of the test
    // hanging.
    SetTimer(guard, 9, 5000, [](HWND, UINT, std::uintptr_t, DWORD) { PostQuitMessage(-1); });
    EXPECT_EQ(RunMessageLoop(hwnd, accelerators), 3);
    EXPECT_FALSE(IsWindow(hwnd));
    // The log outlives the window, so its messages can still be looked up by the old handle.
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{152}));
    DestroyAcceleratorTable(accelerators);
    // The window went with the key, so Qt still takes Ctrl as held: the next key, on a window
    // that lives, carries no modifier, as after a real Ctrl+Q, and the next test finds none held.
    ShowWindow(guard, SW_SHOW);
    PressKey(guard, Qt::Key_F1);
    // GetKeyState sets the high bit of its signed result while a key is down, so a value of 0 or
    // more means Ctrl is up.
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
}

TEST_F(MenuTest, AFailedModifyMenuKeepsTheMenuBar)
{
    const auto before = WindowWidget(hwnd)->findChild<QMenuBar*>()->actions().size();
    ASSERT_EQ(before, 4);
    // This menu is alive and valid but already serves as another window's bar, which is the only
    // reason to refuse it.
    HMENU attached = CreateMenu();
    ASSERT_TRUE(SetMenu(Create("TestWindow", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10), attached));
    // Neither a made-up handle nor a menu bar of another window can become a popup.
    for (const std::uintptr_t refused : {std::uintptr_t{0x12345678}, reinterpret_cast<std::uintptr_t>(attached)}) {
        // With MF_POPUP the fourth argument carries the popup's handle instead of an id, hence the
        // cast. Position 0 is the File popup.
        EXPECT_FALSE(ModifyMenu(menu, 0, MF_BYPOSITION | MF_POPUP, refused, "&File"));
        EXPECT_EQ(WindowWidget(hwnd)->findChild<QMenuBar*>()->actions().size(), before);
    }
    // The refused replacement must not have destroyed the old popup: File still has its three
    // entries.
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(menu, 0)), 3);
}
