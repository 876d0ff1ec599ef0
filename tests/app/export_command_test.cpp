// The Export button of the path dialog: the options of the target format, then the export
// of the marked pictures and the current one into the directory the dialog shows.
#include <filesystem>
#include <functional>

#include "app/path_dialog.h"
#include "mosaic/slide_file.h"
#include "platform/shell/commdlg.h"
#include "platform/user/dialogs/dialog.h"
#include "platform/user/dialogs/dialog_script.h"
#include "resources/codec_dialogs.h"
#include "resources/dialogs.h"
#include "tests/app/main_window_support.h"

namespace {

class ExportCommandTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
            Picture(name, 40, 30);
        out = pics + "/out";
        std::filesystem::create_directory(out);
        WriteIni("CurrPath=" + pics + "\nCurrExportPath=" + out + "\nWildcardSpec=*.bmp\n");
        ASSERT_NE(Start(), nullptr);
        SendMessage(main, UM_LOADFILES, 1, reinterpret_cast<LPARAM>((pics + "/*.bmp").c_str()));
        Mosaic().SetCurrent(IndexOf("b.bmp"));
    }
    // The display position of a picture (the directory's order is the file system's).
    int IndexOf(const std::string& name)
    {
        for (int i = 0; i < Mosaic().GetCount(); ++i)
            if (Mosaic().GetPath(i) == pics + "/" + name)
                return i;
        return -1;
    }
    // Runs the export dialog: the type chosen, Export pressed, the options dialog answered.
    void Export(const std::string& type, int optionsAnswer, std::vector<std::string>& dialogs)
    {
        ScopedDialogScript script([&](HWND dialog) {
            const std::string caption = GetWindowText(dialog);
            dialogs.push_back(caption);
            if (caption != "Export selected File(s) ...") {
                ClickDlgItem(dialog, optionsAnswer);
                return;
            }
            ASSERT_TRUE(SelectDlgListItem(dialog, kFileTypeBox, ListIndexOf(dialog, kFileTypeBox, type, true)));
            ClickDlgItem(dialog, kPathExportButton);
            ClickDlgItem(dialog, IDCANCEL);
        });
        ChooseExport(main);
    }
    std::set<std::string> Written() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(out))
            names.insert(entry.path().filename().string());
        return names;
    }
    std::string out;
};

} // namespace

TEST_F(ExportCommandTest, TheOptionsDialogComesFirstAndTheSelectionGoesIntoTheShownDirectory)
{
    Mosaic().MarkItem(IndexOf("c.bmp"));
    std::vector<std::string> dialogs;
    Export("*.pcx", IDOK, dialogs);
    EXPECT_EQ(dialogs, (std::vector<std::string>{"Export selected File(s) ...", "PCX-export"}));
    EXPECT_EQ(Written(), (std::set<std::string>{"b.pcx", "c.pcx"}));
}

TEST_F(ExportCommandTest, ACancelledOptionsDialogExportsNothing)
{
    std::vector<std::string> dialogs;
    Export("*.tif", IDCANCEL, dialogs);
    EXPECT_EQ(dialogs, (std::vector<std::string>{"Export selected File(s) ...", "TIFF-export"}));
    EXPECT_TRUE(Written().empty());
}

