// Message boxes of the real program take their keys on a desktop (Xvfb with openbox): a box
// raised over a modal dialog, the Size dialog's complaint about a width and the export's
// summary over the path dialog, closes with Return, Space or Escape, and the dialog beneath
// goes on as before.
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/scratch_dir.h"
#include "tests/support/x_program.h"

namespace {

using namespace std::chrono_literals;
using x_session::kProgram;
using x_session::Process;
using x_session::Trimmed;
using x_session::ValueAfter;
using x_session::WaitFor;

const std::string kPictures = std::string(VELLUMI_SOURCE_DIR) + "/tests/app/end_to_end";

class Session {
public:
    Session(const x_session::XServer& x, const ScratchDir& dir) : x_(x), dir_(dir) {}

    bool Start()
    {
        program_ = x_.Start({kProgram, dir_ / "pics"}, dir_.path(), dir_ / "start",
                            {"XDG_CACHE_HOME=" + (dir_ / "cache")});
        main_ = Find("^Vellumi 1\\.31", 30s);
        return !main_.empty();
    }
    // The first visible window whose title matches, or empty after the timeout.
    std::string Find(const std::string& title, std::chrono::milliseconds timeout) const
    {
        std::string found;
        WaitFor(
            [&] {
                found = Trimmed(x_.Run("xdotool search --onlyvisible --name '" + title + "' 2>/dev/null | head -1"));
                return !found.empty() || !program_->Running();
            },
            timeout);
        return found;
    }
    bool Gone(const std::string& title, std::chrono::milliseconds timeout) const
    {
        return WaitFor(
            [&] {
                return Trimmed(x_.Run("xdotool search --onlyvisible --name '" + title + "' 2>/dev/null | head -1"))
                    .empty();
            },
            timeout);
    }
    void Key(const std::string& key) const { x_.Run("xdotool key " + key); }
    void Shot(const std::string& name) const
    {
        x_.Run("import -window root PNG24:" + std::string(VELLUMI_BINARY_DIR) + "/" + name + " 2>/dev/null");
    }
    const std::string& Main() const { return main_; }
    std::optional<int> Quit()
    {
        x_.Run("xdotool windowactivate --sync " + main_ + " 2>/dev/null");
        Key("ctrl+q");
        return program_->WaitForExit(20s);
    }

private:
    const x_session::XServer& x_;
    const ScratchDir& dir_;
    std::unique_ptr<Process> program_;
    std::string main_;
};

} // namespace

TEST(EndToEnd, MessageBoxesOverModalDialogsTakeReturnSpaceAndEscape)
{
    VELLUMI_START_X_SERVER(x);
    VELLUMI_START_WINDOW_MANAGER(x);
    ScratchDir dir;
    for (const char* folder : {"start", "pics", "out"})
        std::filesystem::create_directory(dir / folder);
    for (const char* name : {"sunrise.bmp", "tower.bmp", "field.bmp"})
        std::filesystem::copy_file(kPictures + "/" + name, dir / ("pics/" + std::string(name)));
    dir.Write("start/VELLUMI.INI", "[Settings]\nPathDlgAfterStart=0\nImportantMsg=0\nWildcardSpec=*.bmp\n"
                                   "WndLeft=60\nWndTop=40\nWndRight=860\nWndBottom=640\nCurrExportPath=" +
                                       (dir / "out") + "\n");
    Session session(x, dir);
    ASSERT_TRUE(session.Start()) << "no main window";
    x.Run("xdotool windowactivate --sync " + session.Main() + " 2>/dev/null");

    // The Size dialog with a width it refuses: each key closes the box, and the dialog is
    // still there with the width to mend.
    session.Key("ctrl+i");
    const std::string sizeDialog = session.Find("^Size$", 20s);
    ASSERT_FALSE(sizeDialog.empty()) << "no Size dialog";
    for (const char* key : {"Return", "space", "Escape"}) {
        session.Key("ctrl+a BackSpace 5 Return");
        ASSERT_FALSE(session.Find("^Vellumi$", 10s).empty()) << "no box for the width of 5 (" << key << ")";
        std::this_thread::sleep_for(300ms);
        session.Shot("end_to_end_size_box.png");
        session.Key(key);
        EXPECT_TRUE(session.Gone("^Vellumi$", 5s)) << key << " did not close the box over the Size dialog";
        EXPECT_FALSE(session.Find("^Size$", 2s).empty()) << key << " closed the Size dialog too";
        if (::testing::Test::HasFailure())
            return;
    }
    session.Key("Escape");
    ASSERT_TRUE(session.Gone("^Size$", 5s)) << "Esc did not close the Size dialog";

    // The export of the current picture, gone since the mosaic showed it: the summary box
    // over the path dialog closes with Return, and the path dialog stays.
    for (const char* name : {"sunrise.bmp", "tower.bmp", "field.bmp"})
        std::filesystem::remove(dir / ("pics/" + std::string(name)));
    session.Key("ctrl+x");
    const std::string pathDialog = session.Find("^Export selected", 20s);
    ASSERT_FALSE(pathDialog.empty()) << "no export dialog";
    std::this_thread::sleep_for(500ms);
    // The Export button, at 110, 24 (46 × 14) of the dialog's 162 × 150 units.
    const std::string info = x.Run("xwininfo -id " + pathDialog + " 2>/dev/null");
    const int left = ValueAfter(info, "Absolute upper-left X:");
    const int top = ValueAfter(info, "Absolute upper-left Y:");
    const int width = ValueAfter(info, "Width:");
    const int height = ValueAfter(info, "Height:");
    x.Run("xdotool mousemove " + std::to_string(left + width * 133 / 162) + " " +
          std::to_string(top + height * 31 / 150) + " click 1");
    ASSERT_FALSE(session.Find("^Export Message$", 20s).empty()) << "no summary box";
    std::this_thread::sleep_for(300ms);
    session.Shot("end_to_end_export_box.png");
    session.Key("Return");
    EXPECT_TRUE(session.Gone("^Export Message$", 5s)) << "Return did not close the summary box";
    EXPECT_FALSE(session.Find("^Export selected", 2s).empty()) << "the path dialog closed with the box";
    session.Key("Escape");
    EXPECT_TRUE(session.Gone("^Export selected", 5s)) << "Esc did not close the path dialog";
    EXPECT_EQ(session.Quit(), std::optional<int>(0));
}
