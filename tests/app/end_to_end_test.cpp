// The real program on a real X server: Xvfb with the ordinary X platform plugin, driven by
// xdotool and checked by screenshots. It starts vellumi on a small committed directory,
// waits for its thumbnails, finds each thumbnail's cached pixels at the cell the layout
// gives, compares the whole window with a committed reference, walks Right, Enter, Esc,
// quits with Ctrl+Q and reads the settings it wrote. Without an X server it skips, unless
// VELLUMI_REQUIRE_X is set (as in CI), where it fails.
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "mosaic/thumbnail_picture.h"
#include "platform/kernel/dir_search.h"
#include "platform/kernel/profile.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/qt_glue.h"
#include "tests/support/x_program.h"

namespace {

using namespace std::chrono_literals;
using x_session::kProgram;
using x_session::WaitFor;

const std::string kPictures = std::string(VELLUMI_SOURCE_DIR) + "/tests/app/end_to_end";
const std::string kReference = kPictures + "/mosaic_reference.png";

// Where the main mosaic puts the picture box of cell k of its first row: the grid origin
// (2, 2), then the outer bevel (1), the ring (3) and the inner bevel (1), then the margin
// (3 across, 2 down); cells are 80 + 2 × 3 + 2 × 5 = 96 pixels apart.
constexpr int kBoxLeft = 2 + 5 + 3;
constexpr int kBoxTop = 2 + 5 + 2;
constexpr int kPitchX = 96;

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

Geometry WindowGeometry(const x_session::XServer& x, const std::string& window)
{
    Geometry g;
    const std::string text = x.Run("xdotool getwindowgeometry --shell " + window);
    auto value = [&](const char* key) {
        const std::size_t at = text.find(std::string(key) + "=");
        return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + std::strlen(key) + 1);
    };
    g.x = value("X");
    g.y = value("Y");
    g.width = value("WIDTH");
    g.height = value("HEIGHT");
    return g;
}

QImage Screenshot(const x_session::XServer& x, const std::string& path)
{
    x.Run("import -window root PNG24:" + path + " 2>/dev/null");
    return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
}

// The share of the thumbnail's pixels found at (left, top) of the shot, within a small
// tolerance per channel.
double MatchAt(const QImage& shot, const QImage& thumbnail, int left, int top)
{
    int matching = 0;
    for (int y = 0; y < thumbnail.height(); ++y) {
        for (int x = 0; x < thumbnail.width(); ++x) {
            if (!shot.valid(left + x, top + y))
                continue;
            const QRgb a = shot.pixel(left + x, top + y);
            const QRgb b = thumbnail.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
                std::abs(qBlue(a) - qBlue(b)) <= 8)
                ++matching;
        }
    }
    return static_cast<double>(matching) / (thumbnail.width() * thumbnail.height());
}

// The share of pixels of two images of one size that differ by more than a little.
double DifferingShare(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 48 || std::abs(qGreen(p) - qGreen(q)) > 48 ||
                std::abs(qBlue(p) - qBlue(q)) > 48)
                ++differing;
        }
    }
    return static_cast<double>(differing) / (a.width() * a.height());
}

