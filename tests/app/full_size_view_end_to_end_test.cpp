// The full-size view of a large JPEG in the real program on Xvfb with a window manager
// (openbox): + zooms in, 0 fits, 1 shows 100 %, a drag pans, F11 covers the screen and Esc
// gives the window back, then closes the view; each step checked by a screenshot and the
// title.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>

#include "platform/kernel/profile.h"
#include "tests/support/qt_glue.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/x_program.h"

namespace {

using namespace std::chrono_literals;
using x_session::kProgram;
using x_session::Process;
using x_session::Trimmed;
using x_session::ValueAfter;
using x_session::WaitFor;

// The picture: left half red, right half blue, a green band along the top, a white square
// in the middle.
constexpr int kWidth = 3000;
constexpr int kHeight = 2000;
constexpr int kBand = 200;
constexpr int kSquare = 200;

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Box&) const = default;
};

// The program's own window (inside the window manager's frame), in screen coordinates.
Box InnerOf(const x_session::XServer& x, const std::string& window)
{
    const std::string info = x.Run("xwininfo -id " + window + " 2>/dev/null");
    return Box{ValueAfter(info, "Absolute upper-left X:"), ValueAfter(info, "Absolute upper-left Y:"),
               ValueAfter(info, "Width:"), ValueAfter(info, "Height:")};
}

bool Near(QRgb p, int r, int g, int b, int tolerance = 48)
{
    return std::abs(qRed(p) - r) <= tolerance && std::abs(qGreen(p) - g) <= tolerance &&
           std::abs(qBlue(p) - b) <= tolerance;
}
bool Red(QRgb p) { return Near(p, 255, 0, 0); }
bool Blue(QRgb p) { return Near(p, 0, 0, 255); }
bool Green(QRgb p) { return Near(p, 0, 255, 0); }
bool White(QRgb p) { return Near(p, 255, 255, 255, 24); }
bool Black(QRgb p) { return Near(p, 0, 0, 0, 8); }

class ViewerSession {
public:
    ViewerSession(const x_session::XServer& x, const ScratchDir& dir) : x_(x), dir_(dir) {}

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
    std::string Title() const { return Trimmed(x_.Run("xdotool getwindowname " + window_)); }
    bool WaitForTitle(const std::string& title) const
    {
        return WaitFor([&] { return Title() == title; }, 15s);
    }
    // A key pressed and released through the server, to the focused main window.
    void Key(const std::string& key) const
    {
        x_.Run("xdotool windowactivate --sync " + window_ + " 2>/dev/null");
        x_.Run("xdotool key " + key);
    }
    QImage Shot(const std::string& name) const
    {
        const std::string path = dir_ / name;
        x_.Run("import -window root PNG24:" + path + " 2>/dev/null");
        return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    }
    std::optional<int> Quit()
    {
        Key("ctrl+q");
        return program_->WaitForExit(20s);
    }

private:
    const x_session::XServer& x_;
    const ScratchDir& dir_;
    std::unique_ptr<Process> program_;
    std::string window_;
};

// The length of the run of white pixels through (x, y) along the row.
int WhiteRunAt(const QImage& shot, int x, int y)
{
    if (!White(shot.pixel(x, y)))
        return 0;
    int left = x;
    int right = x;
    while (left > 0 && White(shot.pixel(left - 1, y)))
        --left;
    while (right + 1 < shot.width() && White(shot.pixel(right + 1, y)))
        ++right;
    return right - left + 1;
}

