// On a real X server the main window says which desktop entry it belongs to (its class is
// the entry's StartupWMClass) and carries the program icon, so that a dock shows our icon
// and groups the window with its launcher.
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"
#include "tests/support/x_program.h"

namespace {

using namespace std::chrono_literals;
using x_session::kProgram;
using x_session::WaitFor;

} // namespace

TEST(EndToEnd, TheWindowHasTheDesktopEntrysClassAndTheProgramIcon)
{
    VELLUMI_START_X_SERVER(x);
    VELLUMI_REQUIRE_TOOLS("xprop");
    ScratchDir dir;
    std::filesystem::create_directories(dir / "start");
    dir.Write("start/VELLUMI.INI", "[Settings]\nPathDlgAfterStart=0\nImportantMsg=0\n");
    const auto program = x.Start({kProgram, dir / "start"}, dir.path(), dir / "start");

    std::string window;
    ASSERT_TRUE(WaitFor(
        [&] {
            window = x.Run("xdotool search --name '^Vellumi 1\\.' 2>/dev/null | head -1");
            while (!window.empty() && window.back() == '\n')
                window.pop_back();
            return !window.empty() || !program->Running();
        },
        30s));
    ASSERT_FALSE(window.empty()) << "the program ended without a window";

    // WM_CLASS holds the instance and then the class; the class is the entry's.
    const std::string wmClass = x.Run("xprop -id " + window + " WM_CLASS");
    EXPECT_NE(wmClass.find(", \"vellumi\"\n"), std::string::npos) << wmClass;
    // The icon as the window manager reads it: icon 130 at 32 x 32 pixels among its sizes.
    const std::string icon = x.Run("xprop -id " + window + " _NET_WM_ICON");
    EXPECT_NE(icon.find("Icon (32 x 32)"), std::string::npos) << icon.substr(0, 200);
    program->Kill();
}