// However the export dialog ends (Close after an export, Esc, the hidden OK, the hidden type
// edit losing the focus), the main mosaic keeps its place: the directory, its marks, the
// current item and the settings that name them. Only the export target changes.
TEST_F(ExportCommandTest, TheDialogLeavesTheMainMosaicAndItsSettingsAsTheyWere)
{
    struct Case {
        const char* name;
        std::function<void(HWND)> end;
    };
    const Case cases[] = {
        {"Close after an export",
         [](HWND dialog) {
             ClickDlgItem(dialog, kPathExportButton);
             ClickDlgItem(dialog, IDCANCEL);
         }},
        {"Esc without an export", [](HWND dialog) { PressDialogKey(dialog, DialogKey::Escape); }},
        {"the hidden OK", [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDOK, 0); }},
        {"the hidden type edit losing the focus",
         [](HWND dialog) {
             SetDlgItemText(dialog, kPathTypeEdit, "*.gif");
             SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kPathTypeEdit, EN_KILLFOCUS),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, kPathTypeEdit)));
             ClickDlgItem(dialog, IDCANCEL);
         }},
    };
    const std::string title = GetWindowText(main);
    const std::string lastLoaded(App().strings.lastLoadedSpec.View());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mosaic().ClearMarks();
        Mosaic().MarkItem(IndexOf("c.bmp"));
        Mosaic().SetCurrent(IndexOf("b.bmp"));
        ScopedDialogScript script([&](HWND dialog) {
            if (GetWindowText(dialog) != "Export selected File(s) ...") {
                ClickDlgItem(dialog, IDOK); // the options of the target format
                return;
            }
            ASSERT_TRUE(SelectDlgListItem(dialog, kFileTypeBox, ListIndexOf(dialog, kFileTypeBox, "*.pcx", true)));
            c.end(dialog);
        });
        ChooseExport(main);
        EXPECT_EQ(Mosaic().GetCount(), 3);
        EXPECT_EQ(Mosaic().GetPath(Mosaic().GetCurrent()), pics + "/b.bmp");
        EXPECT_EQ(Mosaic().GetMarkedCount(), 1);
        const SlideFile* marked = Mosaic().GetItem(IndexOf("c.bmp"));
        ASSERT_NE(marked, nullptr);
        EXPECT_TRUE(marked->marked);
        EXPECT_EQ(App().settings.currPath.View(), pics);
        EXPECT_EQ(App().settings.wildcardSpec.View(), "*.bmp");
        EXPECT_EQ(App().strings.lastLoadedSpec.View(), lastLoaded);
        EXPECT_EQ(GetWindowText(main), title);
        EXPECT_EQ(App().settings.currExportPath.View(), out);
    }
    // The next export still works on the pictures of the main mosaic.
    std::vector<std::string> dialogs;
    Export("*.tif", IDOK, dialogs);
    EXPECT_TRUE(Written().count("b.tif") == 1 && Written().count("c.tif") == 1);
}

// The program keeps what an export leaves for the next one: the PCX and TIFF dialogs show the
// depth of the last picture written in their format, the JPEG dialog the quality it was left
// at; the dialogs' own choices start afresh each time.
TEST_F(ExportCommandTest, TheProgramKeepsTheDepthsAndTheJpegQualityBetweenExports)
{
    struct Shown {
        std::string pcxDepth, tiffDepth;
        UINT jpegQuality = 0;
        bool rle = false;
    };
    auto exportAs = [&](const std::string& type, Shown& shown, std::function<void(HWND)> act) {
        ScopedDialogScript script([&](HWND dialog) {
            const std::string caption = GetWindowText(dialog);
            if (caption == "Export selected File(s) ...") {
                ASSERT_TRUE(SelectDlgListItem(dialog, kFileTypeBox, ListIndexOf(dialog, kFileTypeBox, type, true)));
                ClickDlgItem(dialog, kPathExportButton);
                ClickDlgItem(dialog, IDCANCEL);
                return;
            }
            if (caption == "PCX-export") {
                shown.pcxDepth = GetDlgItemText(dialog, kPcxDepthText);
                shown.rle = IsDlgButtonChecked(dialog, kPcxRleRadio) == BST_CHECKED;
            } else if (caption == "TIFF-export") {
                shown.tiffDepth = GetDlgItemText(dialog, kTiffDepthText);
            } else if (caption == "JPEG-export") {
                shown.jpegQuality = GetDlgItemInt(dialog, kJpegQualityNumber, nullptr, FALSE);
            }
            act(dialog);
            ClickDlgItem(dialog, IDOK);
        });
        ChooseExport(main);
    };
    Shown first, second;
    exportAs("*.pcx", first, [](HWND dialog) { ClickDlgItem(dialog, kPcxRawRadio); });
    exportAs("*.tif", first, [](HWND) {});
    exportAs("*.jpg", first, [](HWND dialog) { ScrollDlgItem(dialog, kJpegQualityBar, SB_THUMBTRACK, 60); });
    EXPECT_EQ(first.pcxDepth, "0");
    EXPECT_EQ(first.tiffDepth, "0");
    EXPECT_EQ(first.jpegQuality, 100u);
    exportAs("*.pcx", second, [](HWND) {});
    exportAs("*.tif", second, [](HWND) {});
    exportAs("*.jpg", second, [](HWND) {});
    EXPECT_EQ(second.pcxDepth, "24");
    EXPECT_TRUE(second.rle); // raw the time before
    EXPECT_EQ(second.tiffDepth, "24");
    EXPECT_EQ(second.jpegQuality, 60u);
    EXPECT_EQ(Written(), (std::set<std::string>{"b.pcx", "b.tif", "b.jpg"}));
}
