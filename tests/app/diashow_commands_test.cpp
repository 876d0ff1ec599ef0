// The slide show of the main window: the strip, its .dia files, the save question, and
// playing it on timer 1 with a clock of the test's own.
#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

#include "app/diashow_commands.h"
#include "mosaic/diashow_file.h"
#include "mosaic/slide_file.h"
#include "mosaic/thumbnail_maker.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/shell/commdlg.h"
#include "platform/shell/drop_files.h"
#include "platform/user/dialogs/dialog.h"
#include "platform/user/dialogs/dialog_script.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/timer.h"
#include "resources/commands.h"
#include "resources/diashow_dialog.h"
#include "tests/app/main_window_support.h"

namespace {

class DiashowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp", "f.bmp"})
            Picture(name);
        WriteIni("WndLeft=0\nWndTop=0\nWndRight=640\nWndBottom=480\n");
        ASSERT_NE(Start(pics), nullptr);
        SetDiashowClock([this] { return now; });
    }
    void TearDown() override
    {
        SetDiashowClock(nullptr);
        MainWindowTest::TearDown();
    }

    void Command(int id)
    {
        HandleCommand(main, id);
        PumpMessages();
    }
    MosaicWnd* Strip() { return App().diashow.get(); }
    std::string Pic(const std::string& name) const { return pics + "/" + name; }
    // Files dropped onto the strip after its last picture.
    void Drop(const std::vector<std::string>& names)
    {
        std::vector<std::string> paths;
        for (const auto& n : names)
            paths.push_back(Pic(n));
        HDROP drop = HandOverDropFiles(MakeDropFilesBlock(POINT{-5000, -5000}, paths));
        SendMessage(Strip()->GetGridWindow(), WM_DROPFILES, DropWParam(drop), 0);
    }
    std::vector<std::string> StripNames()
    {
        std::vector<std::string> names;
        for (int i = 0; Strip() != nullptr && i < Strip()->GetCount(); ++i)
            names.push_back(std::filesystem::path(Strip()->GetPath(i)).filename().string());
        return names;
    }
    bool MenuEnabled(int id) { return (GetMenuState(GetMenu(main), id, MF_BYCOMMAND) & MF_GRAYED) == 0; }
    // Saves through the save dialog under the name typed (in the picture directory).
    void SaveAs(const std::string& typed, int& dialogs)
    {
        ScopedDialogScript script([&](HWND dialog) {
            ++dialogs;
            EXPECT_EQ(GetWindowText(dialog), "Save DiaShow");
            ASSERT_TRUE(TypeDlgItemText(dialog, kFileNameEdit, typed));
            ASSERT_TRUE(ClickDlgItem(dialog, IDOK));
        });
        Command(kCmdDiashowSaveAs);
    }
    // Answers every message box with answer and records it.
    std::vector<MessageBoxRequest> boxes;
    int answer = IDNO;
    ScopedMessageBoxHandler handler{[this](const MessageBoxRequest& r) {
        boxes.push_back(r);
        return answer;
    }};
    DWORD now = 1000;
};

using Names = std::vector<std::string>;
constexpr const char* kQuestion = "Current Diashow has changed?\nDo you want to save?";

} // namespace

TEST_F(DiashowTest, NewShowIsAStripTwoCellsHighAndTheMenuFollows)
{
    for (int id : {kCmdDiashowClose, kCmdDiashowSave, kCmdDiashowSaveAs, kCmdDiashowPlay})
        EXPECT_FALSE(MenuEnabled(id)) << id;
    Command(kCmdDiashowNew);
    ASSERT_NE(Strip(), nullptr);
    EXPECT_EQ(GetWindowText(Strip()->GetGridWindow()), "DiaShow [noname.dia]");
    for (int id : {kCmdDiashowClose, kCmdDiashowSave, kCmdDiashowSaveAs, kCmdDiashowPlay})
        EXPECT_TRUE(MenuEnabled(id)) << id;
    RECT client{}, strip{}, mosaic{};
    GetClientRect(main, &client);
    GetWindowRect(Strip()->GetGridWindow(), &strip);
    GetWindowRect(Mosaic().GetGridWindow(), &mosaic);
    EXPECT_EQ(strip.bottom - strip.top, 2 * Strip()->Geometry().cellCy + 6);
    EXPECT_EQ((mosaic.bottom - mosaic.top) + (strip.bottom - strip.top), client.bottom);
    // A main window lower than the strip leaves the main mosaic without height, never less.
    MoveWindow(main, 0, 0, 640, 120, TRUE);
    PumpMessages();
    GetWindowRect(Mosaic().GetGridWindow(), &mosaic);
    EXPECT_EQ(mosaic.bottom - mosaic.top, 0);

    Command(kCmdDiashowClose);
    EXPECT_EQ(Strip(), nullptr);
    EXPECT_FALSE(MenuEnabled(kCmdDiashowPlay));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DiashowTest, AtTheDefaultWindowSizeTheStripLeavesTheMainMosaicOneWholeRow)
{
    Command(kCmdDiashowNew);
    ASSERT_NE(Strip(), nullptr);
    MoveWindow(main, 0, 0, 630, 310, TRUE); // the size of a first start
    PumpMessages();
    RECT client{}, strip{}, mosaic{};
    GetClientRect(main, &client);
    GetWindowRect(Strip()->GetGridWindow(), &strip);
    GetWindowRect(Mosaic().GetGridWindow(), &mosaic);
    const int mosaicHeight = mosaic.bottom - mosaic.top;
    const int stripHeight = strip.bottom - strip.top;
    EXPECT_GE(mosaicHeight,
              Mosaic().Geometry().cellCy + 2 * Mosaic().Appearance().gridTop); // a whole row of thumbnails
    EXPECT_GE(stripHeight, Strip()->Geometry().cellCy + 6);                    // and a whole row of the show
    EXPECT_LT(stripHeight, 2 * Strip()->Geometry().cellCy + 6);
    EXPECT_EQ(mosaicHeight + stripHeight, client.bottom);
    EXPECT_EQ(strip.top, mosaic.bottom);
}

