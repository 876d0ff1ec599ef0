// An animated GIF in the real program on Xvfb with a window manager (openbox): shown at full
// size it changes on the screen over time, and back in the mosaic it stands still.
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <thread>

#include "tests/support/qt_glue.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/x_program.h"

namespace {

using namespace std::chrono_literals;
using x_session::kProgram;
using x_session::Trimmed;
using x_session::WaitFor;

} // namespace

TEST(EndToEnd, AnAnimatedGifPlaysInTheFullSizeViewAndStopsInTheMosaic)
{
    VELLUMI_START_X_SERVER(x);
    VELLUMI_START_WINDOW_MANAGER(x);
    VELLUMI_REQUIRE_TOOLS("import", "convert");
    ScratchDir dir;
    std::filesystem::create_directory(dir / "start");
    std::filesystem::create_directory(dir / "pics");
    const std::string picture = std::filesystem::canonical(dir / "pics").string() + "/blink.gif";
    // Three frames of 200 × 150, a fifth of a second each, looping for ever.
    x_session::Output("convert -delay 20 -loop 0 -size 200x150 xc:red xc:lime xc:blue " + picture);
    ASSERT_TRUE(std::filesystem::exists(picture));
    dir.Write("start/VELLUMI.INI", "[Settings]\nPathDlgAfterStart=0\nImportantMsg=0\nWndLeft=0\nWndTop=0\n"
                                   "WndRight=630\nWndBottom=310\nShowStreched=0\n");
    const auto program = x.Start({kProgram, dir / "pics"}, dir.path(), dir / "start");
    std::string window;
    ASSERT_TRUE(WaitFor(
                    [&] {
                        window = Trimmed(
                            x.Run("xdotool search --onlyvisible --name '^Vellumi 1\\.31' 2>/dev/null | head -1"));
                        return !window.empty() || !program->Running();
                    },
                    30s) &&
                !window.empty())
        << "no main window";

    // The colour in the middle of the window, where the centred picture lies.
    auto middle = [&] {
        const std::string path = dir / "shot.png";
        x.Run("import -window " + window + " PNG24:" + path + " 2>/dev/null");
        const QImage shot = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
        return shot.isNull() ? QRgb{0} : shot.pixel(shot.width() / 2, shot.height() / 2) & 0xFFFFFF;
    };
    x.Run("xdotool windowactivate --sync " + window + " 2>/dev/null");
    x.Run("xdotool key Return");
    ASSERT_TRUE(WaitFor(
        [&] { return Trimmed(x.Run("xdotool getwindowname " + window)) == "Vellumi 1.31 - [" + picture + "]"; }, 15s));
    // Over time every frame's colour is seen.
    std::set<QRgb> seen;
    WaitFor(
        [&] {
            seen.insert(middle());
            return seen.count(0xFF0000) && seen.count(0x00FF00) && seen.count(0x0000FF);
        },
        20s);
    EXPECT_TRUE(seen.count(0xFF0000)) << "red not seen";
    EXPECT_TRUE(seen.count(0x00FF00)) << "green not seen";
    EXPECT_TRUE(seen.count(0x0000FF)) << "blue not seen";

    // Esc: the mosaic, which stays as it is.
    x.Run("xdotool key Escape");
    ASSERT_TRUE(WaitFor([&] { return !seen.count(middle()); }, 10s)) << "the picture stays in the middle";
    std::this_thread::sleep_for(500ms);
    const std::string first = dir / "mosaic1.png";
    const std::string second = dir / "mosaic2.png";
    x.Run("import -window " + window + " PNG24:" + first + " 2>/dev/null");
    std::this_thread::sleep_for(700ms);
    x.Run("import -window " + window + " PNG24:" + second + " 2>/dev/null");
    const QImage a(QString::fromStdString(first));
    const QImage b(QString::fromStdString(second));
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a, b) << "the mosaic changed after the view was left";

    x.Run("xdotool key ctrl+q");
    EXPECT_EQ(program->WaitForExit(20s), 0);
}
