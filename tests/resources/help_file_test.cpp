// The help that F1 opens ships in the data directory and names every command of the main
// menu with its keys, and every key of the accelerator table.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "platform/user/input.h"
#include "resources/commands.h"
#include "resources/program_resources.h"

namespace {

// A file that cannot be opened gives an empty string, so a missing help file shows up as failed
// searches in the tests. Binary mode keeps the bytes as they are for the comparison of two files.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ShippedHelp() { return ReadFile(std::string(VELLUMI_BINARY_DIR) + "/share/doc/vellumi/vellumi.html"); }

// A command item as the menu shows it: the name without its mnemonic mark, and the keys
// after the tab.
struct MenuEntry {
    std::string name;
    std::string keys;
};

// Walks the menu tree depth first and appends to entries; a submenu gives its items but not its
// own caption.
void CollectEntries(const std::vector<MenuItemTemplate>& items, std::vector<MenuEntry>& entries)
{
    for (const MenuItemTemplate& item : items) {
        if (item.flags & MF_POPUP) {
            CollectEntries(item.items, entries);
            continue;
        }
        if (item.flags & MF_SEPARATOR)
            continue;
        std::string text;
        for (char c : item.text)
            if (c != '&')
                text += c;
        // With "&Open", a tab and "Ctrl+O", the name becomes "Open" and the keys "Ctrl+O". Without
        // a tab, find gives npos, so substr takes the whole text as the name and the keys stay
        // empty.
        const std::size_t tab = text.find('\t');
        entries.push_back({text.substr(0, tab), tab == std::string::npos ? "" : text.substr(tab + 1)});
    }
}

// The name of an accelerator's key as the help writes it: "Ctrl+P", "Shift+Tab", "F5", "Del".
std::string KeyName(const ACCEL& accel)
{
    std::string name;
    if (accel.fVirt & FCONTROL)
        name += "Ctrl+";
    if (accel.fVirt & FALT)
        name += "Alt+";
    if (accel.fVirt & FSHIFT)
        name += "Shift+";
    // The virtual-key codes of letters and digits equal their ASCII characters, so the code can be
    // written as a character.
    if ((accel.key >= 'A' && accel.key <= 'Z') || (accel.key >= '0' && accel.key <= '9'))
        return name + static_cast<char>(accel.key);
    // Covers F1 to F24: a key of VK_F1 + 4 gives "F5".
    if (accel.key >= VK_F1 && accel.key < VK_F1 + 24)
        return name + "F" + std::to_string(accel.key - VK_F1 + 1);
    switch (accel.key) {
    case VK_DELETE: return name + "Del";
    case VK_INSERT: return name + "Ins";
    case VK_TAB: return name + "Tab";
    // A key without a name here gets its code, which the failure message of the accelerator test
    // then shows.
    default: return name + "key " + std::to_string(accel.key);
    }
}

} // namespace

TEST(HelpFile, ShipsInTheDocumentationDirectoryBesideTheData)
{
    const std::string path = std::string(VELLUMI_BINARY_DIR) + "/share/doc/vellumi/vellumi.html";
    ASSERT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_FALSE(std::filesystem::exists(std::string(VELLUMI_BINARY_DIR) + "/share/vellumi/vellumi.html"));
    // The copy must match its source byte for byte; the check above has already ruled out a
    // missing copy, which would read as empty.
    EXPECT_EQ(ReadFile(path), ReadFile(std::string(VELLUMI_SOURCE_DIR) + "/resources/vellumi.html"));
    EXPECT_NE(ReadFile(path).find("<title>Vellumi Help</title>"), std::string::npos);
}

TEST(HelpFile, NamesEveryMenuCommandWithTheKeysTheMenuShows)
{
    std::vector<MenuEntry> entries;
    CollectEntries(MainMenuTemplate(), entries);
    entries.push_back({kContinueLoadingText, ""}); // the loading item's other text
    // Keeps the loop below from passing on an empty or shortened menu; the 27 includes the entry
    // just added.
    ASSERT_GE(entries.size(), 27u);
    const std::string help = ShippedHelp();
    for (const MenuEntry& entry : entries) {
        EXPECT_NE(help.find(entry.name), std::string::npos) << entry.name;
        // The keys must open a table cell. The end of the cell is not searched for, so more text
        // may follow them.
        if (!entry.keys.empty()) {
            EXPECT_NE(help.find("<td>" + entry.keys), std::string::npos) << entry.name << ": " << entry.keys;
        }
    }
}

TEST(HelpFile, NamesEveryKeyOfTheAcceleratorTable)
{
    const std::string help = ShippedHelp();
    const AcceleratorTemplate keys = MainAcceleratorTemplate();
    // An empty table would let the loop pass without checking a key.
    ASSERT_FALSE(keys.empty());
    for (const ACCEL& accel : keys)
        EXPECT_NE(help.find(KeyName(accel)), std::string::npos) << KeyName(accel) << " for command " << accel.cmd;
}

TEST(HelpFile, DescribesTheCommandLineTools)
{
    const std::string help = ShippedHelp();
    for (const char* usage : {"vellumi --export FORMAT", "vellumi --thumbnails DIR", "--jobs N",
                              "vellumi --contact-sheet DIR OUT.bmp", "--columns N", "--start-dir", "--box WxH"})
        EXPECT_NE(help.find(usage), std::string::npos) << usage;
}