TEST_F(DiashowTest, NewThenSaveAsksForANameAndThenSaveDoesNot)
{
    Command(kCmdDiashowNew);
    Drop({"c.bmp", "a.bmp"});
    ASSERT_EQ(StripNames(), (Names{"c.bmp", "a.bmp"}));
    int dialogs = 0;
    {
        ScopedDialogScript script([&](HWND dialog) {
            ++dialogs;
            ASSERT_TRUE(TypeDlgItemText(dialog, kFileNameEdit, pics + "/summer show"));
            ASSERT_TRUE(ClickDlgItem(dialog, IDOK));
        });
        Command(kCmdDiashowSave);
    }
    EXPECT_EQ(dialogs, 1);
    // The typed name got the extension.
    EXPECT_EQ(dir.Read("pics/summer show.dia"), "2\r\n" + Pic("c.bmp") + "\r\n" + Pic("a.bmp") + "\r\n");
    Drop({"e.bmp"});
    {
        ScopedDialogScript script([&](HWND) { ++dialogs; });
        Command(kCmdDiashowSave);
    }
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(ReadDiashowFile(pics + "/summer show.dia")->specs, (Names{Pic("c.bmp"), Pic("a.bmp"), Pic("e.bmp")}));
    EXPECT_FALSE(DiashowChanged());
    // An empty show is not saved.
    Command(kCmdDiashowNew);
    Command(kCmdDiashowSave);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Nothing to save.\nDiaShow contains no pictures.");
}

TEST_F(DiashowTest, OpenLoadsEveryLineAndDropsDuplicates)
{
    std::filesystem::create_directory(pics + "/Summer 2026");
    const std::string beach = Picture("Summer 2026/beach day.bmp");
    const std::string show = dir.Write("pics/old.dia", "3\r\n" + Pic("b.bmp") + "\r\n" + beach + "\r\n" + Pic("d.bmp") +
                                                           "\r\n" + Pic("b.bmp") + "\r\n" + Pic("gone.bmp") + "\r\n" +
                                                           Pic("f.bmp") + "\r\n");
    {
        ScopedDialogScript script([&](HWND dialog) {
            EXPECT_EQ(GetWindowText(dialog), "Open DiaShow");
            ASSERT_TRUE(TypeDlgItemText(dialog, kFileNameEdit, show));
            ASSERT_TRUE(ClickDlgItem(dialog, IDOK));
        });
        Command(kCmdDiashowOpen);
    }
    // Four pictures although the count says 3; the second b.bmp and the missing file add nothing.
    EXPECT_EQ(StripNames(), (Names{"b.bmp", "beach day.bmp", "d.bmp", "f.bmp"}));
    EXPECT_EQ(Strip()->GetCurrent(), 0);
    EXPECT_EQ(App().strings.slideShowFile.View(), show);
    // What was loaded counts as saved: closing asks nothing.
    Command(kCmdDiashowClose);
    EXPECT_EQ(Strip(), nullptr);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DiashowTest, TheStripsThumbnailsAreMadeOnThePoolAheadOfItsLoader)
{
    // Pictures the main mosaic does not show, so that only the strip's queue can make them.
    std::filesystem::create_directory(pics + "/trip");
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i)
        names.push_back("trip/t" + std::to_string(i) + ".bmp");
    for (const auto& name : names)
        Picture(name, 150, 110);
    Command(kCmdDiashowNew);
    ASSERT_NE(Strip(), nullptr);
    int decodes = 0;
    int hits = 0;
    Strip()->SetThumbnailMaker([&](const ThumbnailRequest& request, std::int16_t* fromCache) {
        auto thumbnail = MakeThumbnail(request, fromCache);
        ++(*fromCache ? hits : decodes);
        return thumbnail;
    });
    Drop(names);
    ASSERT_EQ(Strip()->GetCount(), 5);

    // No tick of the strip's loader has run: the cache files come from its workers.
    const std::string cacheRoot(App().settings.cacheDir.View());
    const auto made = [&] {
        for (const auto& name : names)
            if (!std::filesystem::exists(CachePathFor(cacheRoot, Pic(name))))
                return false;
        return true;
    };
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!made() && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    ASSERT_TRUE(made());
    EXPECT_EQ(decodes + hits, 0);

    // The loader then takes every thumbnail the pool made and makes none itself.
    const auto ticksUntil = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Strip()->Loader().timerRunning && std::chrono::steady_clock::now() < ticksUntil) {
        SendMessage(Strip()->GetGridWindow(), WM_TIMER, kLoaderTimer, 0);
        std::this_thread::yield();
    }
    EXPECT_EQ(decodes + hits, 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(Strip()->GetItem(i)->thumbnail(), nullptr) << i;
}

