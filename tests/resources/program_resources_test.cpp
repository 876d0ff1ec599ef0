/*
 * Holds the program's menu, accelerator table and two of its dialogs to fixed expected contents.
 * The menu and accelerator tests read the templates directly, while ProgramResources registers the
 * resources and then loads them by id through the Win32-style calls. Menu and dialog items are
 * mostly gathered into maps by id first, so those checks do not depend on the order of items in a
 * template. The case tables write command ids as plain numbers, so renumbering a command in a
 * template fails here.
 */
#include "resources/program_resources.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

#include "platform/shell/commdlg.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "resources/commands.h"
#include "resources/dialogs.h"

namespace {

// Every command item of a menu template, by id.
void CollectItems(const std::vector<MenuItemTemplate>& items, std::map<UINT, MenuItemTemplate>& out)
{
    // Submenus are entered but not stored themselves, and separators are left out. If an id occurs
    // twice, emplace keeps the first item.
    for (const MenuItemTemplate& item : items) {
        if (item.flags & MF_POPUP)
            CollectItems(item.items, out);
        else if (!(item.flags & MF_SEPARATOR))
            out.emplace(item.id, item);
    }
}

TEST(MainMenu, HoldsEveryCommandWithItsTextAndState)
{
    struct Case {
        UINT id;
        const char* text;
        UINT flags;
    };
    const Case kCases[] = {
        {168, "&Choose Path...\tCtrl+P", 0},
        {169, "&Export...\tCtrl+X", 0},
        {181, "&New\tCtrl+N", 0},
        {182, "&Open\tCtrl+O", 0},
        {183, "&Close", MF_GRAYED},
        {184, "&Save\tCtrl+S", MF_GRAYED},
        {185, "Save &As", MF_GRAYED},
        {186, "&Play\tCtrl+L", MF_GRAYED},
        {152, "&Quit\tCtrl+Q", 0},
        {151, "&Copy To Clipboard\tCtrl+C, Ctrl+Ins", 0},
        {150, "&Show Original\tLeft DblClick", 0},
        {187, "De&lete\tDel", 0},
        {188, "&Refresh (RecreateThumbnail)\tF5", 0},
        {180, "Re&fresh All\tF6", 0},
        {138, "Run &Associated\tRight DblClick", 0},
        {136, "N&one\tCtrl+0", MF_CHECKED},
        {125, "&Name\tCtrl+1", 0},
        {124, "&Date\tCtrl+2", 0},
        {141, "&Always On Top\tCtrl+T", 0},
        {143, "&Show Filename\tCtrl+F", 0},
        {145, "&Path Dialog After Start\tCtrl+D", 0},
        {146, "S&how Streched\tCtrl+R", 0},
        {147, "&Thumbnail Size...\tCtrl+I", 0},
        {149, "About...", 0},
        {190, "Stop ...", MF_GRAYED},
    };
    std::map<UINT, MenuItemTemplate> items;
    CollectItems(MainMenuTemplate(), items);
    for (const Case& c : kCases) {
        // Must stop the test when the id is missing, because items[c.id] below would otherwise
        // insert an empty item.
        ASSERT_EQ(items.count(c.id), 1u) << c.id;
        EXPECT_EQ(items[c.id].text, c.text) << c.id;
        // The mask limits the comparison to the grayed and checked states; other flags of an item
        // do not matter here.
        EXPECT_EQ(items[c.id].flags & (MF_GRAYED | MF_CHECKED), c.flags) << c.id;
    }
    EXPECT_EQ(items.count(148), 1u); // the help item
    // The slide show commands sit in the submenu "&Diashow" of the first menu.
    const MenuTemplate menu = MainMenuTemplate();
    ASSERT_FALSE(menu.empty());
    bool diashow = false;
    // The order of the conditions matters: front() is reached only for an item already known to be
    // a submenu. Its first item has to be 181, "&New".
    for (const MenuItemTemplate& item : menu.front().items)
        diashow = diashow || (item.text == "&Diashow" && (item.flags & MF_POPUP) && item.items.front().id == 181);
    EXPECT_TRUE(diashow);
}

TEST(MainAccelerators, MapEveryKeyToItsCommand)
{
    struct Case {
        BYTE modifiers;
        WORD key;
        WORD command;
    };
    const Case kCases[] = {
        {FCONTROL, 'P', 168}, {FCONTROL, 'X', 169},  {FCONTROL, 'N', 181},
        {FCONTROL, 'O', 182}, {FCONTROL, 'S', 184},  {FCONTROL, 'L', 186},
        {FCONTROL, 'Q', 152}, {FCONTROL, 'C', 151},  {FCONTROL, VK_INSERT, 151},
        {0, VK_DELETE, 187},  {0, VK_F5, 188},       {0, VK_F6, 180},
        {FCONTROL, '0', 136}, {FCONTROL, '1', 125},  {FCONTROL, '2', 124},
        {FCONTROL, 'T', 141}, {FCONTROL, 'F', 143},  {FCONTROL, 'D', 145},
        {FCONTROL, 'R', 146}, {FCONTROL, 'I', 147},  {0, VK_F1, 148},
        {FCONTROL, 'A', 149}, {FSHIFT, VK_TAB, 189}, {0, VK_F11, 192},
    };
    const AcceleratorTemplate table = MainAcceleratorTemplate();
    // The cases all differ in key or modifiers, so equal sizes together with the loop below mean
    // that the table holds no further entry.
    EXPECT_EQ(table.size(), std::size(kCases));
    for (const Case& c : kCases) {
        bool found = false;
        // The flags must match exactly: Ctrl+P needs FVIRTKEY | FCONTROL, and F5 needs FVIRTKEY
        // alone, so a stray modifier counts as not found.
        for (const ACCEL& entry : table)
            found = found || (entry.key == c.key && entry.fVirt == (FVIRTKEY | c.modifiers) && entry.cmd == c.command);
        EXPECT_TRUE(found) << "command " << c.command;
    }
}

TEST(ProgramResources, AreLoadedByTheirIds)
{
    RegisterProgramResources();
    RegisterProgramResources(); // a second call changes nothing
    const HMENU menu = LoadMenu(ProgramInstance(), kMainMenuId);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuString(menu, kCmdQuit, MF_BYCOMMAND), "&Quit\tCtrl+Q");
    EXPECT_TRUE(GetMenuState(menu, kCmdSortNone, MF_BYCOMMAND) & MF_CHECKED);
    DestroyMenu(menu);
    const HACCEL table = LoadAccelerators(ProgramInstance(), kMainAcceleratorsId);
    EXPECT_NE(table, nullptr);
    DestroyAcceleratorTable(table);
    // In Win32 a cursor from LoadCursor is shared, so unlike the menu and the table it is not
    // destroyed.
    EXPECT_NE(LoadCursor(ProgramInstance(), kMultiDragCursorId), nullptr);
}

