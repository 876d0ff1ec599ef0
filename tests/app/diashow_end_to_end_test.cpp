// The slide show in the real program on a real X server: a thumbnail dragged with the mouse
// from the main mosaic into the diashow strip, the show saved through the save dialog, and
// the .dia file read back; then a thumbnail dragged out to another program's window.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "mosaic/diashow_file.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/x_session.h"

namespace {

using namespace std::chrono_literals;
using x_session::WaitFor;

const std::string kProgram = std::string(VELLUMI_BINARY_DIR) + "/bin/vellumi-bin";
const std::string kHelper = std::string(VELLUMI_BINARY_DIR) + "/bin/vellumi_drag_helper";
const std::string kPictures = std::string(VELLUMI_SOURCE_DIR) + "/tests/app/end_to_end";

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

Geometry WindowGeometry(const x_session::XServer& x, const std::string& window)
{
    Geometry g;
    const std::string text = x.Run("xdotool getwindowgeometry --shell " + window);
    auto value = [&](const char* key) {
        const std::size_t at = text.find("\n" + std::string(key) + "=");
        return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + std::strlen(key) + 2);
    };
    g.x = value("X");
    g.y = value("Y");
    g.width = value("WIDTH");
    g.height = value("HEIGHT");
    return g;
}

std::string FindWindow(const x_session::XServer& x, const std::string& namePattern)
{
    std::string window = x.Run("xdotool search --name '" + namePattern + "' 2>/dev/null | head -1");
    while (!window.empty() && window.back() == '\n')
        window.pop_back();
    return window;
}

// Press, a few moves, release: the way a hand drags.
void Drag(const x_session::XServer& x, int fromX, int fromY, int toX, int toY)
{
    x.Run("xdotool mousemove " + std::to_string(fromX) + " " + std::to_string(fromY) + " mousedown 1");
    std::this_thread::sleep_for(200ms);
    for (int i = 1; i <= 10; ++i) {
        x.Run("xdotool mousemove " + std::to_string(fromX + (toX - fromX) * i / 10) + " " +
              std::to_string(fromY + (toY - fromY) * i / 10));
        std::this_thread::sleep_for(60ms);
    }
    std::this_thread::sleep_for(200ms);
    x.Run("xdotool mouseup 1");
    std::this_thread::sleep_for(500ms);
}

class DiashowEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(dir / "start");
        std::filesystem::create_directory(dir / "pics");
        std::filesystem::create_directory(dir / "runtime");
        std::filesystem::permissions(dir / "runtime", std::filesystem::perms::owner_all);
        start = std::filesystem::canonical(dir / "start").string();
        pics = std::filesystem::canonical(dir / "pics").string();
        for (const char* name : {"sunrise.bmp", "tower.bmp", "field.bmp", "banner.bmp"})
            std::filesystem::copy_file(kPictures + "/" + name, pics + "/" + name);
        // The file dialogs start in CurrPath, the picture directory.
        dir.Write("start/VELLUMI.INI", "[Settings]\nPathDlgAfterStart=0\nImportantMsg=0\nWndLeft=0\nWndTop=0\n"
                                       "WndRight=630\nWndBottom=420\nCurrPath=" +
                                           pics + "\n");
    }
    // The program on the server with the pictures as its argument; its window.
    std::string StartProgram(const x_session::XServer& x)
    {
        program = std::make_unique<x_session::Process>(
            std::vector<std::string>{kProgram, pics},
            std::vector<std::string>{"DISPLAY=" + x.display, "QT_QPA_PLATFORM=xcb",
                                     "XDG_RUNTIME_DIR=" + (dir / "runtime"),
                                     // The X libraries keep memory to the end; the headless suites
                                     // check the program's own leaks.
                                     "ASAN_OPTIONS=detect_leaks=0"},
            start);
        std::string window;
        WaitFor(
            [&] {
                window = FindWindow(x, "^Vellumi 1\\.31");
                return !window.empty() || !program->Running();
            },
            30s);
        // The thumbnails are made and painted.
        std::this_thread::sleep_for(2500ms);
        return window;
    }

    ScratchDir dir;
    std::string start;
    std::string pics;
    std::unique_ptr<x_session::Process> program;
};

} // namespace

TEST_F(DiashowEndToEnd, AThumbnailDraggedIntoTheStripIsSavedInTheShow)
{
    VELLUMI_START_X_SERVER(x);
    const std::string window = StartProgram(x);
    ASSERT_FALSE(window.empty()) << "the program ended without a window";
    x.Run("xdotool windowfocus --sync " + window + " 2>/dev/null");
    const Geometry g = WindowGeometry(x, window);
    ASSERT_GT(g.height, 300);

    // Ctrl+N makes the strip at the bottom of the window.
    x.Run("xdotool mousemove " + std::to_string(g.x + g.width - 30) + " " + std::to_string(g.y + 60) + " click 1");
    x.Run("xdotool key ctrl+n");
    std::this_thread::sleep_for(800ms);

    // The first thumbnail (its cell begins a few pixels below the menu bar) into the strip.
    Drag(x, g.x + 40, g.y + 50, g.x + 200, g.y + g.height - 40);

    // Ctrl+S asks for the name of the new show; the typed name gets its extension.
    const std::string typed = pics + "/my show";
    x.Run("xdotool key ctrl+s");
    std::string dialog;
    ASSERT_TRUE(WaitFor([&] { return !(dialog = FindWindow(x, "^Save DiaShow$")).empty(); }, 10s)) << "no save dialog";
    std::this_thread::sleep_for(500ms);
    // The field holds the pattern: the typed name replaces it.
    x.Run("xdotool key ctrl+a");
    x.Run("xdotool type --delay 20 '" + typed + "'");
    x.Run("xdotool key Return");
    const std::string show = typed + ".dia";
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(show); }, 10s)) << "the show was not saved";
    const auto content = ReadDiashowFile(show);
    ASSERT_TRUE(content);
    ASSERT_EQ(content->specs.size(), 1u);
    EXPECT_EQ(content->count, 1);
    EXPECT_EQ(std::filesystem::path(content->specs[0]).parent_path().string(), pics);
    EXPECT_TRUE(std::filesystem::exists(content->specs[0]));
    const std::string text = dir.Read("pics/my show.dia");
    EXPECT_EQ(text, "1\r\n" + content->specs[0] + "\r\n");

    // Saved: Ctrl+Q ends the program without a question.
    x.Run("xdotool key ctrl+q");
    const auto status = program->WaitForExit(15s);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 0);
}

TEST_F(DiashowEndToEnd, AThumbnailDraggedOutOfTheProgramReachesAnotherProgram)
{
    VELLUMI_START_X_SERVER(x);
    x_session::Process target({kHelper, "target", "760", "100"}, x.Environment());
    ASSERT_TRUE(target.WaitForOutput("ready", 20s)) << target.Written();
    const std::string window = StartProgram(x);
    ASSERT_FALSE(window.empty()) << "the program ended without a window";
    const Geometry g = WindowGeometry(x, window);

    Drag(x, g.x + 40, g.y + 50, 860, 200);
    ASSERT_TRUE(target.WaitForOutput("action", 10s)) << target.Written();
    const std::string& dropped = target.Written();
    EXPECT_NE(dropped.find("dropped file://" + pics + "/"), std::string::npos) << dropped;
    EXPECT_NE(dropped.find(".bmp\n"), std::string::npos) << dropped;
    EXPECT_NE(dropped.find("action copy"), std::string::npos) << dropped;
    x.Run("xdotool key ctrl+q");
    EXPECT_TRUE(program->WaitForExit(15s).has_value());
}
