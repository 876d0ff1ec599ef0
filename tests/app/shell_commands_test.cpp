// The Choose Path dialog, the size dialog and the picture commands, driven as a user would.
#include <gtest/gtest.h>
#include <fstream>
#include <set>

#include "app/help_location.h"
#include "app/path_dialog.h"
#include "app/picture_commands.h"
#include "app/size_dialog.h"
#include "app/text_window.h"
#include "app/window_drawing.h"
#include "mosaic/mosaic_messages.h"
#include "mosaic/slide_file.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/shell/shell.h"
#include "platform/user/input.h"
#include "platform/kernel/drives.h"
#include "platform/shell/clipboard.h"
#include "platform/shell/commdlg.h"
#include "platform/shell/commdlg_lists.h"
#include "platform/user/dialogs/dialog.h"
#include "platform/user/dialogs/dialog_script.h"
#include "platform/user/menu.h"
#include "platform/user/scroll_bar.h"
#include "resources/commands.h"
#include "resources/dialogs.h"
#include "tests/app/main_window_support.h"
#include "tests/support/qt_glue.h"
#include "tests/support/window_input.h"
#include "tests/support/xdg_desktop.h"

namespace {

// Main window over a directory with two bitmaps, one icon file and a subdirectory that holds one
// bitmap. The counts in the tests follow from this: in pics *.bmp gives 2 items and *.ico gives 1,
// and in sub both *.bmp and *.* give 1.
class PathDialogTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        // Has to come first, as the lines below already use what the base fixture provides.
        MainWindowTest::SetUp();
        std::filesystem::create_directory(pics + "/sub");
        Picture("a.bmp", 40, 30);
        Picture("b.bmp", 40, 30);
        testing_mosaic::WriteBmp(pics + "/sub/c.bmp", 40, 30);
        dir.Write("pics/icon.ico", "no icon"); // shown white
        // Written before Start, so that the window comes up with this directory and type in its
        // settings.
        WriteIni("CurrPath=" + pics + "\nWildcardSpec=*.bmp\n");
        ASSERT_NE(Start(), nullptr);
    }
};

// ChoosePath returns only when its dialog has ended. The script runs while the dialog is open, so
// checks inside the lambda see the dialog at work and checks after the call see what it leaves
// behind.
TEST_F(PathDialogTest, ShowsTheDirectoryLoadsItAtOnceAndClosingReloadsNothing)
{
    // No real count is negative, so -1 tells a script that never ran from one that found an empty
    // mosaic.
    int loadsWhileOpen = -1;
    ScopedDialogScript script([&](HWND dialog) {
        EXPECT_EQ(GetWindowText(dialog), "Choose Path");
        EXPECT_EQ(GetDlgItemText(dialog, kFileTypeBox), "*.bmp");
        EXPECT_EQ(GetDlgItemText(dialog, kCurrentDirectoryText), pics);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kPathExportButton)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kFileList)));
        loadsWhileOpen = Mosaic().GetCount();
        // A single click on a directory changes nothing.
        const int sub = ListIndexOf(dialog, kDirectoryList, "sub", false);
        ASSERT_GE(sub, 0);
        ASSERT_TRUE(SelectDlgListItem(dialog, kDirectoryList, sub));
        EXPECT_EQ(Mosaic().GetCount(), 2);
        EXPECT_EQ(App().settings.currPath.View(), pics);
        ClickDlgItem(dialog, IDCANCEL);
    });
    ChoosePath(main);
    EXPECT_EQ(loadsWhileOpen, 2);
    ASSERT_TRUE(WaitForThumbnails());
    EXPECT_EQ(GetWindowText(main), "Vellumi 1.31 - [" + pics + "/*.bmp]");
    // Closed without a change: the same items (nothing reloaded), loading from the first.
    ASSERT_EQ(Mosaic().GetCount(), 2);
    // Kept as a copy, so that a reload that rewrites lastLoadedSpec shows up as a difference.
    const std::string lastBefore(App().strings.lastLoadedSpec.View());
    ScopedDialogScript again([&](HWND dialog) {
        EXPECT_EQ(App().strings.lastLoadedSpec.View(), lastBefore);
        ClickDlgItem(dialog, IDCANCEL);
    });
    ChoosePath(main);
    EXPECT_EQ(App().strings.lastLoadedSpec.View(), lastBefore);
    EXPECT_EQ(Mosaic().GetCount(), 2);
    EXPECT_EQ(Mosaic().Loader().loaderActive, 1);
    EXPECT_EQ(Mosaic().Loader().loadNext, 0);
}

// The bar is drawn at 50 by a direct call and then judged by its pixels, so the test does not
// depend on how far the loader has come.
TEST_F(PathDialogTest, TheProgressBarShowsTheLoadersProgress)
{
    // Stays at -1 if the script never runs or finds no surface. It becomes 0 only once there is an
    // image to count in.
    int blue = -1;
    ScopedDialogScript script([&](HWND dialog) {
        // The loader reports into this dialog once it is shown (WM_SHOWWINDOW comes before
        // the dialog is visible, so the first report is that of the loader's first tick).
        PumpMessagesUntil([&] { return App().progress.dialog == dialog; });
        EXPECT_EQ(App().progress.dialog, dialog);
        DrawProgress(dialog, kPathProgressBar, 50, App().progress);
        const QImage* shown = DialogSurface(GetDlgItem(dialog, kPathProgressBar));
        ASSERT_NE(shown, nullptr);
        blue = 0;
        // The mask drops the alpha byte and leaves red, green and blue, so pure blue is 0x0000FF.
        // A match adds 1, which makes the sum the number of blue pixels.
        for (int y = 0; y < shown->height(); ++y)
            for (int x = 0; x < shown->width(); ++x)
                blue += (shown->pixel(x, y) & 0xFFFFFF) == 0x0000FFu;
        ClickDlgItem(dialog, IDCANCEL);
    });
    ChoosePath(main);
    EXPECT_GT(blue, 20);
}

