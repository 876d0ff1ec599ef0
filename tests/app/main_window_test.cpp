// The program started as a user starts it: its main window, the start rules, the colour
// check, the settings written at the end, the keys and the full-size view.
#include <functional>
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/settings.h"
#include "mosaic/mosaic_messages.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/kernel/file_io.h"
#include "platform/user/window_metrics.h"
#include "platform/user/window_paint.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/kernel/profile.h"
#include "platform/user/dialogs/dialog.h"
#include "platform/user/dialogs/dialog_script.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "resources/commands.h"
#include "resources/dialogs.h"
#include "tests/app/main_window_support.h"
#include "tests/support/window_input.h"
#include "platform/user/accelerator.h"
#include "resources/program_resources.h"

namespace {

// No INI file is written here, so the program starts on its own defaults. The fixture has pointed
// VELLUMI_WINDIR at the pics directory, and both the path dialog and the saved CurrPath are
// expected to name that directory.
TEST_F(MainWindowTest, AFirstStartShowsTheNoticeAndThePathDialogAndWritesAllSixteenKeys)
{
    Picture("a.bmp");
    std::vector<int> dialogs;
    {
        // The dialogs run inside Start, so the script has to be in place before it. The ids are
        // collected in the order the dialogs open, which lets the comparison below check the
        // sequence as well as the set.
        ScopedDialogScript script([&](HWND dialog) {
            dialogs.push_back(DialogTemplateId(dialog));
            if (DialogTemplateId(dialog) == kPathDialogId) {
                // The path dialog loads the directory it shows at once.
                EXPECT_EQ(GetDlgItemText(dialog, 1088), pics);
                EXPECT_EQ(App().mainMosaic->GetCount(), 1);
            }
            // Cancel is tried first and OK is clicked only when that click reports failure, so a
            // dialog without a usable Cancel button is closed too.
            ClickDlgItem(dialog, IDCANCEL) || ClickDlgItem(dialog, IDOK);
        });
        ASSERT_NE(Start(), nullptr);
    }
    EXPECT_EQ(dialogs, (std::vector<int>{kNoticeDialogId, kPathDialogId}));
    EXPECT_EQ(GetWindowText(main), "Vellumi 1.31 - [" + pics + "/*.bmp]");
    RECT rect{};
    GetWindowRect(main, &rect);
    EXPECT_EQ(rect.right - rect.left, 630);
    EXPECT_EQ(rect.bottom - rect.top, 310);
    EXPECT_TRUE(IsWindowVisible(main));
    // The settings are read back from the file, so the window has to be gone first. Quit also
    // clears main, which makes the second Quit in TearDown harmless.
    Quit();
    const std::string ini = start + "/VELLUMI.INI";
    // The default "(missing)" tells an absent key from one written with an empty value: the first
    // returns the default, the second an empty string, which passes.
    for (const char* key : {"WndLeft", "WndTop", "WndRight", "WndBottom", "AlwaysOnTop", "TmbCx", "TmbCy", "TmbDiscCx",
                            "TmbDiscCy", "EnableFileName", "PathDlgAfterStart", "ShowStreched", "WildcardSpec",
                            "CurrPath", "CurrExportPath", "ImportantMsg"})
        EXPECT_NE(GetPrivateProfileString("Settings", key, "(missing)", 4096, ini), "(missing)") << key;
    EXPECT_EQ(GetPrivateProfileString("Settings", "CurrPath", "", 4096, ini), pics);
    // The file holds the edges of the window, not its size. The width is therefore checked as
    // right minus left, which gives 630 wherever the window was placed.
    EXPECT_EQ(GetPrivateProfileInt("Settings", "WndRight", 0, ini) -
                  GetPrivateProfileInt("Settings", "WndLeft", 0, ini),
              630);
}

TEST_F(MainWindowTest, WithAnIniFileTheArgumentFillsTheMosaicAndTheThumbnailsLoad)
{
    // At 40 by 30 this picture is smaller than the 64 by 48 box set below, while b.bmp at 200 by
    // 150 is larger. The cache checks at the end depend on that difference.
    Picture("a.bmp");
    Picture("b.bmp", 200, 150);
    dir.Write("pics/notes.txt", "some text\n");
    WriteIni("WndLeft=10\nWndTop=20\nWndRight=410\nWndBottom=320\nTmbCx=64\nTmbCy=48\n");
    ASSERT_NE(Start(pics), nullptr);
    // The two spaces after the pattern are part of the title the program builds for a directory
    // argument, so they have to stay in the expected text.
    EXPECT_EQ(GetWindowText(main), "Vellumi 1.31 - [" + pics + "/*.*  ]");
    EXPECT_EQ(Mosaic().GetCount(), 3);
    EXPECT_EQ(Mosaic().Appearance().boxCx, 64);
    RECT rect{};
    GetWindowRect(main, &rect);
    EXPECT_EQ(rect, (RECT{10, 20, 410, 320}));
    // Loading goes on while messages are pumped, so the cache directory can be examined only once
    // the loader and its timer are both idle.
    ASSERT_TRUE(WaitForThumbnails());
    EXPECT_EQ(Mosaic().GetCount(), 3); // the text file has the document icon
    // The cache holds the thumbnail of the large picture only.
    EXPECT_TRUE(std::filesystem::exists(CachePathFor(start + "/TEMP", pics + "/b.bmp")));
    EXPECT_FALSE(std::filesystem::exists(CachePathFor(start + "/TEMP", pics + "/a.bmp")));
}

TEST_F(MainWindowTest, StartArgumentsFollowTheirRules)
{
    std::filesystem::create_directory(pics + "/Photos.old");
    testing_mosaic::WriteBmp(pics + "/Photos.old/inside.bmp", 20, 20);
    Picture("a.bmp");
    Picture("b.GIF"); // not a GIF inside; the pattern decides what is listed
    WriteIni();
    struct Case {
        std::string argument;
        int count;
    };
    // The INI file is written once, before the loop, so a later case starts from whatever the run
    // before it saved. The cases give 1 for inside.bmp, 1 for b.GIF (a.bmp does not match the
    // pattern), and 0 for the last two.
    const Case kCases[] = {
        {pics + "/Photos.old", 1}, // a directory with a dot in its name
        {pics + "/*.GIF", 1},      // a pattern stands as it is
        {pics + "/nothing", 0},    // names nothing: an empty mosaic
        {"", 0},                   // no argument and no list of pictures
    };
    for (const Case& c : kCases) {
        ASSERT_NE(Start(c.argument), nullptr) << c.argument;
        EXPECT_EQ(Mosaic().GetCount(), c.count) << c.argument;
        // The program's state is global, so one run is torn down completely before the next Start.
        Quit();
    }
}

TEST_F(MainWindowTest, WithoutAnArgumentTheThumbnailListIsLoaded)
{
    const std::string a = Picture("a.bmp");
    const std::string c = Picture("c.bmp");
    Picture("b.bmp");
    WriteIni();
    std::string ini = dir.Read("start/VELLUMI.INI");
    // WriteIni produces just the Settings section, so the list is appended to the text read back.
    // It names c, a and a file that does not exist, and leaves out b.bmp. The expected count of 2
    // thus shows both that the missing file is dropped and that the directory is not scanned.
    dir.Write("start/VELLUMI.INI", ini + "[Thumbnails]\nNItem=3\n0=" + c + "\n1=" + a + "\n2=" + pics + "/gone.bmp\n");
    ASSERT_NE(Start(), nullptr);
    ASSERT_EQ(Mosaic().GetCount(), 2);
    EXPECT_STREQ(Mosaic().GetPath(0), c.c_str()); // in the order of the list
    EXPECT_STREQ(Mosaic().GetPath(1), a.c_str());
}

TEST_F(MainWindowTest, ThePathDialogAfterStartIgnoresADirectoryButNotAPicture)
{
    Picture("a.bmp");
    const std::string b = Picture("b.bmp");
    Picture("c.bmp");
    // Because the lines already name PathDlgAfterStart, WriteIni does not add its usual 0. The
    // pattern *.gif matches none of the three pictures, so a count of 0 shows that the dialog's
    // pattern was loaded and not the argument's directory.
    WriteIni("PathDlgAfterStart=1\nWildcardSpec=*.gif\n");
    int pathDialogs = 0;
    ScopedDialogScript script([&](HWND dialog) {
        // The comparison adds 1 for the path dialog and 0 for another one, so the counter is not
        // disturbed by other dialogs.
        pathDialogs += DialogTemplateId(dialog) == kPathDialogId;
        ClickDlgItem(dialog, IDCANCEL);
    });
    ASSERT_NE(Start(pics), nullptr);
    EXPECT_EQ(pathDialogs, 1);
    EXPECT_EQ(Mosaic().GetCount(), 0); // the dialog loaded *.gif, the argument was ignored
    Quit();

    // One picture file, as "Open with" passes it: its directory with every file, that
    // picture current and at full size, no dialog.
    ASSERT_NE(Start(b), nullptr);
    // The counter still stands at 1 from the first start, so the second start, with a picture as
    // its argument, opened no path dialog. The count of 3 below shows that the saved *.gif pattern
    // was not applied either.
    EXPECT_EQ(pathDialogs, 1);
    EXPECT_EQ(Mosaic().GetCount(), 3);
    // A negative index means no current item, so this stops the test before the index is handed to
    // GetPath.
    ASSERT_GE(Mosaic().GetCurrent(), 0);
    EXPECT_STREQ(Mosaic().GetPath(Mosaic().GetCurrent()), b.c_str());
    EXPECT_EQ(App().fullSizeView, 1);
    ASSERT_TRUE(App().fullSizePicture);
    EXPECT_EQ(App().fullSizePicture->width, 40);
    EXPECT_EQ(GetWindowText(main), "Vellumi 1.31 - [" + b + "]");
}

TEST_F(MainWindowTest, DisplaysOf256ColoursOrFewerAreRefused)
{
    WriteIni();
    struct Case {
        int bits;
        bool starts;
    };
    // The boundary lies between 8 bits, which give 256 colours, and 15 bits, which give 32768, the
    // number the message asks for. The refused depths have to come first: all cases share one
    // start directory, and the check that TEMP does not exist would mean nothing after a run that
    // had started.
    for (Case c : {Case{1, false}, Case{4, false}, Case{8, false}, Case{15, true}, Case{16, true}, Case{24, true}}) {
        // The list is made anew for each depth, so its size counts the boxes of this start alone.
        std::vector<MessageBoxRequest> boxes;
        ScopedMessageBoxHandler handler([&](const MessageBoxRequest& box) {
            boxes.push_back(box);
            return IDOK;
        });
        ScopedDisplayBitsPerPixel display(c.bits);
        const bool started = Start(pics) != nullptr;
        EXPECT_EQ(started, c.starts) << c.bits;
        if (!c.starts) {
            ASSERT_EQ(boxes.size(), 1u) << c.bits;
            EXPECT_EQ(boxes[0].text,
                      "Cannot start Vellumi in\nthe current colormode.\nPlease choose at least 32768 Colors.");
            EXPECT_EQ(boxes[0].caption, "Vellumi");
            EXPECT_EQ(boxes[0].flags & MB_ICONMASK, MB_ICONHAND);
            EXPECT_FALSE(std::filesystem::exists(start + "/TEMP")); // refused before anything else
        } else {
            EXPECT_TRUE(boxes.empty()) << c.bits;
        }
        // After a refusal main is null. Quit then skips destroying a window but still resets the
        // program's state for the next depth.
        Quit();
    }
}

TEST_F(MainWindowTest, WithoutAMainWindowTheProgramEndsWithStatusOne)
{
    WriteIni();
    // The refusal shows a message box. The handler answers it at once, so RunVellumi can return
    // without a user.
    ScopedMessageBoxHandler handler([](const MessageBoxRequest&) { return IDOK; });
    // A display of 8 bits is the means of making the start fail, as the test of the colour check
    // shows.
    ScopedDisplayBitsPerPixel display(8);
    testing::internal::CaptureStderr();
    // RunVellumi is called directly because its return value is under test. Start would give a
    // window handle and leave out the message loop.
    EXPECT_EQ(RunVellumi(pics), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("the main window could not be created"), std::string::npos);
}

TEST_F(MainWindowTest, AbsurdSettingsStillGiveAUsableWindow)
{
    // The rectangle is 10 wide and lies far to the left of the screen, and its height is 999999 +
    // 5 = 1000004. The checks below demand a visible position, a minimum width and a height no
    // greater than the screen.
    WriteIni("WndLeft=-90000\nWndTop=-5\nWndRight=-89990\nWndBottom=999999\nTmbCx=0\nTmbCy=10000\nTmbDiscCx=0\n");
    Picture("a.bmp");
    ASSERT_NE(Start(pics), nullptr);
    RECT rect{};
    GetWindowRect(main, &rect);
    EXPECT_GE(rect.left, 0);
    EXPECT_GE(rect.top, 0);
    EXPECT_GE(rect.right - rect.left, kMinWindowCx);
    EXPECT_LE(rect.bottom - rect.top, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_LT(rect.top, GetSystemMetrics(SM_CYSCREEN) / 2);
    // The box sizes are brought into range one by one: a TmbCx of 0 becomes 16 and a TmbCy of
    // 10000 becomes 512. The stored width has a lower limit of its own, so TmbDiscCx=0 becomes 8.
    EXPECT_EQ(Mosaic().Appearance().boxCx, 16);
    EXPECT_EQ(Mosaic().Appearance().boxCy, 512);
    EXPECT_EQ(Mosaic().Loader().storedCx, 8);
    EXPECT_EQ(Mosaic().GetCount(), 1);
}

// A window closed maximised opens maximised, and the four window keys keep the rectangle it
// has when restored, whichever way it was maximised.
TEST_F(MainWindowTest, AMaximisedWindowComesBackMaximisedOverItsNormalRectangle)
{
    const std::string ini = start + "/VELLUMI.INI";
    // The file is read again on each call, so the same helper serves after both runs. The default
    // of -1 keeps a missing key from passing for one of the expected coordinates.
    const auto savedRect = [&] {
        return RECT{GetPrivateProfileInt("Settings", "WndLeft", -1, ini),
                    GetPrivateProfileInt("Settings", "WndTop", -1, ini),
                    GetPrivateProfileInt("Settings", "WndRight", -1, ini),
                    GetPrivateProfileInt("Settings", "WndBottom", -1, ini)};
    };
    Picture("a.bmp");
    // Maximised by the user, then closed.
    WriteIni("WndLeft=100\nWndTop=80\nWndRight=500\nWndBottom=380\n");
    ASSERT_NE(Start(pics), nullptr);
    EXPECT_FALSE(IsZoomed(main));
    ShowWindow(main, SW_SHOWMAXIMIZED);
    PumpMessages();
    ASSERT_TRUE(IsZoomed(main));
    RECT maximised{};
    GetWindowRect(main, &maximised);
    // If the maximised rectangle equalled the normal one, the comparison of the saved keys after
    // Quit could not tell which of the two had been written.
    EXPECT_NE(maximised, (RECT{100, 80, 500, 380}));
    Quit();
    EXPECT_EQ(GetPrivateProfileInt("Settings", "WndMaximized", -1, ini), 1);
    EXPECT_EQ(savedRect(), (RECT{100, 80, 500, 380}));

    // Started again: maximised, and closed so it keeps the normal rectangle again.
    ASSERT_NE(Start(pics), nullptr);
    // The INI file has not been rewritten since the first Quit, so this start works from what the
    // program itself saved.
    PumpMessages();
    EXPECT_TRUE(IsZoomed(main));
    WINDOWPLACEMENT placement;
    ASSERT_TRUE(GetWindowPlacement(main, &placement));
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    EXPECT_EQ(placement.rcNormalPosition, (RECT{100, 80, 500, 380}));
    // Restored, it is at that rectangle; closed so, the key says 0.
    ShowWindow(main, SW_RESTORE);
    PumpMessages();
    EXPECT_FALSE(IsZoomed(main));
    RECT restored{};
    GetWindowRect(main, &restored);
    EXPECT_EQ(restored, (RECT{100, 80, 500, 380}));
    Quit();
    // With -1 as the default, a 0 here means that the key was written as 0 and is not merely
    // absent.
    EXPECT_EQ(GetPrivateProfileInt("Settings", "WndMaximized", -1, ini), 0);
    EXPECT_EQ(savedRect(), (RECT{100, 80, 500, 380}));
}

// The keys move through the items; the title names the item that is current, also at the ends.
TEST_F(MainWindowTest, TheKeysMoveTheTitleWithTheItemAndEnterAndEscapeSwitchTheView)
{
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        Picture(name);
    WriteIni("SortMode=0\n");
    ASSERT_NE(Start(pics), nullptr);
    MosaicWnd& mosaic = Mosaic();
    ASSERT_EQ(mosaic.GetCount(), 3);
    SendMessage(main, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(mosaic.GetCurrent(), 2);
    // The title is built from the path the mosaic reports for index 2, not from "c.bmp", because
    // SortMode=0 leaves the items unsorted and the test must not depend on their order.
    const std::string lastTitle = "Vellumi 1.31 - [" + std::string(mosaic.GetPath(2)) + "]";
    EXPECT_EQ(GetWindowText(main), lastTitle);
    SendMessage(main, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(mosaic.GetCurrent(), 1);
    SendMessage(main, WM_KEYDOWN, VK_NEXT, 0); // Page Down from near the end
    EXPECT_EQ(mosaic.GetCurrent(), 2);
    EXPECT_EQ(GetWindowText(main), lastTitle);
    SendMessage(main, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(mosaic.GetCurrent(), 0);

    // Enter shows the current picture at full size; there Enter does nothing, the keys show
    // the next picture, Esc goes back.
    SendMessage(main, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(App().fullSizeView, 1);
    EXPECT_FALSE(IsWindowVisible(mosaic.GetGridWindow()));
    // This pointer is borrowed, as the program's state owns the picture. It serves to show that a
    // second Enter leaves the same object in place instead of loading the picture again.
    ThumbnailPicture* shown = App().fullSizePicture.get();
    ASSERT_NE(shown, nullptr);
    SendMessage(main, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(App().fullSizePicture.get(), shown);
    SendMessage(main, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(mosaic.GetCurrent(), 1);
    EXPECT_EQ(App().fullSizeView, 1);
    SendMessage(main, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(App().fullSizeView, 0);
    EXPECT_FALSE(App().fullSizePicture);
    EXPECT_TRUE(IsWindowVisible(mosaic.GetGridWindow()));
    // Shift+Tab goes back one item.
    HandleCommand(main, kCmdPreviousItem);
    EXPECT_EQ(mosaic.GetCurrent(), 0);
}

// After every way of moving the current item the title names the item that is current.
TEST_F(MainWindowTest, TheTitleNamesTheCurrentItemAfterEveryMove)
{
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"})
        Picture(name);
    WriteIni("CurrPath=" + pics + "\nWildcardSpec=*.bmp\nSortMode=0\n");
    ASSERT_NE(Start(pics), nullptr);
    ASSERT_TRUE(WaitForThumbnails());
    MosaicWnd& mosaic = Mosaic();
    ASSERT_EQ(mosaic.GetCount(), 5);
    const HWND grid = mosaic.GetGridWindow();
    // The path is looked up at the time of the call, so the expected title stays right after
    // Delete and F6 have changed or reloaded the items.
    const auto titleOfCurrent = [&] {
        return "Vellumi 1.31 - [" + std::string(mosaic.GetPath(mosaic.GetCurrent())) + "]";
    };
    // The box is also looked up when the click is made, because a step may have moved the items
    // since the one before.
    const auto middle = [&](int index) {
        const RECT box = mosaic.PictureBoxRect(index);
        return POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    };
    // Message boxes raised by the steps are answered Yes, so that Delete can go through
    // unattended.
    ScopedMessageBoxHandler yes([](const MessageBoxRequest&) { return IDYES; });
    // The steps form one sequence: each starts from the state the previous one left, and current
    // is the index expected afterwards. The index goes 3, 4, 4, 0, then stays 0 through the Shift
    // and Ctrl clicks, which do not move the current item.
    struct Step {
        const char* what;
        std::function<void()> act;
        int current;
    };
    const Step steps[] = {
        {"click on d", [&] { ClickAt(grid, middle(3)); }, 3},
        {"Down beyond the last row", [&] { SendMessage(main, WM_KEYDOWN, VK_DOWN, 0); }, 4},
        {"Page Down at the end", [&] { SendMessage(main, WM_KEYDOWN, VK_NEXT, 0); }, 4},
        {"Page Up at the start",
         [&] {
             SendMessage(main, WM_KEYDOWN, VK_HOME, 0);
             SendMessage(main, WM_KEYDOWN, VK_PRIOR, 0);
         },
         0},
        {"Shift+click on c", [&] { ClickAt(grid, middle(2), MouseButton::Left, MK_SHIFT); }, 0},
        {"Ctrl+click on d", [&] { ClickAt(grid, middle(3), MouseButton::Left, MK_CONTROL); }, 0},
        {"click on e, then Delete",
         [&] {
             // The click makes e current at index 4. Deleting it leaves four items, so the current
             // index falls back to 3, the new last one.
             ClickAt(grid, middle(4));
             HandleCommand(main, kCmdDelete);
         },
         3},
        {"F6 from b",
         [&] {
             // The current item is moved to 1 first, so the 0 expected after F6 shows that the
             // reload started again at the first item.
             ClickAt(grid, middle(1));
             HandleCommand(main, kCmdRefreshAll);
         },
         0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        PumpMessages();
        // This is an ASSERT because the later steps build on this position, and going on from a
        // wrong one would only produce misleading failures.
        ASSERT_EQ(mosaic.GetCurrent(), step.current);
        EXPECT_EQ(GetWindowText(main), titleOfCurrent());
    }
}

TEST_F(MainWindowTest, TheFullSizeViewPaintsThePictureCentredInItsFrames)
{
    testing_bmp::BmpRecipe filePattern;
    filePattern.width = 40;
    filePattern.height = 30;
    // The recipe takes red in the high byte, 0xRRGGBB, while RGB() puts it in the low byte. Both
    // stand for the same pure red in the comparisons below.
    filePattern.pixel = [](int, int) { return 0xFF0000u; };
    WriteWholeFile(pics + "/red.bmp", testing_bmp::MakeBmp(filePattern));
    WriteIni();
    ASSERT_NE(Start(pics), nullptr);
    ASSERT_EQ(ShowFullSize(main, 0), 1);
    PumpMessages();
    RECT client{};
    GetClientRect(main, &client);
    // The picture is 40 by 30, so subtracting 20 and 15 from the centre of the client area gives
    // its top left corner when it is shown unscaled.
    const int x = client.right / 2 - 20;
    const int y = client.bottom / 2 - 15;
    {
        WindowDc dc(main);
        EXPECT_EQ(GetPixel(dc, x + 5, y + 5), RGB(255, 0, 0));
        // The picture covers x to x + 39, so x - 3 and x + 42 are both the third pixel outside it,
        // one on the left and one on the right.
        EXPECT_EQ(GetPixel(dc, x - 3, y + 5), RGB(192, 192, 192)); // the light side of a frame
        EXPECT_EQ(GetPixel(dc, x + 40 + 2, y + 5), RGB(0, 0, 0));  // the dark side
        EXPECT_EQ(GetPixel(dc, 2, 2), RGB(128, 128, 128));         // the grey background
    }
    // Stretched: the picture fills the height of the window (its aspect kept).
    HandleCommand(main, kCmdShowStreched);
    EXPECT_EQ(App().settings.showStreched, 1);
    PumpMessages();
    // A new device context is taken after the repaint; the earlier one was released at the end of
    // its block.
    WindowDc dc(main);
    // Row 2 lies in the grey margin while the picture is unscaled, so red there means that it now
    // reaches the top of the window.
    EXPECT_EQ(GetPixel(dc, client.right / 2, 2), RGB(255, 0, 0));
}

TEST_F(MainWindowTest, AFullSizePictureThatCannotBeReadLeavesTheClientAreaEmpty)
{
    // The file begins with the two letters of a BMP signature, but nothing valid follows. It is
    // still listed, so the failure appears only when the picture is opened.
    dir.Write("pics/broken.bmp", "BM not really");
    WriteIni();
    ASSERT_NE(Start(pics), nullptr);
    ASSERT_EQ(Mosaic().GetCount(), 1);
    ShowFullSize(main, 0);
    EXPECT_EQ(App().fullSizeView, 1);
    EXPECT_FALSE(App().fullSizePicture);
    // The view is on but there is no picture, so this runs the painting code with an empty picture
    // pointer. The double click after it must still lead back to the mosaic.
    PumpMessages();
    SendMessage(main, WM_LBUTTONDBLCLK, 0, 0);
    EXPECT_EQ(App().fullSizeView, 0);
}

TEST_F(MainWindowTest, TogglesReadTheMenuAndTheSettingsFollow)
{
    WriteIni();
    ASSERT_NE(Start(pics), nullptr);
    const HMENU menu = GetMenu(main);
    // The pointer to member pairs a menu command with the setting it switches, so one loop can
    // test all four whatever their starting values are.
    struct Case {
        int id;
        int Settings::*setting;
    };
    for (Case c : {Case{kCmdAlwaysOnTop, &Settings::alwaysOnTop}, Case{kCmdShowFilename, &Settings::enableFileName},
                   Case{kCmdPathDialogAfterStart, &Settings::pathDlgAfterStart},
                   Case{kCmdShowStreched, &Settings::showStreched}}) {
        const int before = App().settings.*c.setting;
        EXPECT_EQ((GetMenuState(menu, c.id, MF_BYCOMMAND) & MF_CHECKED) != 0, before == 1) << c.id;
        HandleCommand(main, c.id);
        EXPECT_EQ(App().settings.*c.setting, 1 - before) << c.id;
        // The second command puts the setting back, which also leaves enableFileName at its
        // starting value for the caption check after the loop.
        HandleCommand(main, c.id);
        EXPECT_EQ(App().settings.*c.setting, before) << c.id;
    }
    EXPECT_EQ(Mosaic().Appearance().showCaptions, 1);
    // The loop looked at the settings alone. This shows that the switch also reaches the mosaic's
    // own appearance.
    HandleCommand(main, kCmdShowFilename);
    EXPECT_EQ(Mosaic().Appearance().showCaptions, 0);
}

TEST_F(MainWindowTest, SortCommandsCheckOneItemAndReloadInTheirOrder)
{
    // The files are created in the order b, a, c, so a list that merely followed creation would
    // not pass for one sorted by name.
    Picture("b.bmp");
    Picture("a.bmp");
    Picture("c.bmp");
    WriteIni("CurrPath=" + pics + "\nWildcardSpec=*.bmp\n");
    ASSERT_NE(Start(pics), nullptr);
    const HMENU menu = GetMenu(main);
    HandleCommand(main, kCmdSortName);
    EXPECT_TRUE(GetMenuState(menu, kCmdSortName, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(menu, kCmdSortNone, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(menu, kCmdSortDate, MF_BYCOMMAND) & MF_CHECKED);
    ASSERT_EQ(Mosaic().GetCount(), 3);
    EXPECT_EQ(std::string(Mosaic().GetPath(0)), pics + "/a.bmp");
    EXPECT_EQ(std::string(Mosaic().GetPath(2)), pics + "/c.bmp");
    HandleCommand(main, kCmdSortNone);
    EXPECT_TRUE(GetMenuState(menu, kCmdSortNone, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(Mosaic().Contents().sortMode, 0);
}

TEST_F(MainWindowTest, RefreshAllStoresTheBoxLessOnePixel)
{
    Picture("a.bmp", 300, 200);
    WriteIni("CurrPath=" + pics + "\nWildcardSpec=*.bmp\n");
    ASSERT_NE(Start(pics), nullptr);
    HandleCommand(main, kCmdRefreshAll);
    // No box size is set in the INI file, so the default applies: 80 by 60, less one pixel each
    // way, gives 79 and 59. The loader must take over the same width as the settings.
    EXPECT_EQ(App().settings.tmbDiscCx, 79);
    EXPECT_EQ(App().settings.tmbDiscCy, 59);
    EXPECT_EQ(Mosaic().Loader().storedCx, 79);
    EXPECT_EQ(Mosaic().GetCount(), 1);
}

TEST_F(MainWindowTest, TheLoadingItemFollowsTheLoaderAndPausesIt)
{
    Picture("a.bmp");
    WriteIni();
    ASSERT_NE(Start(pics), nullptr);
    const HMENU menu = GetMenu(main);
    // The loading message is sent by hand, so the state of the menu item does not depend on how
    // fast the real loader finishes.
    SendMessage(main, UM_LOADING, 1, 0);
    EXPECT_FALSE(GetMenuState(menu, kCmdStopLoading, MF_BYCOMMAND) & MF_GRAYED);
    HandleCommand(main, kCmdStopLoading);
    EXPECT_EQ(Mosaic().Loader().stop, 1);
    // The item is looked up by kCmdContinueLoading while paused and by kCmdStopLoading when
    // loading goes on, so its command id changes together with its text.
    EXPECT_EQ(GetMenuString(menu, kCmdContinueLoading, MF_BYCOMMAND), "Continue...");
    HandleCommand(main, kCmdContinueLoading);
    EXPECT_EQ(Mosaic().Loader().stop, 0);
    EXPECT_EQ(GetMenuString(menu, kCmdStopLoading, MF_BYCOMMAND), "Stop ...");
    SendMessage(main, UM_LOADING, 0, 0);
    EXPECT_TRUE(GetMenuState(menu, kCmdStopLoading, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(MainWindowTest, TheLoadingItemShowsThePauseOfTheActiveMosaic)
{
    Picture("a.bmp");
    WriteIni();
    ASSERT_NE(Start(pics), nullptr);
    const HMENU menu = GetMenu(main);
    // A pause the menu item does not show yet (a menu made afresh, or one carried over from
    // another mosaic) shows as soon as a directory starts loading.
    Mosaic().SetStop(1);
    SendMessage(main, UM_LOADING, 1, 0);
    EXPECT_EQ(GetMenuString(menu, kCmdContinueLoading, MF_BYCOMMAND), "Continue...");
    EXPECT_FALSE(GetMenuState(menu, kCmdContinueLoading, MF_BYCOMMAND) & MF_GRAYED);
    HandleCommand(main, kCmdContinueLoading);
    EXPECT_EQ(Mosaic().Loader().stop, 0);

    // The strip becomes active: the item follows its loader, and the main mosaic's again.
    HandleCommand(main, kCmdDiashowNew);
    // The strip's pointer travels in the message below, so the test stops here if none was
    // created.
    ASSERT_NE(App().diashow, nullptr);
    Mosaic().SetStop(1);
    SendMessage(main, UM_ACTIVATEMOSAIC, 0, reinterpret_cast<LPARAM>(App().diashow.get()));
    // The main mosaic was paused just before, but the strip was not. "Stop ..." therefore shows
    // that the item reads the loader of the mosaic named in the message.
    EXPECT_EQ(GetMenuString(menu, kCmdStopLoading, MF_BYCOMMAND), "Stop ...");
    SendMessage(main, UM_ACTIVATEMOSAIC, 0, reinterpret_cast<LPARAM>(App().mainMosaic.get()));
    EXPECT_EQ(GetMenuString(menu, kCmdContinueLoading, MF_BYCOMMAND), "Continue...");
}

TEST_F(MainWindowTest, QuitEndsTheMessageLoopAndTheDiashowCommandsDoNoHarm)
{
    Picture("a.bmp");
    WriteIni();
    ASSERT_NE(Start(pics), nullptr);
    {
        // Every dialog of the commands is cancelled and every box answered No.
        ScopedDialogScript cancel([](HWND) {});
        ScopedMessageBoxHandler no([](const MessageBoxRequest&) { return IDNO; });
        for (int id :
             {kCmdDiashowNew, kCmdDiashowOpen, kCmdDiashowClose, kCmdDiashowSave, kCmdDiashowSaveAs, kCmdDiashowPlay})
            HandleCommand(main, id);
    }
    // This delivers a tick of the slide show timer after the commands have run, and the program
    // has to get through it without a user.
    SendMessage(main, WM_TIMER, kSlideShowTimer, 0);
    // The command is posted, not sent, so it waits in the queue and is handled inside
    // RunMessageLoop, which must then return 0.
    PostMessage(main, WM_COMMAND, kCmdQuit, 0);
    EXPECT_EQ(RunMessageLoop(main, nullptr), 0);
    EXPECT_FALSE(IsWindow(main));
    EXPECT_TRUE(std::filesystem::exists(start + "/VELLUMI.INI"));
}

} // namespace

namespace {

// The keys of the accelerator table reach their commands, and the menu chooses them, as a
// user's keys and clicks would.
TEST_F(MainWindowTest, AcceleratorsAndTheMenuReachTheCommands)
{
    for (const char* name : {"a.bmp", "b.bmp"})
        Picture(name, 200, 150);
    WriteIni("CurrPath=" + pics + "\nWildcardSpec=*.bmp\n");
    ASSERT_NE(Start(pics), nullptr);
    const HACCEL table = LoadAccelerators(ProgramInstance(), kMainAcceleratorsId);
    {
        // The translator uses the table, so its block closes before DestroyAcceleratorTable is
        // called.
        AcceleratorTranslator translator(main, table);
        SetFocus(Mosaic().GetGridWindow());
        // The keys go to the grid window, which has the focus, yet the commands belong to the main
        // window. This checks the route between the two, which the tests that call HandleCommand
        // pass by.
        TapKey(Mosaic().GetGridWindow(), VK_F6); // Refresh All
        EXPECT_EQ(App().settings.tmbDiscCx, 79);
        TapKey(Mosaic().GetGridWindow(), 'T', MK_CONTROL); // Always On Top
        EXPECT_EQ(App().settings.alwaysOnTop, 1);
        TapKey(Mosaic().GetGridWindow(), VK_RIGHT); // from the mosaic as UM_KEY
        EXPECT_EQ(Mosaic().GetCurrent(), 1);
        TapKey(Mosaic().GetGridWindow(), VK_TAB, MK_SHIFT); // back one
        EXPECT_EQ(Mosaic().GetCurrent(), 0);
        // Save and Play are greyed while there is no slide show: their keys do nothing.
        TapKey(Mosaic().GetGridWindow(), 'L', MK_CONTROL);
        EXPECT_EQ(App().fullSizeView, 0);
    }
    DestroyAcceleratorTable(table);
    EXPECT_TRUE(ChooseMenuCommand(main, kCmdShowFilename));
    EXPECT_EQ(App().settings.enableFileName, 0);
    // ChooseMenuCommand returns false for a greyed item, unlike HandleCommand, which takes an id
    // without going through the menu.
    EXPECT_FALSE(ChooseMenuCommand(main, kCmdDiashowPlay)); // greyed
    EXPECT_TRUE(ChooseMenuCommand(main, kCmdQuit));
    // The window is already destroyed here while main still holds its handle. The fixture's Quit
    // copes with that because it asks IsWindow before destroying anything.
    EXPECT_FALSE(IsWindow(main));
}

} // namespace