TEST(ShellDialogs, ChoosePathShowsOnlyTypeDirectoriesDrivesAndProgress)
{
    const DialogTemplate* dialog = DialogResource(kPathDialogId);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->caption, "Choose Path");
    EXPECT_EQ(dialog->fontFace, "Helv");
    std::map<int, DWORD> styles;
    for (const DialogItemTemplate& item : dialog->items)
        styles[item.id] = item.style;
    for (int shown : {kFileTypeBox, kCurrentDirectoryText, kDirectoryList, kDriveList, kDriveLabel, kPathProgressBar,
                      kPathPauseButton, IDCANCEL, kReadOnlyBox}) {
        ASSERT_EQ(styles.count(shown), 1u) << shown;
        EXPECT_TRUE(styles[shown] & WS_VISIBLE) << shown;
    }
    for (int hidden : {kPathExportButton, IDOK, kPathSecondOk, kPathTypeEdit, kFileList, kFileNameEdit, kFileTypeLabel,
                       kFileNameLabel}) {
        // The hidden controls still have to exist. Without this check a missing one would read as
        // style 0 through styles[hidden] and pass as hidden.
        ASSERT_EQ(styles.count(hidden), 1u) << hidden;
        EXPECT_FALSE(styles[hidden] & WS_VISIBLE) << hidden;
    }
    // The combo box kinds are numbers, not separate bits: CBS_DROPDOWN is 2 and CBS_DROPDOWNLIST
    // is 3. Testing the one bit would accept both, hence the mask and the comparison.
    EXPECT_EQ(styles[kFileTypeBox] & CBS_TYPEMASK, CBS_DROPDOWN); // a type can be typed
    EXPECT_TRUE(styles[kCurrentDirectoryText] & WS_DISABLED);
}

TEST(ShellDialogs, SizeDialogHasBothFieldsAndTheRefreshBox)
{
    const DialogTemplate* dialog = DialogResource(kSizeDialogId);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->caption, "Size");
    EXPECT_EQ(dialog->fontFace, "MS Sans Serif");
    // The views do not copy the texts, so they hold only as long as the template that dialog
    // points to.
    std::map<int, std::string_view> texts;
    for (const DialogItemTemplate& item : dialog->items)
        texts[item.id] = item.text;
    EXPECT_EQ(texts.count(kSizeWidthField), 1u);
    EXPECT_EQ(texts.count(kSizeHeightField), 1u);
    // No count is needed for these: a missing item would give an empty view and fail the
    // comparison.
    EXPECT_EQ(texts[kSizeRefreshBox], "Refresh Thumbnails");
    EXPECT_EQ(texts[IDOK], "OK");
    EXPECT_EQ(texts[IDCANCEL], "Cancel");
}

} // namespace