// One dialog is taken through several changes: into sub and back, to the icons and back, and the
// pause button twice. The settings, the mosaic and the menu of the main window have to follow at
// once, while the dialog is still open.
TEST_F(PathDialogTest, EnteringADirectoryLoadsItAndIconsShowAtTheirSize)
{
    ScopedDialogScript script([&](HWND dialog) {
        const int sub = ListIndexOf(dialog, kDirectoryList, "sub", false);
        ASSERT_TRUE(DoubleClickDlgListItem(dialog, kDirectoryList, sub));
        EXPECT_EQ(GetDlgItemText(dialog, kCurrentDirectoryText), pics + "/sub");
        EXPECT_EQ(Mosaic().GetCount(), 1);
        EXPECT_EQ(App().settings.currPath.View(), pics + "/sub");
        // Back up; then the icons: 32 x 32 boxes and no export.
        const int up = ListIndexOf(dialog, kDirectoryList, std::filesystem::path(pics).filename().string(), false);
        // The way up stands in the list under the directory's own name and not as two dots, so the
        // lookup uses the last part of pics and has to find it.
        ASSERT_GE(up, 0);
        ASSERT_TRUE(DoubleClickDlgListItem(dialog, kDirectoryList, up));
        EXPECT_EQ(Mosaic().GetCount(), 2);
        const int ico = ListIndexOf(dialog, kFileTypeBox, "*.ico", true);
        ASSERT_TRUE(SelectDlgListItem(dialog, kFileTypeBox, ico));
        EXPECT_EQ(App().settings.wildcardSpec.View(), "*.ico");
        // The icon box applies only while *.ico is chosen. The box of 80 x 60 comes back with
        // *.bmp below, so the user's size must not be lost on the way.
        EXPECT_EQ(Mosaic().Appearance().boxCx, 32);
        EXPECT_EQ(Mosaic().Appearance().boxCy, 32);
        // GetMenuState returns several flags in one number, so the grayed bit is masked out of it.
        EXPECT_TRUE(GetMenuState(GetMenu(main), kCmdExport, MF_BYCOMMAND) & MF_GRAYED);
        EXPECT_EQ(Mosaic().GetCount(), 1);
        const int bmp = ListIndexOf(dialog, kFileTypeBox, "*.bmp", true);
        ASSERT_TRUE(SelectDlgListItem(dialog, kFileTypeBox, bmp));
        EXPECT_EQ(Mosaic().GetCount(), 2);
        EXPECT_EQ(Mosaic().Appearance().boxCx, 80);
        EXPECT_EQ(Mosaic().Appearance().boxCy, 60);
        EXPECT_FALSE(GetMenuState(GetMenu(main), kCmdExport, MF_BYCOMMAND) & MF_GRAYED);
        // The pause button stops the loader and turns the menu item.
        ASSERT_TRUE(ClickDlgItem(dialog, kPathPauseButton));
        // The button flips this flag: 1 after the first click and 0 after the second.
        EXPECT_EQ(Mosaic().Loader().stop, 1);
        EXPECT_EQ(GetMenuString(GetMenu(main), kCmdContinueLoading, MF_BYCOMMAND), "Continue...");
        ASSERT_TRUE(ClickDlgItem(dialog, kPathPauseButton));
        EXPECT_EQ(Mosaic().Loader().stop, 0);
        ClickDlgItem(dialog, IDCANCEL);
    });
    ChoosePath(main);
    EXPECT_EQ(App().settings.wildcardSpec.View(), "*.bmp");
}

