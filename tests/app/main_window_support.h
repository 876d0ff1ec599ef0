// A started main window for the tests: a scratch start directory with its INI file, a
// picture directory, and the program's state torn down afterwards.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "mosaic/decoder_pool.h"
#include "mosaic/mosaic_wnd.h"
#include "platform/kernel/working_dir.h"
#include "platform/user/dialogs/dialog.h"
#include "platform/user/dialogs/dialog_messages.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/user/message_loop.h"
#include "tests/mosaic/mosaic_test_support.h"
#include "tests/support/scratch_dir.h"

// The index of an entry of a list box or combo box of the dialog; -1 when it is not there.
inline int ListIndexOf(HWND dialog, int id, std::string_view text, bool combo)
{
    const LRESULT count = SendDlgItemMessage(dialog, id, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
        const LRESULT length = SendDlgItemMessage(dialog, id, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, i, 0);
        std::string entry(static_cast<std::size_t>(std::max<LRESULT>(length, 0)), '\0');
        SendDlgItemMessage(dialog, id, combo ? CB_GETLBTEXT : LB_GETTEXT, i, reinterpret_cast<LPARAM>(entry.data()));
        if (entry == text)
            return i;
    }
    return -1;
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousDir = GetWorkingDirectory().value_or("/");
        std::filesystem::create_directory(dir / "start");
        std::filesystem::create_directory(dir / "pics");
        ASSERT_TRUE(ChangeDirectory(dir / "start"));
        start = std::filesystem::canonical(dir / "start").string();
        pics = std::filesystem::canonical(dir / "pics").string();
        if (const char* old = std::getenv("VELLUMI_WINDIR"))
            previousWindir = old;
        ::setenv("VELLUMI_WINDIR", pics.c_str(), 1);
    }
    void TearDown() override
    {
        Quit();
        // The decodes the program's end left running finish before the next test.
        SharedDecoderPool()->WaitForRunningJobs();
        ChangeDirectory(previousDir);
        if (previousWindir)
            ::setenv("VELLUMI_WINDIR", previousWindir->c_str(), 1);
        else
            ::unsetenv("VELLUMI_WINDIR");
    }

    // The INI file of the start directory: the given lines of "Settings", with the notice
    // and the path dialog switched off unless the lines say otherwise.
    void WriteIni(const std::string& lines = "")
    {
        std::string text = "[Settings]\n" + lines;
        if (lines.find("ImportantMsg") == std::string::npos)
            text += "ImportantMsg=0\n";
        if (lines.find("PathDlgAfterStart") == std::string::npos)
            text += "PathDlgAfterStart=0\n";
        dir.Write("start/VELLUMI.INI", text);
    }
    std::string Picture(const std::string& name, int width = 40, int height = 30)
    {
        return testing_mosaic::WriteBmp(pics + "/" + name, width, height);
    }

    // Starts the program as RunVellumi does, without its message loop.
    HWND Start(const std::string& argument = "")
    {
        main = StartVellumi(argument);
        return main;
    }
    MosaicWnd& Mosaic() { return *App().mainMosaic; }
    // Runs the loop until every item has its thumbnail.
    bool WaitForThumbnails()
    {
        return PumpMessagesUntil([] {
            MosaicWnd* mosaic = App().mainMosaic.get();
            return mosaic != nullptr && mosaic->Loader().loaderActive == 0 && mosaic->Loader().timerRunning == 0;
        });
    }
    void Quit()
    {
        if (main != nullptr && IsWindow(main))
            DestroyWindow(main);
        main = nullptr;
        PumpMessages();
        if (PendingQuitCode())
            RunMessageLoop(); // takes the quit of the window's end at once
        ResetApp();
    }

    ScratchDir dir;
    std::string start;
    std::string pics;
    HWND main = nullptr;
    std::string previousDir;
    std::optional<std::string> previousWindir;
};
