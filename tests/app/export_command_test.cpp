// The Export button of the path dialog: the options of the target format, then the export
// of the marked pictures and the current one into the directory the dialog shows.
#include <filesystem>

#include "app/path_dialog.h"
#include "platform/shell/commdlg.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_script.h"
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