// Runs the dialog once for each typed text. The directory part sets the directory, the pattern
// part the type, and either may be left out. A text that cannot be taken leaves directory, type
// and items as they were.
TEST_F(PathDialogTest, EnterInTheTypeBoxTakesATypedPathOrPatternAndKeepsTheDialogOpen)
{
    const std::string sub = pics + "/sub";
    // Goes up from pics and straight back down by name, so the text is relative and yet ends in
    // the directory it started from.
    const std::string up = "../" + std::filesystem::path(pics).filename().string();
    struct Case {
        std::string typed;
        std::string directory; // shown afterwards
        std::string type;      // WildcardSpec afterwards, and what the type box shows
        int count;
    };
    // A refused text shows the two bitmaps of pics again, while the accepted ones here each lead
    // to a single item, so the count alone tells them apart. The longest pattern that WildcardSpec
    // can hold has 11 characters.
    const Case cases[] = {
        {"*.ico", pics, "*.ico", 1},
        {"sub/*.bmp", sub, "*.bmp", 1},
        {sub + "/*.*", sub, "*.*", 1},
        {"sub", sub, "*.bmp", 1},
        {" sub/ ", sub, "*.bmp", 1},
        {up + "/*.ico", pics, "*.ico", 1},
        {"*.abcdefghij", pics, "*.bmp", 2},     // 12 characters: refused, never cut
        {"sub/*.abcdefghij", pics, "*.bmp", 2}, // the same after a directory
        {"/no/such/dir/*.bmp", pics, "*.bmp", 2},
        {"   ", pics, "*.bmp", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The settings outlive the dialog, so they are put back before each case. Otherwise a case
        // would start in the directory and with the type that the one before had chosen.
        App().settings.currPath.Assign(pics);
        App().settings.wildcardSpec.Assign("*.bmp");
        // Stays false if the script never runs or if Enter closes the dialog, so the check after
        // ChoosePath covers both.
        bool open = false;
        ScopedDialogScript script([&](HWND dialog) {
            ASSERT_TRUE(TypeDlgItemText(dialog, kFileTypeBox, c.typed));
            PressDialogKey(dialog, DialogKey::Enter);
            open = !DialogEnded(dialog);
            EXPECT_EQ(GetDlgItemText(dialog, kCurrentDirectoryText), c.directory);
            EXPECT_EQ(GetDlgItemText(dialog, kFileTypeBox), c.type);
            EXPECT_EQ(Mosaic().GetCount(), c.count);
            // A dialog that is still open has to be ended here, or ChoosePath would not return.
            // One that has ended already needs no click.
            if (open)
                ClickDlgItem(dialog, IDCANCEL);
        });
        ChoosePath(main);
        EXPECT_TRUE(open);
        EXPECT_EQ(App().settings.wildcardSpec.View(), c.type);
        EXPECT_EQ(App().settings.currPath.View(), c.directory);
    }
}

// No Enter is needed for a typed path. It is taken when the type box loses the focus, and also
// when the dialog is closed with the text still pending, so IDCANCEL does not discard it here.
TEST_F(PathDialogTest, ATypedPathTakesEffectWhenTheTypeBoxIsLeftOrTheDialogClosed)
{
    ScopedDialogScript script([&](HWND dialog) {
        ASSERT_TRUE(TypeDlgItemText(dialog, kFileTypeBox, "sub/*.*"));
        // Moving the focus to another control is what makes the dialog act on the text.
        ASSERT_TRUE(FocusDlgItem(dialog, kDirectoryList));
        EXPECT_EQ(GetDlgItemText(dialog, kCurrentDirectoryText), pics + "/sub");
        EXPECT_EQ(GetDlgItemText(dialog, kFileTypeBox), "*.*");
        EXPECT_EQ(Mosaic().GetCount(), 1);
        // Typed and closed at once: back up with the icons.
        ASSERT_TRUE(TypeDlgItemText(dialog, kFileTypeBox, pics + "/*.ico"));
        ASSERT_TRUE(ClickDlgItem(dialog, IDCANCEL));
        EXPECT_TRUE(DialogEnded(dialog));
    });
    ChoosePath(main);
    EXPECT_EQ(App().settings.currPath.View(), pics);
    EXPECT_EQ(App().settings.wildcardSpec.View(), "*.ico");
    EXPECT_EQ(Mosaic().GetCount(), 1);
    // Enter with nothing typed closes the dialog, as the Close button does.
    bool ended = false;
    ScopedDialogScript again([&](HWND dialog) {
        // The box gets the focus but no new text, so there is nothing to take first and Enter goes
        // on to close the dialog.
        ASSERT_TRUE(FocusDlgItem(dialog, kFileTypeBox));
        PressDialogKey(dialog, DialogKey::Enter);
        ended = DialogEnded(dialog);
    });
    ChoosePath(main);
    EXPECT_TRUE(ended);
}

// currPath follows both choices made here, but homeDir changes only for a directory on the drive
// of the start directory. Entering sub therefore moves both, and going to /proc moves currPath
// alone.
TEST_F(PathDialogTest, TheHomeDirectoryFollowsOnlyOnTheStartDrive)
{
    const std::string otherDrive = "/proc";
    // Were both paths on one mount, DriveOfPath would give the same drive for them and the last
    // check on homeDir could not hold.
    ASSERT_NE(DriveOfPath(otherDrive), DriveOfPath(start)) << "needs /proc on a mount of its own";
    // Replaces the system's list of drives by two known ones, so /proc can be picked whatever else
    // the machine has mounted.
    ScopedDriveLister drives([&] { return std::vector<std::string>{DriveOfPath(start), otherDrive}; });
    ScopedDialogScript script([&](HWND dialog) {
        const int sub = ListIndexOf(dialog, kDirectoryList, "sub", false);
        ASSERT_TRUE(DoubleClickDlgListItem(dialog, kDirectoryList, sub));
        EXPECT_EQ(App().settings.homeDir.View(), pics + "/sub");
        ASSERT_TRUE(SelectDlgListItem(dialog, kDriveList, ListIndexOf(dialog, kDriveList, otherDrive, true)));
        EXPECT_EQ(App().settings.currPath.View(), otherDrive);
        EXPECT_EQ(App().settings.homeDir.View(), pics + "/sub"); // unchanged
        ClickDlgItem(dialog, IDCANCEL);
    });
    ChoosePath(main);
}

// Export has a type and a directory of its own. Choices in this mode go to exportType and
// currExportPath, and the mosaic keeps the two items that were loaded before.
TEST_F(PathDialogTest, ExportModeStartsWithTheExportTypeAndNeedsACurrentItem)
{
    // Differs from the type expected in the box below, which shows that export mode does not
    // simply take over the type of the mosaic.
    App().settings.wildcardSpec.Assign("*.*");
    // The pattern travels as a pointer in LPARAM, taken from a temporary string. That string lives
    // until the end of this statement, which is long enough because SendMessage returns only after
    // the message has been handled.
    SendMessage(main, UM_LOADFILES, 1, reinterpret_cast<LPARAM>((pics + "/*.bmp").c_str()));
    // Gives the export its item. Without a current one the dialog does not open, as the end of
    // this test shows.
    Mosaic().SetCurrent(0);
    bool shown = false;
    // The same script serves two dialogs. Clicking Export brings up the JPEG options as a second
    // one, and the window title tells which of them is being driven.
    ScopedDialogScript script([&](HWND dialog) {
        if (GetWindowText(dialog) == "JPEG-export") {
            ClickDlgItem(dialog, IDCANCEL); // the options of the export: nothing is exported
            return;
        }
        shown = true;
        EXPECT_EQ(GetWindowText(dialog), "Export selected File(s) ...");
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kPathExportButton)));
        EXPECT_EQ(GetWindowText(GetDlgItem(dialog, kPathExportButton)), "Export");
        EXPECT_EQ(GetDlgItemText(dialog, kFileTypeBox), "*.bmp"); // not "*.*"
        // The index -1 means that the entry is missing: icons can be listed in the mosaic but are
        // not offered as an export type.
        EXPECT_EQ(ListIndexOf(dialog, kFileTypeBox, "*.ico", true), -1);
        const int jpg = ListIndexOf(dialog, kFileTypeBox, "*.jpg", true);
        ASSERT_TRUE(SelectDlgListItem(dialog, kFileTypeBox, jpg));
        EXPECT_EQ(App().strings.exportType.View(), "*.jpg");
        EXPECT_EQ(App().settings.currExportPath.View(), pics);
        EXPECT_EQ(Mosaic().GetCount(), 2); // the mosaic is not reloaded
        // A typed path picks the target directory and type alike.
        ASSERT_TRUE(TypeDlgItemText(dialog, kFileTypeBox, "sub/*.pcx"));
        PressDialogKey(dialog, DialogKey::Enter);
        EXPECT_FALSE(DialogEnded(dialog));
        EXPECT_EQ(App().strings.exportType.View(), "*.pcx");
        EXPECT_EQ(App().settings.currExportPath.View(), pics + "/sub");
        EXPECT_EQ(Mosaic().GetCount(), 2);
        // Back to *.jpg before the Export button, because the options dialog that follows is
        // recognised by its JPEG title and cancelled there.
        ASSERT_TRUE(TypeDlgItemText(dialog, kFileTypeBox, "*.jpg"));
        PressDialogKey(dialog, DialogKey::Enter);
        EXPECT_EQ(App().strings.exportType.View(), "*.jpg");
        ClickDlgItem(dialog, kPathExportButton);
    });
    ChooseExport(main);
    EXPECT_TRUE(shown);

    // Without a current item there is nothing to export.
    Mosaic().Clear();
    // The first call has set this to true. The script is still installed, so it would set it again
    // if a dialog came up.
    shown = false;
    ChooseExport(main);
    EXPECT_FALSE(shown);
}

// The result is the largest whole number below three quarters of the width. 120 gives 89, as 90
// itself is not below 90, and 50 gives 37 from 37.5. Widths under 16 are not raised to the
// smallest box, so 15 gives 11.
TEST(SizeDialog, TheHeightIsThreeQuartersOfTheWidthAsTheDialogComputesIt)
{
    struct Case {
        int width;
        int height;
    };
    // Widths of 16 to 21 would give a height below the smallest box: they give 16.
    constexpr Case kCases[] = {{120, 89}, {100, 74}, {80, 59}, {50, 37}, {3, 2},   {1, 0},  {512, 383},
                               {15, 11},  {16, 16},  {20, 16}, {21, 16}, {22, 16}, {24, 17}};
    for (auto [width, height] : kCases)
        EXPECT_EQ(HeightForWidth(width), height) << "width " << width;
    // Serves two functions with different rules. ReadSizeField takes the digits at the start,
    // three at most, so 1234 gives 123 and 12a gives 12. BoxSizeOf refuses such texts altogether,
    // and 0 stands in this table for its missing value.
    struct Field {
        const char* text;
        int value;
    };
    for (auto [text, value] : {Field{"120", 120}, Field{"1234", 123}, Field{"12a", 12}, Field{"x9", 0}, Field{"", 0}})
        EXPECT_EQ(ReadSizeField(text), value) << text;
    // What OK takes: digits alone, 16 to 512.
    for (auto [text, value] : {Field{"16", 16}, Field{"512", 512}, Field{"080", 80}, Field{"15", 0}, Field{"513", 0},
                               Field{"1234", 0}, Field{"12a", 0}, Field{" 80", 0}, Field{"", 0}, Field{"-20", 0}})
        EXPECT_EQ(BoxSizeOf(text).value_or(0), value) << text;
}