TEST(EndToEnd, ALargeJpegZoomsPansAndGoesFullScreenUnderAWindowManager)
{
    VELLUMI_START_X_SERVER(x);
    VELLUMI_START_WINDOW_MANAGER(x);
    VELLUMI_REQUIRE_TOOLS("import", "convert", "xwininfo");
    ScratchDir dir;
    std::filesystem::create_directory(dir / "start");
    std::filesystem::create_directory(dir / "pics");
    const std::string picture = std::filesystem::canonical(dir / "pics").string() + "/large.jpg";
    x_session::Output("convert -size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                      " xc:red -fill blue -draw 'rectangle 1500,0 2999,1999' -fill lime -draw 'rectangle 0,0 2999," +
                      std::to_string(kBand - 1) + "' -fill white -draw 'rectangle 1400,900 1599,1099' -quality 95 " +
                      picture);
    ASSERT_TRUE(std::filesystem::exists(picture));
    dir.Write("start/VELLUMI.INI", "[Settings]\nPathDlgAfterStart=0\nImportantMsg=0\nWndLeft=0\nWndTop=0\n"
                                   "WndRight=630\nWndBottom=310\nShowStreched=0\n");

    ViewerSession viewer(x, dir);
    ASSERT_TRUE(viewer.Start()) << "no main window";
    const std::string path = "Vellumi 1.31 - [" + picture + "]";

    // Enter: the picture at 100 %, centred, the white square in the middle of the client area.
    viewer.Key("Return");
    ASSERT_TRUE(viewer.WaitForTitle(path)) << viewer.Title();
    std::this_thread::sleep_for(500ms);
    const Box inner = InnerOf(x, viewer.Window());
    QImage shot;
    int menu = -1;
    ASSERT_TRUE(WaitFor(
        [&] {
            shot = viewer.Shot("actual.png");
            for (int dy = 0; dy < 60 && !shot.isNull(); ++dy)
                if (Red(shot.pixel(inner.x + 10, inner.y + dy)))
                    return (menu = dy) >= 0;
            return false;
        },
        15s))
        << "the picture is not in the window";
    const Box client{inner.x, inner.y + menu, inner.width, inner.height - menu};
    const int cx = client.x + client.width / 2;
    const int cy = client.y + client.height / 2;
    EXPECT_TRUE(White(shot.pixel(cx, cy)));
    EXPECT_NEAR(WhiteRunAt(shot, cx, cy), kSquare, 3);
    EXPECT_TRUE(Blue(shot.pixel(client.x + client.width - 10, cy)));

    // +: one step in, the square a quarter larger around the middle.
    viewer.Key("plus");
    ASSERT_TRUE(viewer.WaitForTitle(path + " - 126 %")) << viewer.Title();
    EXPECT_TRUE(WaitFor([&] { return std::abs(WhiteRunAt(shot = viewer.Shot("plus.png"), cx, cy) - 252) <= 4; }, 10s))
        << "the white run is " << WhiteRunAt(shot, cx, cy);

    // 0: the whole picture at the top-left corner, the rest of the client area grey.
    viewer.Key("0");
    const double fit = std::min(static_cast<double>(client.width) / kWidth,
                                static_cast<double>(client.height) / kHeight);
    ASSERT_TRUE(viewer.WaitForTitle(path + " - " + std::to_string(std::lround(fit * 100)) + " %")) << viewer.Title();
    const int fitCx = static_cast<int>(kWidth * fit);
    const int fitCy = static_cast<int>(kHeight * fit);
    EXPECT_TRUE(WaitFor(
        [&] {
            shot = viewer.Shot("fit.png");
            return Green(shot.pixel(client.x + 5, client.y + 3)) &&
                   Red(shot.pixel(client.x + fitCx / 4, client.y + fitCy * 3 / 4)) &&
                   Blue(shot.pixel(client.x + fitCx * 3 / 4, client.y + fitCy * 3 / 4)) &&
                   White(shot.pixel(client.x + fitCx / 2, client.y + fitCy / 2)) &&
                   (fitCx + 10 >= client.width || Near(shot.pixel(client.x + client.width - 5, cy), 128, 128, 128, 8));
        },
        10s))
        << "the fitted picture is not at the top-left corner";

    // 1: 100 % again, centred.
    viewer.Key("1");
    ASSERT_TRUE(viewer.WaitForTitle(path)) << viewer.Title();
    EXPECT_TRUE(
        WaitFor([&] { return std::abs(WhiteRunAt(shot = viewer.Shot("one.png"), cx, cy) - kSquare) <= 3; }, 10s));

    // A drag moves the picture with the pointer: the white square follows it.
    x.Run("xdotool mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " mousedown 1");
    for (int step = 1; step <= 5; ++step)
        x.Run("xdotool mousemove " + std::to_string(cx + 30 * step) + " " + std::to_string(cy + 12 * step));
    x.Run("xdotool mouseup 1");
    EXPECT_TRUE(WaitFor(
        [&] {
            shot = viewer.Shot("drag.png");
            return White(shot.pixel(cx + 150, cy + 60)) && Red(shot.pixel(cx - 60, cy)) &&
                   std::abs(WhiteRunAt(shot, cx + 150, cy + 60) - kSquare) <= 3;
        },
        10s))
        << "the picture did not follow the drag";

    // F11: the window covers the screen, no menu bar and no frame; the picture at 100 % from
    // the screen's top-left corner.
    viewer.Key("F11");
    const Box screen{0, 0, 1024, 768};
    EXPECT_TRUE(WaitFor([&] { return InnerOf(x, viewer.Window()) == screen; }, 10s));
    EXPECT_TRUE(WaitFor(
        [&] {
            shot = viewer.Shot("full.png");
            return Red(shot.pixel(5, 5)) && Red(shot.pixel(5, 760)) && Blue(shot.pixel(1018, 384));
        },
        10s))
        << "the picture does not fill the screen";
    // Fitted on the screen, the rest is black.
    viewer.Key("0");
    const double screenFit = std::min(1024.0 / kWidth, 768.0 / kHeight);
    ASSERT_TRUE(viewer.WaitForTitle(path + " - " + std::to_string(std::lround(screenFit * 100)) + " %"));
    EXPECT_TRUE(WaitFor(
        [&] {
            shot = viewer.Shot("full_fit.png");
            return Green(shot.pixel(5, 3)) && White(shot.pixel(512, static_cast<int>(kHeight * screenFit / 2))) &&
                   Black(shot.pixel(512, 760));
        },
        10s))
        << "fitted on the screen, the background is not black";

    // Esc: the window as it was, still showing the picture; Esc again: the mosaic.
    viewer.Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return InnerOf(x, viewer.Window()) == inner; }, 10s));
    EXPECT_TRUE(viewer.WaitForTitle(path + " - " + std::to_string(std::lround(fit * 100)) + " %")) << viewer.Title();
    viewer.Key("Escape");
    ASSERT_TRUE(viewer.WaitForTitle(path)) << viewer.Title();
    EXPECT_TRUE(WaitFor(
        [&] {
            shot = viewer.Shot("mosaic.png");
            return !Red(shot.pixel(client.x + 10, cy)) && !White(shot.pixel(cx, cy));
        },
        10s))
        << "the mosaic is not back";

    ASSERT_EQ(viewer.Quit(), std::optional<int>(0));
    const std::string ini = dir / "start/VELLUMI.INI";
    EXPECT_EQ(GetPrivateProfileInt("Settings", "WndRight", -1, ini) -
                  GetPrivateProfileInt("Settings", "WndLeft", -1, ini),
              630);
    EXPECT_EQ(GetPrivateProfileInt("Settings", "WndBottom", -1, ini) -
                  GetPrivateProfileInt("Settings", "WndTop", -1, ini),
              310);
}

} // namespace
