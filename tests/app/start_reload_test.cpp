// A directory opened from the command line stays the one shown: the commands that reload
// the directory reload it, not the directory of the last session.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/main_window.h"
#include "resources/commands.h"
#include "tests/app/main_window_support.h"

namespace {

TEST_F(MainWindowTest, ReloadingAfterAStartArgumentKeepsItsDirectoryAndPattern)
{
    Picture("a.bmp");
    dir.Write("pics/notes.txt", "some text\n");
    std::filesystem::create_directory(dir / "other");
    const std::string other = std::filesystem::canonical(dir / "other").string();
    testing_mosaic::WriteBmp(other + "/x.bmp", 40, 30);
    // The last session browsed another directory; its type shows only BMP pictures.
    WriteIni("CurrPath=" + other + "\nWildcardSpec=*.bmp\n");
    ASSERT_NE(Start(pics), nullptr);
    ASSERT_EQ(Mosaic().GetCount(), 2);
    for (const int command : {kCmdSortName, kCmdSortDate, kCmdRefreshAll}) {
        HandleCommand(main, command);
        PumpMessages();
        ASSERT_EQ(Mosaic().GetCount(), 2) << command;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(std::filesystem::path(Mosaic().GetPath(i)).parent_path().string(), pics) << command;
    }
    EXPECT_EQ(App().settings.currPath.View(), pics);
}

// A .dia argument (what the file manager passes for a slide show) opens that show in the
// strip over the directory of its first picture, also with the path dialog switched on.
TEST_F(MainWindowTest, ASlideShowArgumentOpensTheShowInTheStrip)
{
    const std::string first = Picture("first.bmp");
    Picture("second.bmp");
    std::filesystem::create_directory(dir / "elsewhere");
    const std::string other = testing_mosaic::WriteBmp(dir / "elsewhere/other.bmp", 40, 30);
    const std::string show = dir.Write("trip.dia", "2\r\n" + first + "\r\n" + other + "\r\n");
    WriteIni("PathDlgAfterStart=1\n");
    ASSERT_NE(Start(show), nullptr);
    ASSERT_NE(App().diashow, nullptr) << "the strip is there";
    ASSERT_EQ(App().diashow->GetCount(), 2);
    EXPECT_EQ(std::string(App().diashow->GetPath(0)), first);
    EXPECT_EQ(std::string(App().diashow->GetPath(1)), other);
    EXPECT_EQ(App().strings.slideShowFile.View(), show) << "Save writes the show it came from";
    EXPECT_EQ(Mosaic().GetCount(), 2) << "the main mosaic shows the first picture's directory";
    EXPECT_EQ(App().settings.currPath.View(), pics);
}

} // namespace