TEST_F(DiashowTest, AFailedOpenKeepsTheShowAndItsFile)
{
    Command(kCmdDiashowNew);
    Drop({"a.bmp"});
    App().strings.slideShowFile.Assign(pics + "/mine.dia");
    ASSERT_EQ(::mkfifo((pics + "/pipe.dia").c_str(), 0600), 0);
    answer = IDNO; // do not save before opening
    {
        ScopedDialogScript script([&](HWND dialog) {
            ASSERT_TRUE(TypeDlgItemText(dialog, kFileNameEdit, pics + "/pipe.dia"));
            ASSERT_TRUE(ClickDlgItem(dialog, IDOK));
        });
        Command(kCmdDiashowOpen);
    }
    EXPECT_EQ(StripNames(), Names{"a.bmp"});
    EXPECT_EQ(App().strings.slideShowFile.View(), pics + "/mine.dia");
}

TEST_F(DiashowTest, ChangedMeansTheListOfPathsDiffers)
{
    struct Case {
        const char* what;
        std::function<void(MosaicWnd&)> change;
        bool asks;
    };
    const Case kCases[] = {
        {"nothing changed", [](MosaicWnd&) {}, false},
        {"one removed, another added",
         [this](MosaicWnd& strip) {
             strip.RemoveEntry(0);
             Drop({"f.bmp"});
         },
         true},
        {"the same pictures reordered",
         [](MosaicWnd& strip) {
             strip.BeginDrag(strip.PictureBoxRect(0).left + 5, strip.PictureBoxRect(0).top + 5, false);
             strip.EndDrag(strip.PictureBoxRect(3).left + 5, strip.PictureBoxRect(3).top + 5, false);
         },
         true},
    };
    for (const auto& c : kCases) {
        Command(kCmdDiashowNew);
        Drop({"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"});
        App().strings.slideShowFile.Assign(pics + "/five.dia");
        Command(kCmdDiashowSave);
        ASSERT_FALSE(DiashowChanged()) << c.what;
        c.change(*Strip());
        EXPECT_EQ(Strip()->GetCount(), 5) << c.what;
        boxes.clear();
        answer = IDNO;
        Command(kCmdDiashowClose);
        EXPECT_EQ(boxes.size(), c.asks ? 1u : 0u) << c.what;
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0].text, kQuestion);
            EXPECT_EQ(boxes[0].caption, "Vellumi");
        }
        EXPECT_EQ(Strip(), nullptr) << c.what;
    }
}

TEST_F(DiashowTest, AFailedSaveCancelsTheCommandAndQuittingAsks)
{
    Command(kCmdDiashowNew);
    Drop({"a.bmp", "b.bmp"});
    // The show's file lies in a directory that does not exist: the save fails.
    App().strings.slideShowFile.Assign(pics + "/no such dir/show.dia");
    answer = IDYES;
    Command(kCmdDiashowClose);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(Strip(), nullptr); // Close was cancelled
    EXPECT_TRUE(DiashowChanged());

    // Quitting asks the same question; a failed save keeps the program running.
    boxes.clear();
    Command(kCmdQuit);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kQuestion);
    EXPECT_TRUE(IsWindow(main));
    // Saved where it can be: the program ends.
    App().strings.slideShowFile.Assign(pics + "/show.dia");
    boxes.clear();
    Command(kCmdQuit);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(IsWindow(main));
    EXPECT_EQ(ReadDiashowFile(pics + "/show.dia")->specs, (Names{Pic("a.bmp"), Pic("b.bmp")}));
}

