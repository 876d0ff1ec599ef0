// The real program on a desktop: Xvfb with a window manager (openbox), which frames, stacks
// and maximises the windows. The saved rectangle is the main window's whole frame, title bar
// included; Always on Top changes only the stacking; a window closed maximised opens
// maximised and keeps its normal rectangle in the settings. Esc closes only what is open: a
// drop-down list of the Choose Path dialog, a menu of the menu bar.
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/kernel/profile.h"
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

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Box& b)
{
    return out << b.width << "x" << b.height << "+" << b.x << "+" << b.y;
}

// The frame of a managed window: its client area (as the X server places it) widened by the
// frame extents the window manager announces on it. Empty before the manager has framed it.
std::optional<Box> FrameOf(const x_session::XServer& x, const std::string& window)
{
    const std::string info = x.Run("xwininfo -id " + window + " 2>/dev/null");
    const std::string extents = x.Run("xprop -id " + window + " _NET_FRAME_EXTENTS 2>/dev/null");
    const std::size_t equals = extents.find('=');
    if (info.find("IsViewable") == std::string::npos || equals == std::string::npos)
        return std::nullopt;
    int left = 0, right = 0, top = 0, bottom = 0;
    char comma = 0;
    std::istringstream values(extents.substr(equals + 1));
    if (!(values >> left >> comma >> right >> comma >> top >> comma >> bottom))
        return std::nullopt;
    return Box{ValueAfter(info, "Absolute upper-left X:") - left, ValueAfter(info, "Absolute upper-left Y:") - top,
               ValueAfter(info, "Width:") + left + right, ValueAfter(info, "Height:") + top + bottom};
}

std::string WindowState(const x_session::XServer& x, const std::string& window)
{
    return x.Run("xprop -id " + window + " _NET_WM_STATE 2>/dev/null");
}

bool Maximised(const x_session::XServer& x, const std::string& window)
{
    return WindowState(x, window).find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos;
}

class WindowFrameSession {
public:
    WindowFrameSession(const x_session::XServer& x, const ScratchDir& dir) : x_(x), dir_(dir) {}

    // Starts the program in the start directory on the committed pictures and finds its
    // main window.
    bool Start()
    {
        program_ = x_.Start({kProgram, dir_ / "pics"}, dir_.path(), dir_ / "start");
        WaitFor(
            [&] {
                window_ =
                    Trimmed(x_.Run("xdotool search --onlyvisible --name '^Vellumi 1\\.31' 2>/dev/null | head -1"));
                return !window_.empty() || !program_->Running();
            },
            30s);
        return !window_.empty();
    }
    const std::string& Window() const { return window_; }
    // Ctrl+Q, and the status the program ended with.
    std::optional<int> Quit()
    {
        x_.Run("xdotool windowactivate --sync " + window_ + " 2>/dev/null");
        // Pressed and released through the server: a key still down when the program is
        // gone would repeat into the next one.
        x_.Run("xdotool key ctrl+q");
        return program_->WaitForExit(20s);
    }
    // A double click on the title bar, which maximises or restores the window.
    void DoubleClickTitleBar(const Box& frame)
    {
        x_.Run("xdotool mousemove " + std::to_string(frame.x + frame.width / 3) + " " + std::to_string(frame.y + 8) +
               " click --repeat 2 --delay 80 1");
    }

private:
    const x_session::XServer& x_;
    const ScratchDir& dir_;
    std::unique_ptr<Process> program_;
    std::string window_;
};

// The client area of a window, as the X server places it.
std::optional<Box> ClientOf(const x_session::XServer& x, const std::string& window)
{
    const std::string info = x.Run("xwininfo -id " + window + " 2>/dev/null");
    if (info.find("IsViewable") == std::string::npos)
        return std::nullopt;
    return Box{ValueAfter(info, "Absolute upper-left X:"), ValueAfter(info, "Absolute upper-left Y:"),
               ValueAfter(info, "Width:"), ValueAfter(info, "Height:")};
}