// Main window with one picture loaded, and Run as the common way through the size dialog.
class SizeDialogTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Picture("a.bmp", 300, 200);
        WriteIni("CurrPath=" + pics + "\nWildcardSpec=*.bmp\n");
        ASSERT_NE(Start(), nullptr);
        // With an item in the mosaic, the count after a refresh can show that the directory was
        // loaded again.
        SendMessage(main, UM_LOADFILES, 1, reinterpret_cast<LPARAM>((pics + "/*.bmp").c_str()));
    }
    // Opens the dialog, types the width, leaves the field, and ends with the button.
    int Run(const std::string& width, bool refresh, int button, std::string* proposed = nullptr)
    {
        // Before typing, the script checks that the fields open with the mosaic's present box and
        // that the width has the focus. The caller gets what ThumbnailSizeDialog returns: 1 after
        // OK and 0 after Cancel.
        ScopedDialogScript script([&](HWND dialog) {
            EXPECT_EQ(GetDlgItemText(dialog, kSizeWidthField), std::to_string(Mosaic().Appearance().boxCx));
            EXPECT_EQ(GetDlgItemText(dialog, kSizeHeightField), std::to_string(Mosaic().Appearance().boxCy));
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), kSizeWidthField);
            TypeDlgItemText(dialog, kSizeWidthField, width);
            // The height is proposed when the focus leaves the width field, so the focus has to
            // move before the proposal can be read.
            FocusDlgItem(dialog, kSizeHeightField);
            if (proposed)
                *proposed = GetDlgItemText(dialog, kSizeHeightField);
            if (refresh)
                ClickDlgItem(dialog, kSizeRefreshBox);
            ClickDlgItem(dialog, button);
        });
        return ThumbnailSizeDialog(main);
    }
};

// The first run changes only the box, so the stored thumbnails keep their width of 80. The second
// starts from the 120 x 89 of the first and ticks the refresh box, which brings the stored size to
// 100 x 74 as well.
TEST_F(SizeDialogTest, OkChangesTheBoxAndWithRefreshTheStoredThumbnails)
{
    std::string proposed;
    EXPECT_EQ(Run("120", false, IDOK, &proposed), 1);
    EXPECT_EQ(proposed, "89");
    EXPECT_EQ(Mosaic().Appearance().boxCx, 120);
    EXPECT_EQ(Mosaic().Appearance().boxCy, 89);
    EXPECT_EQ(App().settings.tmbCx, 120);
    EXPECT_EQ(Mosaic().Loader().storedCx, 80); // the cached thumbnails stay, shown scaled
    EXPECT_EQ(App().settings.tmbDiscCx, 80);

    EXPECT_EQ(Run("100", true, IDOK, &proposed), 1);
    EXPECT_EQ(proposed, "74");
    EXPECT_EQ(Mosaic().Loader().storedCx, 100);
    EXPECT_EQ(Mosaic().Loader().storedCy, 74);
    EXPECT_EQ(App().settings.tmbDiscCy, 74);
    EXPECT_EQ(Mosaic().GetCount(), 1); // reloaded
}

// The refresh box is ticked as well, so Cancel has to drop the new size both for the box and for
// the stored thumbnails.
TEST_F(SizeDialogTest, CancelChangesNothing)
{
    EXPECT_EQ(Run("120", true, IDCANCEL), 0);
    EXPECT_EQ(Mosaic().Appearance().boxCx, 80);
    EXPECT_EQ(Mosaic().Appearance().boxCy, 60);
    EXPECT_EQ(App().settings.tmbDiscCx, 80);
}

// OK with a width or height that is no box size says why and keeps the dialog open with the
// field to mend; mended, OK takes it.
TEST_F(SizeDialogTest, OkWithASizeOutOfRangeOrNotANumberSaysWhyAndKeepsTheDialogOpen)
{
    std::vector<std::string> messages;
    // Answers each message box in the user's place and keeps its text, so that the wording and the
    // number of messages can be compared.
    ScopedMessageBoxHandler boxes([&](const MessageBoxRequest& box) {
        messages.push_back(box.text);
        EXPECT_EQ(box.caption, "Vellumi");
        return IDOK;
    });
    struct Case {
        const char* width;
        const char* height; // typed after leaving the width field, or null
        const char* message;
        int field;
    };
    // A width such as 5 leads to a proposed height that is too small as well, but only the width
    // may be named. The single message expected in each case rules out a second complaint about
    // the height.
    constexpr Case kCases[] = {
        {"0", nullptr, "The width must be a number from 16 to 512.", kSizeWidthField},
        {"5", nullptr, "The width must be a number from 16 to 512.", kSizeWidthField},
        {"999", nullptr, "The width must be a number from 16 to 512.", kSizeWidthField},
        {"12a", nullptr, "The width must be a number from 16 to 512.", kSizeWidthField},
        {"", nullptr, "The width must be a number from 16 to 512.", kSizeWidthField},
        {"100", "7", "The height must be a number from 16 to 512.", kSizeHeightField},
        {"100", "x", "The height must be a number from 16 to 512.", kSizeHeightField},
    };
    for (const Case& c : kCases) {
        messages.clear();
        bool stayedOpen = false;
        int focusAfter = 0;
        ScopedDialogScript script([&](HWND dialog) {
            TypeDlgItemText(dialog, kSizeWidthField, c.width);
            FocusDlgItem(dialog, kSizeHeightField);
            if (c.height != nullptr)
                TypeDlgItemText(dialog, kSizeHeightField, c.height);
            ClickDlgItem(dialog, IDOK);
            // Noted before the second OK, because the dialog is gone by the time the values are
            // compared.
            stayedOpen = IsWindow(dialog) && IsWindowVisible(dialog);
            focusAfter = GetDlgCtrlID(GetFocus());
            // Mended, OK takes the sizes.
            TypeDlgItemText(dialog, kSizeWidthField, "100");
            // Typed after the width, so that the 74 proposed for a width of 100 cannot replace it.
            TypeDlgItemText(dialog, kSizeHeightField, "70");
            ClickDlgItem(dialog, IDOK);
        });
        EXPECT_EQ(ThumbnailSizeDialog(main), 1) << c.width;
        EXPECT_TRUE(stayedOpen) << c.width;
        EXPECT_EQ(focusAfter, c.field) << c.width;
        EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.width;
        EXPECT_EQ(Mosaic().Appearance().boxCx, 100) << c.width;
        EXPECT_EQ(Mosaic().Appearance().boxCy, 70) << c.width;
    }
}