TEST_F(DiashowTest, PlayShowsEachPictureForItsSecondsFromTheCurrentOne)
{
    Command(kCmdDiashowNew);
    Drop({"a.bmp", "b.bmp", "c.bmp", "d.bmp"});
    Strip()->SetCurrent(1);
    const auto play = [&](const char* seconds) {
        ScopedDialogScript script([&](HWND dialog) {
            ASSERT_TRUE(TypeDlgItemText(dialog, kPlaySecondsEdit, seconds));
            ASSERT_TRUE(ClickDlgItem(dialog, IDOK));
        });
        Command(kCmdDiashowPlay);
    };
    const auto tick = [&](DWORD milliseconds) {
        now += milliseconds;
        SendMessage(main, WM_TIMER, kSlideShowTimer, 0);
    };
    // The title names the picture on the screen.
    const auto title = [&](const char* name) { return "Vellumi 1.31 - [" + Pic(name) + "]"; };
    // 99 seconds a picture, started at the strip's current picture.
    play("99");
    EXPECT_EQ(App().fullSizeView, 1);
    EXPECT_EQ(ActiveMosaic(), Strip());
    EXPECT_EQ(Strip()->GetCurrent(), 1);
    EXPECT_EQ(GetWindowText(main), title("b.bmp"));
    tick(98999);
    EXPECT_EQ(Strip()->GetCurrent(), 1);
    tick(1);
    EXPECT_EQ(Strip()->GetCurrent(), 2);
    EXPECT_EQ(GetWindowText(main), title("c.bmp"));
    // The millisecond count wraps during the show: the time still counts across it.
    now = 0xFFFFFFFFu - 50000;
    CloseFullSize();
    Strip()->SetCurrent(0);
    play("99");
    tick(60000); // past the wrap, 60 seconds in
    EXPECT_EQ(Strip()->GetCurrent(), 0);
    tick(39000);
    EXPECT_EQ(Strip()->GetCurrent(), 1);
    CloseFullSize();

    // 0 seconds: every tick goes on; the last picture stays and the timer stops.
    Strip()->SetCurrent(0);
    play("0");
    for (int i = 0; i < 6; ++i)
        tick(100);
    EXPECT_EQ(Strip()->GetCurrent(), 3);
    EXPECT_EQ(App().fullSizeView, 1);
    EXPECT_NE(App().fullSizePicture, nullptr);
    EXPECT_FALSE(KillTimer(main, kSlideShowTimer)); // it had stopped
}

TEST_F(DiashowTest, KeysDuringThePlayShowTheChosenPictureAtOnceAndTheTimerGoesOn)
{
    Command(kCmdDiashowNew);
    Drop({"a.bmp", "b.bmp", "c.bmp", "d.bmp"});
    Strip()->SetCurrent(1);
    ScopedDialogScript script([&](HWND dialog) {
        ASSERT_TRUE(TypeDlgItemText(dialog, kPlaySecondsEdit, "5"));
        ASSERT_TRUE(ClickDlgItem(dialog, IDOK));
    });
    Command(kCmdDiashowPlay);
    const auto tick = [&](DWORD milliseconds) {
        now += milliseconds;
        SendMessage(main, WM_TIMER, kSlideShowTimer, 0);
    };
    const auto shown = [&] {
        return App().fullSizePicture ? std::filesystem::path(App().fullSizePicture->fileName.View()).filename().string()
                                     : std::string("nothing");
    };
    ASSERT_EQ(shown(), "b.bmp");
    tick(3000);
    SendMessage(main, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(Strip()->GetCurrent(), 2);
    EXPECT_EQ(shown(), "c.bmp"); // at once, not at the next step of the show
    EXPECT_EQ(GetWindowText(main), "Vellumi 1.31 - [" + pics + "/c.bmp]");
    // The show counts from its own last step: two seconds later it moves on.
    tick(2000);
    EXPECT_EQ(Strip()->GetCurrent(), 3);
    EXPECT_EQ(shown(), "d.bmp");
    SendMessage(main, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(shown(), "a.bmp");
    SendMessage(main, WM_KEYDOWN, VK_RETURN, 0); // ignored at full size
    EXPECT_EQ(App().fullSizeView, 1);
    EXPECT_EQ(shown(), "a.bmp");
    // Esc ends the show: the mosaics come back and the timer is gone.
    SendMessage(main, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(App().fullSizeView, 0);
    EXPECT_EQ(App().fullSizePicture, nullptr);
    EXPECT_TRUE(IsWindowVisible(Strip()->GetGridWindow()));
    EXPECT_FALSE(KillTimer(main, kSlideShowTimer));
    EXPECT_EQ(Strip()->GetCurrent(), 0);
}