TEST(EndToEnd, UnderAWindowManagerTheSavedRectangleIsTheWholeFrameAndMaximisedComesBack)
{
    VELLUMI_START_X_SERVER(x);
    VELLUMI_START_WINDOW_MANAGER(x);
    ScratchDir dir;
    std::filesystem::create_directory(dir / "start");
    std::filesystem::create_directory(dir / "pics");
    std::filesystem::copy_file(kPictures + "/sunrise.bmp", dir / "pics/sunrise.bmp");
    dir.Write("start/VELLUMI.INI", "[Settings]\nPathDlgAfterStart=0\nImportantMsg=0\nWndLeft=100\nWndTop=80\n"
                                   "WndRight=800\nWndBottom=580\n");
    const std::string ini = dir / "start/VELLUMI.INI";
    const auto savedBox = [&] {
        const int left = GetPrivateProfileInt("Settings", "WndLeft", -1, ini);
        const int top = GetPrivateProfileInt("Settings", "WndTop", -1, ini);
        return Box{left, top, GetPrivateProfileInt("Settings", "WndRight", -1, ini) - left,
                   GetPrivateProfileInt("Settings", "WndBottom", -1, ini) - top};
    };
    const Box saved{100, 80, 700, 500};

    // The frame, title bar included, at the saved rectangle.
    WindowFrameSession first(x, dir);
    ASSERT_TRUE(first.Start()) << "no main window";
    const std::string window = first.Window();
    std::optional<Box> frame;
    EXPECT_TRUE(WaitFor([&] { return (frame = FrameOf(x, window)) == saved; }, 20s))
        << "the frame is at " << (frame ? *frame : Box{});
    x.Run("import -window root PNG24:" + std::string(VELLUMI_BINARY_DIR) + "/end_to_end_frame.png 2>/dev/null");

    // Always on Top, six times: the window stays where it is and only its stacking changes.
    x.Run("xdotool windowactivate --sync " + window + " 2>/dev/null");
    for (int toggle = 1; toggle <= 6; ++toggle) {
        x.Run("xdotool key ctrl+t");
        const bool above = toggle % 2 == 1;
        EXPECT_TRUE(WaitFor(
            [&] { return (WindowState(x, window).find("_NET_WM_STATE_ABOVE") != std::string::npos) == above; }, 10s))
            << "toggle " << toggle;
        EXPECT_EQ(FrameOf(x, window), saved) << "toggle " << toggle;
    }
    EXPECT_EQ(Trimmed(x.Run("xdotool search --onlyvisible --name '^Vellumi 1\\.31' 2>/dev/null | head -1")), window)
        << "the window was made anew";

    // Maximised by the user and closed: the normal rectangle is kept, and the state.
    first.DoubleClickTitleBar(saved);
    ASSERT_TRUE(WaitFor([&] { return Maximised(x, window); }, 10s)) << "the window manager did not maximise the window";
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(first.Quit(), std::optional<int>(0));
    EXPECT_EQ(GetPrivateProfileInt("Settings", "WndMaximized", -1, ini), 1);
    EXPECT_EQ(savedBox(), saved);

    // Started again, it is maximised; restored, it is at its normal rectangle.
    WindowFrameSession second(x, dir);
    ASSERT_TRUE(second.Start()) << "no main window the second time";
    EXPECT_TRUE(WaitFor([&] { return Maximised(x, second.Window()); }, 20s)) << "not maximised the second time";
    std::this_thread::sleep_for(500ms);
    const std::optional<Box> maximised = FrameOf(x, second.Window());
    ASSERT_TRUE(maximised.has_value());
    second.DoubleClickTitleBar(*maximised);
    EXPECT_TRUE(WaitFor([&] { return !Maximised(x, second.Window()) && FrameOf(x, second.Window()) == saved; }, 10s))
        << "restored, the frame is at " << FrameOf(x, second.Window()).value_or(Box{});
    ASSERT_EQ(second.Quit(), std::optional<int>(0));
    EXPECT_EQ(GetPrivateProfileInt("Settings", "WndMaximized", -1, ini), 0);
    EXPECT_EQ(savedBox(), saved);
}