// A width of 16 to 21 proposes the smallest height, which OK then takes.
TEST_F(SizeDialogTest, TheSmallestWidthsProposeTheSmallestHeight)
{
    std::string proposed;
    // Three quarters of 18 is 13.5, which gives 13 and is raised to the smallest box height of 16.
    EXPECT_EQ(Run("18", false, IDOK, &proposed), 1);
    EXPECT_EQ(proposed, "16");
    EXPECT_EQ(Mosaic().Appearance().boxCx, 18);
    EXPECT_EQ(Mosaic().Appearance().boxCy, 16);
}

// A click into the Height field gives it the keys: the digits typed go there.
TEST_F(SizeDialogTest, AClickIntoTheHeightFieldTakesTheTypedDigits)
{
    ScopedDialogScript script([&](HWND dialog) {
        // A click on the field itself and not FocusDlgItem, because the change of focus by the
        // mouse is what is being tested.
        ClickAt(GetDlgItem(dialog, kSizeHeightField), POINT{3, 3});
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), kSizeHeightField);
        // The range from 0 to -1 selects the whole text, so the digits replace the 60 in the field
        // instead of being inserted beside it.
        SendDlgItemMessage(dialog, kSizeHeightField, EM_SETSEL, 0, -1);
        TypeText(GetFocus(), "45");
        // The width field had the focus when the dialog opened. Its unchanged 80 shows that none
        // of the digits went there.
        EXPECT_EQ(GetDlgItemText(dialog, kSizeWidthField), "80");
        ClickDlgItem(dialog, IDOK);
    });
    EXPECT_EQ(ThumbnailSizeDialog(main), 1);
    EXPECT_EQ(Mosaic().Appearance().boxCx, 80);
    EXPECT_EQ(Mosaic().Appearance().boxCy, 45);
}

// Main window showing three bitmaps that are 30, 40 and 50 pixels wide for a, b and c. The tests
// use the width as a mark that tells which file a loaded picture came from.
class PictureCommandsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
            Picture(name, 30 + static_cast<int>(name[0] - 'a') * 10, 20);
        WriteIni();
        ASSERT_NE(Start(pics), nullptr);
        ASSERT_EQ(Mosaic().GetCount(), 3);
    }
    // Copies the paths in the order of the mosaic, so a list taken before a command can still be
    // compared after items have gone.
    std::vector<std::string> Paths()
    {
        std::vector<std::string> paths;
        for (int i = 0; i < Mosaic().GetCount(); ++i)
            paths.emplace_back(Mosaic().GetPath(i));
        return paths;
    }
};

// The command is given twice for the same item, first answered with No and then with Yes. No has
// to leave both the mosaic and the file alone, while Yes removes both.
TEST_F(PictureCommandsTest, DeleteAsksAndNoKeepsEverything)
{
    std::vector<MessageBoxRequest> boxes;
    // The handler holds this by reference, so changing it further down changes the next reply.
    int answer = IDNO;
    ScopedMessageBoxHandler handler([&](const MessageBoxRequest& box) {
        boxes.push_back(box);
        return answer;
    });
    const std::vector<std::string> before = Paths();
    // No item is marked, so the command applies to the current one.
    Mosaic().SetCurrent(1);
    HandleCommand(main, kCmdDelete);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Delete selected picturefile(s) on (Hard)disc ?");
    EXPECT_EQ(boxes[0].caption, "Vellumi");
    // MB_DEFBUTTON2 makes No the default button, so pressing Enter without reading deletes
    // nothing.
    EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_EQ(Paths(), before);
    EXPECT_TRUE(std::filesystem::exists(before[1]));

    answer = IDYES;
    HandleCommand(main, kCmdDelete);
    EXPECT_EQ(Paths(), (std::vector<std::string>{before[0], before[2]}));
    EXPECT_FALSE(std::filesystem::exists(before[1]));
    EXPECT_TRUE(std::filesystem::exists(before[0]));
    EXPECT_EQ(Mosaic().Contents().deleteFiles, 0); // the permission was for that command only
}

TEST_F(PictureCommandsTest, DeleteTakesTheOneMarkedItemNotTheCurrentOne)
{
    ScopedMessageBoxHandler handler([](const MessageBoxRequest&) { return IDYES; });
    const std::vector<std::string> before = Paths();
    Mosaic().SetCurrent(0);
    // With item 0 current and item 2 marked, the two rules would pick different files, so the
    // result shows which of them counts.
    Mosaic().MarkItem(2);
    ASSERT_EQ(Mosaic().GetMarkedCount(), 1);
    HandleCommand(main, kCmdDelete);
    EXPECT_EQ(Paths(), (std::vector<std::string>{before[0], before[1]}));
    EXPECT_TRUE(std::filesystem::exists(before[0]));
    EXPECT_FALSE(std::filesystem::exists(before[2]));
}

// Delete in the full-size view shows the picture that is current afterwards, so the view
// never shows a deleted picture and the next step goes on from there; the last picture
// deleted closes the view.
TEST_F(PictureCommandsTest, DeleteInTheFullSizeViewShowsTheNextPictureAndRightDoesNotSkip)
{
    ScopedMessageBoxHandler handler([](const MessageBoxRequest&) { return IDYES; });
    // At 60 pixels it continues the row of 30, 40 and 50, so all four pictures can be told apart
    // by width.
    Picture("d.bmp", 60, 20);
    // Set before the load, so that the order is known and it is clear which picture comes next.
    Mosaic().SetSortMode(kSortByName);
    SendMessage(main, UM_LOADFILES, 1, reinterpret_cast<LPARAM>((pics + "/*.bmp").c_str()));
    ASSERT_EQ(Paths(), (std::vector<std::string>{pics + "/a.bmp", pics + "/b.bmp", pics + "/c.bmp", pics + "/d.bmp"}));
    ASSERT_EQ(ShowFullSize(main, 1), 1);
    ASSERT_TRUE(App().fullSizePicture);
    EXPECT_EQ(App().fullSizePicture->width, 40); // b
    HandleCommand(main, kCmdDelete);
    EXPECT_FALSE(std::filesystem::exists(pics + "/b.bmp"));
    EXPECT_EQ(App().fullSizeView, 1);
    ASSERT_TRUE(App().fullSizePicture);
    EXPECT_EQ(App().fullSizePicture->width, 50); // c, not the deleted b
    EXPECT_EQ(GetWindowText(main), "Vellumi 1.31 - [" + pics + "/c.bmp]");
    // After the deletion c has moved up to index 1, where b was. One step to the right from there
    // is index 2, which is d.
    TapKey(main, VK_RIGHT);
    ASSERT_TRUE(App().fullSizePicture);
    EXPECT_EQ(App().fullSizePicture->width, 60); // d: c was not skipped
    TapKey(main, VK_LEFT);
    EXPECT_EQ(App().fullSizePicture->width, 50);
    // Deleting every picture ends at the mosaic.
    for (int i = 0; i < 3; ++i)
        HandleCommand(main, kCmdDelete);
    EXPECT_EQ(Mosaic().GetCount(), 0);
    EXPECT_EQ(App().fullSizeView, 0);
    EXPECT_FALSE(App().fullSizePicture);
    EXPECT_TRUE(IsWindowVisible(Mosaic().GetGridWindow()));
}

