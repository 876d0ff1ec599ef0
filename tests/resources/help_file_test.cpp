// The help that F1 opens ships in the data directory and names every command with its keys.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "platform/shell/help.h"

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ShippedHelp()
{
    return ReadFile(std::string(VELLUMI_BINARY_DIR) + "/share/vellumi/vellumi.html");
}

// The commands of the main menu: the item text without its mnemonic mark, and the keys the
// menu shows for it.
struct Command {
    const char* text;
    const char* keys;
};
constexpr Command kCommands[] = {
    {"Choose Path...", "Ctrl+P"},
    {"Export...", "Ctrl+X"},
    {"New", "Ctrl+N"},
    {"Open", "Ctrl+O"},
    {"Close", ""},
    {"Save", "Ctrl+S"},
    {"Save As", ""},
    {"Play", "Ctrl+L"},
    {"Quit", "Ctrl+Q"},
    {"Copy To Clipboard", "Ctrl+C, Ctrl+Ins"},
    {"Show Original", "Left DblClick"},
    {"Delete", "Del"},
    {"Refresh (RecreateThumbnail)", "F5"},
    {"Refresh All", "F6"},
    {"Run Associated", "Right DblClick"},
    {"None", "Ctrl+0"},
    {"Name", "Ctrl+1"},
    {"Date", "Ctrl+2"},
    {"Always On Top", "Ctrl+T"},
    {"Show Filename", "Ctrl+F"},
    {"Path Dialog After Start", "Ctrl+D"},
    {"Show Streched", "Ctrl+R"},
    {"Thumbnail Size...", "Ctrl+I"},
    {"Contents", "F1"},
    {"About...", "Ctrl+A"},
    {"Stop ...", ""},
    {"Continue...", ""},
};

} // namespace

TEST(HelpFile, ShipsInTheDataDirectoryWhereTheHelpWindowLooks)
{
    const std::string path = HelpDocumentPath("vellumi.hlp");
    EXPECT_EQ(std::filesystem::path(path).lexically_normal(),
              std::filesystem::path(std::string(VELLUMI_BINARY_DIR) + "/share/vellumi/vellumi.html").lexically_normal());
    ASSERT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(ReadFile(path), ReadFile(std::string(VELLUMI_SOURCE_DIR) + "/resources/vellumi.html"));
    EXPECT_NE(ReadFile(path).find("<title>Vellumi Help</title>"), std::string::npos);
}

TEST(HelpFile, NamesEveryCommandWithItsKeys)
{
    const std::string help = ShippedHelp();
    for (const Command& command : kCommands) {
        EXPECT_NE(help.find(command.text), std::string::npos) << command.text;
        if (*command.keys) {
            EXPECT_NE(help.find(std::string("<td>") + command.keys), std::string::npos)
                << command.text << ": " << command.keys;
        }
    }
    EXPECT_NE(help.find("Shift+Tab"), std::string::npos);
}

TEST(HelpFile, DescribesTheCommandLineTools)
{
    const std::string help = ShippedHelp();
    for (const char* usage : {"vellumi --export FORMAT", "vellumi --thumbnails DIR", "--jobs N",
                              "vellumi --contact-sheet DIR OUT.bmp", "--columns N", "--start-dir", "--box WxH"})
        EXPECT_NE(help.find(usage), std::string::npos) << usage;
}