TEST(EndToEnd, EscClosesOnlyTheOpenDropDownListOrMenuAndTheNextKeyWorks)
{
    VELLUMI_START_X_SERVER(x);
    VELLUMI_START_WINDOW_MANAGER(x);
    ScratchDir dir;
    std::filesystem::create_directory(dir / "start");
    std::filesystem::create_directory(dir / "pics");
    for (const char* name : {"sunrise.bmp", "tower.bmp", "field.bmp"})
        std::filesystem::copy_file(kPictures + "/" + name, dir / ("pics/" + std::string(name)));
    dir.Write("start/VELLUMI.INI", "[Settings]\nPathDlgAfterStart=0\nImportantMsg=0\nWndLeft=100\nWndTop=80\n"
                                   "WndRight=800\nWndBottom=580\nWildcardSpec=*.bmp\n");
    WindowFrameSession session(x, dir);
    ASSERT_TRUE(session.Start()) << "no main window";
    const std::string window = session.Window();
    std::optional<Box> client;
    ASSERT_TRUE(WaitFor([&] { return (client = ClientOf(x, window)).has_value() && client->x > 100; }, 20s));
    const auto title = [&] { return Trimmed(x.Run("xdotool getwindowname " + window)); };
    const auto click = [&](int cx, int cy) {
        x.Run("xdotool mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " click 1");
        std::this_thread::sleep_for(600ms);
    };

    // The keys are in the mosaic: Right moves to the next picture.
    x.Run("xdotool windowactivate --sync " + window + " 2>/dev/null");
    click(client->x + client->width - 40, client->y + client->height - 40);
    const std::string first = title();
    x.Run("xdotool key Right");
    ASSERT_TRUE(WaitFor([&] { return title() != first; }, 10s)) << "Right does nothing in the mosaic";

    // A menu of the menu bar opened and closed with Esc: the next Right moves on again.
    const std::string beforeMenu = title();
    click(client->x + 20, client->y + 10); // "File"
    x.Run("xdotool key Escape");
    std::this_thread::sleep_for(400ms);
    x.Run("xdotool key Right");
    EXPECT_TRUE(WaitFor([&] { return title() != beforeMenu; }, 10s)) << "the key after Esc in a menu was swallowed";

    // The Choose Path dialog: Esc in its open Drives list closes the list; the next Esc the dialog.
    x.Run("xdotool key ctrl+p");
    std::string dialog;
    ASSERT_TRUE(WaitFor(
        [&] {
            dialog = Trimmed(x.Run("xdotool search --onlyvisible --name '^Choose Path$' 2>/dev/null | head -1"));
            return !dialog.empty();
        },
        20s))
        << "no Choose Path dialog";
    std::optional<Box> area;
    ASSERT_TRUE(WaitFor([&] { return (area = ClientOf(x, dialog)).has_value(); }, 10s));
    x.Run("import -window root PNG24:" + std::string(VELLUMI_BINARY_DIR) + "/end_to_end_path_dialog.png 2>/dev/null");
    // The Drives list lies near the bottom of the dialog, below its label, at the left.
    click(area->x + 60, area->y + area->height - 40);
    x.Run("xdotool key Escape");
    std::this_thread::sleep_for(800ms);
    EXPECT_FALSE(Trimmed(x.Run("xdotool search --onlyvisible --name '^Choose Path$' 2>/dev/null | head -1")).empty())
        << "Esc in the open list closed the dialog";
    x.Run("xdotool key Escape");
    EXPECT_TRUE(WaitFor(
        [&] {
            return Trimmed(x.Run("xdotool search --onlyvisible --name '^Choose Path$' 2>/dev/null | head -1")).empty();
        },
        10s))
        << "the second Esc did not close the dialog";
    EXPECT_EQ(session.Quit(), std::optional<int>(0));
}

} // namespace