// Choose Path from the full-size view closes it first: the directory chosen shows in the
// mosaic, not under the picture shown before.
TEST_F(PictureCommandsTest, ChoosePathFromTheFullSizeViewShowsTheMosaic)
{
    std::filesystem::create_directory(pics + "/sub");
    // The only picture in sub, so the list of paths at the end shows that the mosaic holds the
    // chosen directory and nothing of the old one.
    Picture("sub/x.bmp", 70, 20);
    ASSERT_EQ(ShowFullSize(main, 0), 1);
    bool shown = false;
    ScopedDialogScript script([&](HWND dialog) {
        shown = true;
        // Checked inside the script, because the view has to be closed before the dialog appears
        // and not only by the time it ends.
        EXPECT_EQ(App().fullSizeView, 0);
        EXPECT_TRUE(IsWindowVisible(Mosaic().GetGridWindow()));
        ASSERT_TRUE(TypeDlgItemText(dialog, kFileTypeBox, "sub/*.bmp"));
        PressDialogKey(dialog, DialogKey::Enter);
        ClickDlgItem(dialog, IDCANCEL);
    });
    HandleCommand(main, kCmdChoosePath);
    EXPECT_TRUE(shown);
    EXPECT_EQ(App().fullSizeView, 0);
    EXPECT_FALSE(App().fullSizePicture);
    EXPECT_TRUE(IsWindowVisible(Mosaic().GetGridWindow()));
    EXPECT_EQ(Paths(), std::vector<std::string>{pics + "/sub/x.bmp"});
    EXPECT_EQ(GetWindowText(main), "Vellumi 1.31 - [" + pics + "/sub/*.bmp]");
}

// Three copies in a row: the first fills the clipboard, the second replaces it, and the third
// fails and has to leave the second in place.
TEST_F(PictureCommandsTest, CopyPutsTheBitmapOnTheClipboardAndAFailedCopyLeavesIt)
{
    // The item is looked up by its path, so the test does not depend on the order in which the
    // mosaic lists the files.
    Mosaic().SetCurrent(FindItemByPath(pics + "/a.bmp"));
    HandleCommand(main, kCmdCopyToClipboard);
    ASSERT_TRUE(App().clipboardPicture);
    EXPECT_EQ(App().clipboardPicture->width, 30);
    EXPECT_EQ(App().clipboardPicture->ddb, nullptr); // the bitmap belongs to the clipboard
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));

    Mosaic().SetCurrent(FindItemByPath(pics + "/c.bmp"));
    HandleCommand(main, kCmdCopyToClipboard);
    ASSERT_TRUE(App().clipboardPicture);
    EXPECT_EQ(App().clipboardPicture->width, 50); // the second copy replaced the first
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));

    // The current file goes bad: the copy fails and what the user had stays.
    dir.Write("pics/a.bmp", "BM broken");
    // The file was damaged after it had become an item, so the copy has to read it afresh and
    // meets the damage only then.
    Mosaic().SetCurrent(FindItemByPath(pics + "/a.bmp"));
    HandleCommand(main, kCmdCopyToClipboard);
    // Still the width of c, so the failed copy of a has not touched the picture kept for the
    // clipboard.
    EXPECT_EQ(App().clipboardPicture->width, 50);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
}