std::string WindowName(const x_session::XServer& x, const std::string& window)
{
    std::string name = x.Run("xdotool getwindowname " + window);
    while (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

TEST(EndToEnd, TheProgramOnARealXServer)
{
    VELLUMI_START_X_SERVER(x);
    VELLUMI_REQUIRE_TOOLS("import");

    // The start directory with its settings, and a copy of the committed pictures.
    ScratchDir dir;
    std::filesystem::create_directory(dir / "start");
    std::filesystem::create_directory(dir / "pics");
    const std::string start = std::filesystem::canonical(dir / "start").string();
    const std::string pics = std::filesystem::canonical(dir / "pics").string();
    for (const char* name : {"sunrise.bmp", "tower.bmp", "field.bmp", "banner.bmp"})
        std::filesystem::copy_file(kPictures + "/" + name, pics + "/" + name);
    dir.Write("start/VELLUMI.INI", "[Settings]\nPathDlgAfterStart=0\nImportantMsg=0\nWndLeft=0\nWndTop=0\n"
                                   "WndRight=630\nWndBottom=310\n");
    // The order the program lists them in: the file system's.
    std::vector<std::string> order;
    find_t found;
    for (unsigned r = _dos_findfirst(pics + "/*.*", _A_NORMAL, &found); r == 0; r = _dos_findnext(&found))
        order.push_back(pics + "/" + found.name);
    ASSERT_EQ(order.size(), 4u);

    const auto program = x.Start({kProgram, pics}, dir.path(), start);

    // The window, within bounded time.
    std::string window;
    ASSERT_TRUE(WaitFor(
        [&] {
            window = x.Run("xdotool search --name '^Vellumi 1\\.31' 2>/dev/null | head -1");
            while (!window.empty() && window.back() == '\n')
                window.pop_back();
            return !window.empty() || !program->Running();
        },
        30s));
    ASSERT_FALSE(window.empty()) << "the program ended without a window";
    EXPECT_EQ(WindowName(x, window), "Vellumi 1.31 - [" + pics + "/*.*  ]");

    // Every thumbnail made and cached.
    const std::string cache = start + "/TEMP";
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const std::string& picture : order)
                if (!std::filesystem::exists(CachePathFor(cache, picture)))
                    return false;
            return true;
        },
        30s))
        << "the thumbnails were not cached";

    // Each thumbnail's cached pixels at its cell of the first row. The client area lies below
    // the menu bar: its offset is found at the first cell. Screenshots are taken until every
    // cell is painted (bounded), as the program paints while the machine is busy.
    const Geometry g = WindowGeometry(x, window);
    std::vector<QImage> thumbnails;
    for (const std::string& picture : order) {
        QImage thumbnail(QString::fromStdString(CachePathFor(cache, picture)), "BMP");
        ASSERT_FALSE(thumbnail.isNull()) << picture;
        thumbnails.push_back(thumbnail.convertToFormat(QImage::Format_RGB32));
    }
    QImage shot;
    int menuHeight = -1;
    auto cellsPainted = [&] {
        shot = Screenshot(x, dir / "mosaic.png");
        menuHeight = -1;
        for (int dy = 0; dy <= 60 && menuHeight < 0 && !shot.isNull(); ++dy) {
            if (MatchAt(shot, thumbnails[0], g.x + kBoxLeft, g.y + dy + kBoxTop) > 0.99)
                menuHeight = dy;
        }
        if (menuHeight < 0)
            return false;
        for (std::size_t k = 0; k < thumbnails.size(); ++k) {
            const int left = g.x + kBoxLeft + static_cast<int>(k) * kPitchX;
            if (MatchAt(shot, thumbnails[k], left, g.y + menuHeight + kBoxTop) <= 0.99)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(WaitFor(cellsPainted, 30s)) << "the thumbnails are not at their cells";
    ASSERT_GE(menuHeight, 0) << "the first thumbnail is not at its cell";

    // The whole window against the reference, looked at once by eye.
    const QImage shown = shot.copy(g.x, g.y, g.width, g.height);
    shown.save(QString::fromStdString(std::string(VELLUMI_BINARY_DIR) + "/end_to_end_mosaic.png"));
    const QImage reference = QImage(QString::fromStdString(kReference)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(reference.isNull()) << "no reference; this run's window is in " << VELLUMI_BINARY_DIR
                                     << "/end_to_end_mosaic.png";
    ASSERT_EQ(reference.size(), shown.size());
    EXPECT_LT(DifferingShare(shown, reference), 0.02);

    // Right moves to the second item, Enter shows it at full size, Esc goes back.
    // A click on the empty part of the mosaic gives it the keys, as a user's would.
    x.Run("xdotool windowfocus --sync " + window + " 2>/dev/null");
    x.Run("xdotool mousemove " + std::to_string(g.x + g.width - 40) + " " + std::to_string(g.y + g.height - 40) +
          " click 1");
    std::this_thread::sleep_for(500ms);
    x.Run("xdotool key Right");
    EXPECT_TRUE(WaitFor([&] { return WindowName(x, window) == "Vellumi 1.31 - [" + order[1] + "]"; }, 15s));
    x.Run("xdotool key Return");
    QImage picture(QString::fromStdString(order[1]), "BMP");
    ASSERT_FALSE(picture.isNull());
    picture = picture.convertToFormat(QImage::Format_RGB32);
    const int clientHeight = g.height - menuHeight;
    const int fullLeft = g.x + g.width / 2 - picture.width() / 2;
    const int fullTop = g.y + menuHeight + clientHeight / 2 - picture.height() / 2;
    EXPECT_TRUE(
        WaitFor([&] { return MatchAt(Screenshot(x, dir / "full.png"), picture, fullLeft, fullTop) > 0.99; }, 15s))
        << "the picture is not centred at full size";
    x.Run("xdotool key Escape");
    EXPECT_TRUE(WaitFor(
        [&] {
            return MatchAt(Screenshot(x, dir / "back.png"), thumbnails[0], g.x + kBoxLeft, g.y + menuHeight + kBoxTop) >
                   0.99;
        },
        15s))
        << "no mosaic after Esc";

    // Ctrl+Q ends the program, which writes its settings.
    x.Run("xdotool key ctrl+q");
    const std::optional<int> status = program->WaitForExit(15s);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 0);
    const std::string ini = start + "/VELLUMI.INI";
    for (const char* key : {"WndLeft", "WndTop", "WndRight", "WndBottom", "AlwaysOnTop", "TmbCx", "TmbCy", "TmbDiscCx",
                            "TmbDiscCy", "EnableFileName", "PathDlgAfterStart", "ShowStreched", "WildcardSpec",
                            "CurrPath", "CurrExportPath", "ImportantMsg"})
        EXPECT_NE(GetPrivateProfileString("Settings", key, "(missing)", 4096, ini), "(missing)") << key;
    EXPECT_EQ(GetPrivateProfileInt("Settings", "WndRight", 0, ini), 630);
}

} // namespace
