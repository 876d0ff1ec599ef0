// The real program on Xvfb with a window manager at QT_SCALE_FACTOR=2, as on a HiDPI desktop:
// every thumbnail's cache file holds twice the stored size, and its pixels are found one to
// one in a screenshot of the mosaic.
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/kernel/file_io.h"
#include "tests/picture/bmp_builder.h"
#include "tests/support/qt_glue.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/x_program.h"

namespace {

using namespace std::chrono_literals;
using x_session::kProgram;
using x_session::Trimmed;
using x_session::WaitFor;

// Smooth ramps that differ from picture to picture, with a fine texture, so that a patch of
// the thumbnail is found in one place of the screen only.
std::uint32_t PictureColor(int k, int x, int y, int width, int height)
{
    const std::uint32_t r = static_cast<std::uint32_t>((x * 255 / width + 70 * k) & 255);
    const std::uint32_t g = static_cast<std::uint32_t>(y * 255 / height);
    const std::uint32_t b = static_cast<std::uint32_t>((((x / 3) ^ (y / 3)) * 9 + 50 * k) & 255);
    return r << 16 | g << 8 | b;
}

// Whether the whole of tmb lies in shot one pixel per pixel somewhere.
bool FoundOneToOne(const QImage& shot, const QImage& tmb)
{
    if (shot.isNull() || tmb.isNull())
        return false;
    const QRgb first = tmb.pixel(0, 0);
    for (int y = 0; y + tmb.height() <= shot.height(); ++y)
        for (int x = 0; x + tmb.width() <= shot.width(); ++x) {
            if (shot.pixel(x, y) != first)
                continue;
            bool all = true;
            for (int ty = 0; ty < tmb.height() && all; ++ty)
                for (int tx = 0; tx < tmb.width() && all; ++tx)
                    all = shot.pixel(x + tx, y + ty) == tmb.pixel(tx, ty);
            if (all)
                return true;
        }
    return false;
}

} // namespace

TEST(EndToEnd, AtScaleFactorTwoEachThumbnailIsStoredAtTwiceTheSettingAndShownOneToOne)
{
    VELLUMI_START_X_SERVER(x);
    VELLUMI_START_WINDOW_MANAGER(x);
    VELLUMI_REQUIRE_TOOLS("import");
    ScratchDir dir;
    std::filesystem::create_directory(dir / "start");
    std::filesystem::create_directory(dir / "pics");
    const std::string pics = std::filesystem::canonical(dir / "pics").string();
    struct Picture {
        const char* name;
        int width;
        int height;
    };
    // Landscape, portrait, and one whose thumbnail is an odd number of pixels wide.
    const std::vector<Picture> pictures = {{"a.bmp", 400, 300}, {"b.bmp", 300, 400}, {"c.bmp", 300, 401}};
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        testing_bmp::BmpRecipe recipe;
        recipe.width = pictures[k].width;
        recipe.height = pictures[k].height;
        recipe.pixel = [k, recipe](int px, int py) {
            return PictureColor(static_cast<int>(k), px, py, recipe.width, recipe.height);
        };
        WriteWholeFile(pics + "/" + pictures[k].name, testing_bmp::MakeBmp(recipe));
    }
    dir.Write("start/VELLUMI.INI", "[Settings]\nPathDlgAfterStart=0\nImportantMsg=0\nWndLeft=0\nWndTop=0\n"
                                   "WndRight=460\nWndBottom=330\nTmbCx=80\nTmbCy=60\nTmbDiscCx=80\nTmbDiscCy=60\n"
                                   "WildcardSpec=*.bmp\n");

    const auto program = x.Start({kProgram, pics}, dir.path(), dir / "start", {"QT_SCALE_FACTOR=2"});
    std::string window;
    ASSERT_TRUE(WaitFor(
        [&] {
            window = Trimmed(x.Run("xdotool search --onlyvisible --name '^Vellumi 1\\.31' 2>/dev/null | head -1"));
            return !window.empty() || !program->Running();
        },
        30s))
        << "no main window";
    ASSERT_FALSE(window.empty()) << "no main window";

    // The cache files: twice the stored size of 80 × 60.
    const std::string cache = std::filesystem::canonical(dir / "start").string() + "/TEMP" + pics + "/";
    std::vector<QImage> stored;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const Picture& p : pictures)
                if (!std::filesystem::exists(cache + p.name + ".TMB"))
                    return false;
            return true;
        },
        30s))
        << "the thumbnails were not cached under " << cache;
    for (const Picture& p : pictures) {
        const QImage tmb =
            QImage(QString::fromStdString(cache + p.name + ".TMB"), "BMP").convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(tmb.isNull()) << p.name;
        EXPECT_TRUE(tmb.width() == 160 || tmb.height() == 120)
            << p.name << ": " << tmb.width() << " x " << tmb.height();
        EXPECT_LE(tmb.width(), 160) << p.name;
        EXPECT_LE(tmb.height(), 120) << p.name;
        stored.push_back(tmb);
    }

    // Each cache file's pixels, one to one on the screen.
    QImage shot;
    const std::string shotPath = dir / "mosaic.png";
    std::vector<bool> found(pictures.size(), false);
    WaitFor(
        [&] {
            x.Run("import -window root PNG24:" + shotPath + " 2>/dev/null");
            shot = QImage(QString::fromStdString(shotPath)).convertToFormat(QImage::Format_RGB32);
            bool all = true;
            for (std::size_t k = 0; k < pictures.size(); ++k)
                all = (found[k] = found[k] || FoundOneToOne(shot, stored[k])) && all;
            return all;
        },
        20s);
    for (std::size_t k = 0; k < pictures.size(); ++k)
        EXPECT_TRUE(found[k]) << pictures[k].name << " is not on the screen one to one (screenshot " << shotPath << ")";

    x.Run("xdotool windowactivate --sync " + window + " 2>/dev/null");
    x.Run("xdotool key ctrl+q");
    EXPECT_TRUE(program->WaitForExit(20s).has_value());
}