TEST_F(PictureCommandsTest, TheTextViewShowsATextFileAndScrolls)
{
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "line " + std::to_string(i) + "\tend\n";
    dir.Write("pics/notes.txt", text);
    SendMessage(main, UM_LOADFILES, 1, reinterpret_cast<LPARAM>((pics + "/*.txt").c_str()));
    ASSERT_EQ(Mosaic().GetCount(), 1);
    ASSERT_EQ(ShowFullSize(main, 0), 1);
    EXPECT_TRUE(IsWindowVisible(App().textWindow));
    EXPECT_FALSE(IsWindowVisible(Mosaic().GetGridWindow()));
    // The line break at the end of the last line does not start another line, so 100 breaks give
    // 100 lines.
    EXPECT_EQ(App().text.lineCount, 100);
    int low = -1, high = -1;
    GetScrollRange(App().textWindow, SB_VERT, &low, &high);
    EXPECT_EQ(low, 0);
    // The last line may come down to the foot of the page but no further, so the highest top line
    // is the number of lines less one page.
    EXPECT_EQ(high, 100 - App().text.LinesPerPage());
    SendMessage(App().textWindow, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(App().text.topLine, App().text.LinesPerPage());
    EXPECT_EQ(GetScrollPos(App().textWindow, SB_VERT), App().text.topLine);
    // A double click in the text goes back to the mosaic.
    SendMessage(App().textWindow, WM_LBUTTONDBLCLK, 0, 0);
    EXPECT_FALSE(IsWindowVisible(App().textWindow));
    EXPECT_TRUE(IsWindowVisible(Mosaic().GetGridWindow()));
    // A text file that vanished shows nothing and does not crash.
    std::filesystem::remove(pics + "/notes.txt");
    EXPECT_EQ(ShowFullSize(main, 0), 0);
    // Escape after the failed opening must still end in the mosaic, with the view flag back at 0.
    SendMessage(main, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(App().fullSizeView, 0);
}

// Stepping from a text onto an empty text, or onto one that can no longer be read, shows
// the empty view under that file's title, not the text shown before.
TEST_F(PictureCommandsTest, SteppingOntoAnEmptyOrUnreadableTextShowsTheEmptyView)
{
    dir.Write("pics/a.txt", "first text\n");
    dir.Write("pics/b.txt", "");
    dir.Write("pics/c.txt", "third text\n");
    const std::string gone = dir.Write("pics/d.txt", "fourth text\n");
    Mosaic().SetSortMode(kSortByName);
    SendMessage(main, UM_LOADFILES, 1, reinterpret_cast<LPARAM>((pics + "/*.txt").c_str()));
    ASSERT_EQ(Mosaic().GetCount(), 4);
    // Removed only after the load, so the item is still in the list and the failure comes when the
    // step reaches it.
    std::filesystem::remove(gone);
    ASSERT_EQ(ShowFullSize(main, 0), 1);
    ASSERT_TRUE(IsWindowVisible(App().textWindow));
    struct Step {
        const char* name;
        bool textShown;
        const char* firstLine;
    };
    // Starting from a.txt, three steps to the right go through these in order. The readable c.txt
    // between the other two shows that the view recovers, and it puts text on the screen that must
    // not remain when d.txt follows.
    const Step steps[] = {{"b.txt", false, ""}, {"c.txt", true, "third text"}, {"d.txt", false, ""}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        TapKey(main, VK_RIGHT);
        EXPECT_EQ(Mosaic().GetPath(Mosaic().GetCurrent()), pics + "/" + step.name);
        EXPECT_EQ(GetWindowText(main), "Vellumi 1.31 - [" + pics + "/" + step.name + "]");
        // The program stays in the full-size view even when no text is shown, so the next arrow
        // key still steps from file to file.
        EXPECT_EQ(App().fullSizeView, 1);
        // IsWindowVisible returns a BOOL, an integer, so it is turned into a bool before it is
        // compared with one.
        EXPECT_EQ(IsWindowVisible(App().textWindow) != FALSE, step.textShown);
        EXPECT_EQ(App().text.Line(0), step.firstLine);
        EXPECT_FALSE(IsWindowVisible(Mosaic().GetGridWindow()));
    }
    TapKey(main, VK_ESCAPE);
    EXPECT_EQ(App().fullSizeView, 0);
    EXPECT_TRUE(IsWindowVisible(Mosaic().GetGridWindow()));
}

// The scroll message itself carries only 16 bits of thumb position, which ends at 65535. For a
// longer text the view has to get the full position in another way.
TEST_F(PictureCommandsTest, DraggingTheTextsThumbReachesLinesBeyondSixteenBits)
{
    std::string text;
    // Each line holds its own number, so the text at the top shows directly whether the view
    // stands at the right line.
    for (int i = 0; i < 200'000; ++i)
        text += std::to_string(i) + "\n";
    dir.Write("pics/long.log", text);
    SendMessage(main, UM_LOADFILES, 1, reinterpret_cast<LPARAM>((pics + "/*.log").c_str()));
    ASSERT_EQ(Mosaic().GetCount(), 1);
    ASSERT_EQ(ShowFullSize(main, 0), 1);
    const TextView& view = App().text;
    // Has to be beyond the range of 16 bits by far, or the positions below would not test it. One
    // page less than 200000 is expected.
    ASSERT_GT(view.scrollMax, 190'000);
    // 131072 + 3 would turn into 3 if only 16 bits were kept, and 150000 into 18928. The value
    // 65535 is the largest that still fits, and scrollMax is the end of the range.
    for (int line : {150'000, 3, 131'072 + 3, view.scrollMax, 65'535}) {
        ASSERT_TRUE(DragScrollThumb(App().textWindow, {line}));
        EXPECT_EQ(view.topLine, line);
        EXPECT_EQ(GetScrollPos(App().textWindow, SB_VERT), line);
        EXPECT_EQ(view.Line(view.topLine), std::to_string(line));
    }
}

// The same keys have two meanings. While the text is shown Up, Down, Page Up, Page Down, Home and
// End move the text and leave the current item alone. Left and Right step through the items, and
// back in the mosaic Home acts on the items again.
TEST_F(PictureCommandsTest, KeysScrollTheShownTextTheOthersStepThroughTheItemsAndEscGoesBack)
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "line " + std::to_string(i) + "\n";
    const std::string notes = dir.Write("pics/bb.txt", text);
    Mosaic().SetSortMode(kSortByName); // a.bmp, b.bmp, bb.txt, c.bmp (by base name)
    SendMessage(main, UM_LOADFILES, 1, reinterpret_cast<LPARAM>((pics + "/*.*").c_str()));
    ASSERT_EQ(Mosaic().GetCount(), 4);
    ASSERT_EQ(Mosaic().GetPath(2), notes);
    // Opened from the mosaic with Enter, as a user would.
    Mosaic().SetCurrent(2);
    // In the mosaic the key goes to the grid window. While the text is shown, the keys below go to
    // the main window.
    TapKey(Mosaic().GetGridWindow(), VK_RETURN);
    ASSERT_TRUE(IsWindowVisible(App().textWindow));
    const TextView& view = App().text;
    const int page = view.LinesPerPage();
    ASSERT_GT(page, 1);
    ASSERT_LT(3 * page, view.scrollMax);

    struct Case {
        UINT key;
        int topLine;
    };
    // The table is one continuous run, with each top line building on the one before. VK_NEXT is
    // Page Down and VK_PRIOR is Page Up. After End, Down and Page Down stay at scrollMax, and
    // after Home, Up and Page Up stay at 0.
    const Case cases[] = {{VK_NEXT, page},
                          {VK_NEXT, 2 * page},
                          {VK_DOWN, 2 * page + 1},
                          {VK_UP, 2 * page},
                          {VK_PRIOR, page},
                          {VK_END, view.scrollMax},
                          {VK_DOWN, view.scrollMax},
                          {VK_NEXT, view.scrollMax},
                          {VK_HOME, 0},
                          {VK_UP, 0},
                          {VK_PRIOR, 0}};
    for (const Case& c : cases) {
        TapKey(main, c.key);
        EXPECT_EQ(view.topLine, c.topLine) << "key " << c.key;
        EXPECT_EQ(GetScrollPos(App().textWindow, SB_VERT), c.topLine) << "key " << c.key;
        // Item 2 has to remain current, or a key would scroll the text and step to another item at
        // the same time.
        EXPECT_EQ(Mosaic().GetCurrent(), 2) << "key " << c.key;
        EXPECT_TRUE(IsWindowVisible(App().textWindow)) << "key " << c.key;
    }
    // Enter changes nothing; Right shows the next item at full size, Left comes back to the text.
    TapKey(main, VK_RETURN);
    EXPECT_TRUE(IsWindowVisible(App().textWindow));
    TapKey(main, VK_RIGHT);
    EXPECT_EQ(Mosaic().GetCurrent(), 3);
    EXPECT_FALSE(IsWindowVisible(App().textWindow));
    // The item after the text is a bitmap, so the same view now holds a picture and the text
    // window has to give way to it.
    ASSERT_TRUE(App().fullSizePicture);
    TapKey(main, VK_LEFT);
    EXPECT_EQ(Mosaic().GetCurrent(), 2);
    EXPECT_TRUE(IsWindowVisible(App().textWindow));
    // Esc: back to the mosaic, whose keys move the current item again.
    TapKey(main, VK_ESCAPE);
    EXPECT_EQ(App().fullSizeView, 0);
    EXPECT_FALSE(IsWindowVisible(App().textWindow));
    EXPECT_TRUE(IsWindowVisible(Mosaic().GetGridWindow()));
    TapKey(Mosaic().GetGridWindow(), VK_HOME);
    EXPECT_EQ(Mosaic().GetCurrent(), 0);
}

TEST_F(PictureCommandsTest, AHugeFileOfNoPictureTypeShowsItsFirst64MegabytesAndSaysSo)
{
    const std::string image = pics + "/disk.img";
    {
        // The stream is a temporary and is closed at the end of this statement, so the five bytes
        // are in the file before it is resized.
        std::ofstream(image, std::ios::binary) << "head\n";
    }
    // The ull suffix makes the shift a 64-bit one, as the result does not fit into an int. It is
    // 5368709120 bytes, which gives the 5120 MB in the title.
    std::filesystem::resize_file(image, 5ull << 30); // 5 GB, sparse
    SendMessage(main, UM_LOADFILES, 1, reinterpret_cast<LPARAM>((pics + "/*.img").c_str()));
    ASSERT_EQ(Mosaic().GetCount(), 1);
    ASSERT_EQ(ShowFullSize(main, 0), 1);
    // The buffer stops at the limit and does not grow with the file, which would otherwise need 5
    // GB of memory.
    EXPECT_EQ(App().text.buffer.size(), kTextViewLimit);
    EXPECT_EQ(App().text.Line(0), "head");
    EXPECT_EQ(GetWindowText(main), "Vellumi 1.31 - [" + image + " (first 64 MB of 5120 MB shown)]");
}

TEST_F(PictureCommandsTest, RunAssociatedStartsTheProgramWithThePath)
{
    // A program of its own: an executable file is its own program.
    const std::string tool = dir.Write("pics/tool.sh", "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    SendMessage(main, UM_LOADFILES, 1, reinterpret_cast<LPARAM>((pics + "/*.sh").c_str()));
    ASSERT_EQ(Mosaic().GetCount(), 1);
    std::vector<ShellCommand> started;
    // Takes the place of the real start and reports success, so the command is recorded and
    // nothing runs.
    ScopedShellLauncher launcher([&](const ShellCommand& command) {
        started.push_back(command);
        return true;
    });
    SendMessage(main, UM_THUMBRDBLCLK, 0, 0);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, tool);
    // The path appears twice, once as the program to run and once as the argument that names the
    // item.
    EXPECT_EQ(started[0].arguments, std::vector<std::string>{tool});
    // Nothing for an index without an item.
    SendMessage(main, UM_THUMBRDBLCLK, 5, 0);
    // The list still holds the one command from before, so index 5 started nothing.
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(PictureCommandsTest, RunAssociatedStartsTheDesktopEntrysWholeCommandWithThePathAsOneArgument)
{
    // The default application runs through env with arguments of its own; the names of the
    // pictures hold what a shell would act on.
    XdgDesktop desktop;
    // The full path is kept because the command is expected to name env by it. The viewer stays a
    // bare name, as it is only an argument that env looks up.
    const std::string env = desktop.Program("env");
    desktop.Program("viewer");
    desktop.Entry("viewer.desktop", "Exec=env FOO=1 viewer --new-window %f\n");
    desktop.Default("image/bmp", "viewer.desktop");
    // These two names hold semicolons, spaces, a tilde, a dollar sign with brackets and a leading
    // dash. With the three pictures of the fixture they make the 5 items counted below.
    Picture(";rm -rf ~;.bmp");
    Picture("-x $(y).bmp");
    SendMessage(main, UM_LOADFILES, 1, reinterpret_cast<LPARAM>((pics + "/*.bmp").c_str()));
    ASSERT_EQ(Mosaic().GetCount(), 5);
    std::vector<ShellCommand> started;
    ScopedShellLauncher launcher([&](const ShellCommand& command) {
        started.push_back(command);
        return true;
    });
    for (int i = 0; i < Mosaic().GetCount(); ++i) {
        const std::string path = Mosaic().GetPath(i);
        // Emptied in each round, so a size of 1 means one start for this item.
        started.clear();
        SendMessage(main, UM_THUMBRDBLCLK, static_cast<WPARAM>(i), 0);
        ASSERT_EQ(started.size(), 1u) << path;
        // The words of the Exec line stay in order and %f becomes the whole path as a single
        // argument. A name with spaces must not fall apart into several.
        EXPECT_EQ(started[0], (ShellCommand{env, {"FOO=1", "viewer", "--new-window", path}, ""})) << path;
    }
}

// A text editor that runs in a terminal starts in the terminal; without one the user is
// told why nothing opens.
TEST_F(PictureCommandsTest, RunAssociatedStartsATerminalEntryInTheTerminalOrSaysItCannot)
{
    XdgDesktop desktop;
    const std::string vim = desktop.Program("vim");
    // Terminal=true marks a program that needs a terminal around it, so it must not be started on
    // its own.
    desktop.Entry("vim.desktop", "Exec=vim %F\nTerminal=true\n", "Vim");
    desktop.Default("text/plain", "vim.desktop");
    const std::string notes = dir.Write("pics/notes.txt", "words\n");
    SendMessage(main, UM_LOADFILES, 1, reinterpret_cast<LPARAM>((pics + "/*.txt").c_str()));
    ASSERT_EQ(Mosaic().GetCount(), 1);
    std::vector<ShellCommand> started;
    ScopedShellLauncher launcher([&](const ShellCommand& command) {
        started.push_back(command);
        return true;
    });
    std::vector<MessageBoxRequest> boxes;
    {
        // The handler lasts only to the end of this block, which covers the start that has to
        // fail. The second start is expected to show no message.
        ScopedMessageBoxHandler handler([&](const MessageBoxRequest& r) {
            boxes.push_back(r);
            return IDOK;
        });
        SendMessage(main, UM_THUMBRDBLCLK, 0, 0);
    }
    EXPECT_TRUE(started.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Vellumi");
    EXPECT_EQ(boxes[0].text,
              "<" + notes + ">\ncannot be opened: its program runs in a terminal, and no terminal program was found.");

    // The terminal is added after the first attempt has failed, so the search has to be made again
    // at each start and its result must not be remembered.
    const std::string terminal = desktop.Program("x-terminal-emulator");
    SendMessage(main, UM_THUMBRDBLCLK, 0, 0);
    ASSERT_EQ(started.size(), 1u);
    // The terminal becomes the program that is started. The editor follows -e with its full path,
    // and then comes the file that %F stood for.
    EXPECT_EQ(started[0], (ShellCommand{terminal, {"-e", vim, notes}, ""}));
}

} // namespace

// The help in doc/vellumi beside the data directory comes first. A vellumi.html inside the data
// directory is used only while the first is missing, and with neither present the answer is still
// the first place. The scratch directory goes through these states one after another, so the order
// of the steps matters.
TEST(HelpLocation, TheHelpLivesBesideTheDataDirectoryUnlessTheDataDirectoryHoldsItsOwn)
{
    const std::string built = std::string(VELLUMI_BINARY_DIR) + "/share";
    EXPECT_EQ(HelpDirectoryFor(built + "/vellumi"), built + "/doc/vellumi");
    // The build tree has to hold the help file itself, as the comparison of paths above would pass
    // without it.
    ASSERT_TRUE(std::filesystem::is_regular_file(built + "/doc/vellumi/vellumi.html"));
    ScratchDir scratch;
    std::filesystem::create_directory(scratch / "data");
    EXPECT_EQ(HelpDirectoryFor(scratch / "data"), scratch / "doc/vellumi"); // where it ships; missing here
    scratch.Write("data/vellumi.html", "<title>Own help</title>");
    EXPECT_EQ(HelpDirectoryFor(scratch / "data"), scratch / "data");
    std::filesystem::create_directories(scratch / "doc/vellumi");
    scratch.Write("doc/vellumi/vellumi.html", "<title>Shipped help</title>");
    EXPECT_EQ(HelpDirectoryFor(scratch / "data"), scratch / "doc/vellumi");
}
