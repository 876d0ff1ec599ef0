// PNG and WebP files made by netpbm and libwebp's tools, thumbnailed by vellumi --thumbnails
// and converted by vellumi --export (to BMP, and to PNG), with the pixels ImageMagick and
// dwebp decode; our PNG files read back by pngtopnm.
#include <filesystem>
#include <gtest/gtest.h>

#include "mosaic/thumbnail_picture.h"
#include "tests/app/interop_support.h"
#include "tests/support/scratch_dir.h"

using external_picture::ImageMagickPicture;
using external_picture::ParsePpm;
using external_picture::Quoted;
using external_picture::RgbPicture;
using external_picture::Shell;
using interop::Near;
using interop::PixelsOf;
using interop::Shrunk;

namespace {

const std::string kProgram = std::string(VELLUMI_BINARY_DIR) + "/bin/vellumi-bin";

// Each command writes its picture to standard output, which the test redirects into a file called
// name.
struct Source {
    const char* name;
    const char* command; // makes the file from picture.ppm, alpha.pgm and grey.pgm in the directory
    int tolerance;       // composing alpha over white may round the other way
};

// The stems must stay distinct, since an export is looked up by stem and format alone, and the
// expected summary text below has the number of entries, 8, written into it.
const Source kSources[] = {
    {"grey.png", "pnmtopng grey.pgm", 0},
    {"deep.png", "pnmdepth 65535 picture.ppm | pnmtopng", 0},
    {"palette.png", "pnmquant 200 picture.ppm 2>/dev/null | pnmtopng", 0},
    {"rgb.png", "pnmtopng picture.ppm", 0},
    {"interlaced.png", "pnmtopng -interlace picture.ppm", 0},
    {"alpha.png", "pnmtopng -alpha=alpha.pgm picture.ppm", 1},
    {"lossless.webp", "cwebp -quiet -lossless picture.ppm -o -", 0},
    {"lossy.webp", "cwebp -quiet -q 80 picture.ppm -o -", 0},
};

// The picture as the other programs decode it: dwebp for WebP, ImageMagick for PNG.
std::optional<RgbPicture> Decoded(const std::string& path)
{
    // A failed dwebp run gives an empty result, which the caller's assertion reports under the
    // source's name.
    if (path.ends_with(".webp")) {
        const auto run = Shell("dwebp -quiet " + Quoted(path) + " -ppm -o -");
        return run.status == 0 ? ParsePpm(run.out) : std::nullopt;
    }
    return ImageMagickPicture(path);
}

} // namespace

TEST(PngWebpInterop, ThumbnailsAndExportsShowThePixelsOtherProgramsDecode)
{
    ScratchDir dir;
    const std::string pictures = dir / "pictures";
    std::filesystem::create_directories(pictures);
    std::filesystem::create_directories(dir / "start");
    // Changing into the folder first lets the commands in the table use bare file names.
    const std::string in = "cd " + Quoted(pictures) + " && ";
    // The casts keep the low eight bits of each sum, so the colours wrap and neighbouring pixels
    // differ strongly. At x = 10, y = 20 the sums 590, 510 and 607 become the bytes 78, 254 and
    // 95.
    std::string ppm = "P6\n200 150\n255\n";
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            ppm += {static_cast<char>(x * 37 + y * 11), static_cast<char>(x * 5 + y * 23),
                    static_cast<char>(x * y * 3 + 7)};
    dir.Write("pictures/picture.ppm", ppm);
    // The alpha ramp runs from left to right and has the picture's own 200 x 150 size, so
    // alpha.png goes from transparent to opaque across its width. These helpers must exist before
    // the table's commands read them.
    ASSERT_EQ(Shell(in + "ppmtopgm picture.ppm > grey.pgm && pgmramp -lr 200 150 > alpha.pgm").status, 0);
    for (const auto& s : kSources)
        ASSERT_EQ(Shell(in + s.command + " > " + s.name).status, 0) << s.name;
    // Only the eight sources stay in the folder that the program is about to count.
    for (const char* helper : {"picture.ppm", "grey.pgm", "alpha.pgm"})
        std::filesystem::remove(dir / ("pictures/" + std::string(helper)));

    // The start directory is new, so nothing can come from the cache and the summary must say 8
    // made. The box has the picture's 4:3 shape: 200 x 150 shrinks by 0.4 to exactly 80 x 60.
    const auto thumbnails = Shell(Quoted(kProgram) + " --thumbnails " + Quoted(pictures) + " --box 80x60 --start-dir " +
                                  Quoted(dir / "start"));
    EXPECT_EQ(thumbnails.status, 0);
    EXPECT_NE(thumbnails.out.find("8 files in " + pictures +
                                  ": 8 made, 0 from the cache, 0 not shrunk (too small), 0 failed"),
              std::string::npos)
        << thumbnails.out;

    std::string files;
    // Every path brings its own leading space, so the list can follow the quoted output directory
    // directly.
    for (const auto& s : kSources)
        files.append(" ").append(Quoted(pictures + "/" + s.name));
    for (const char* format : {"bmp", "png"}) {
        const std::string into = dir / format;
        std::filesystem::create_directories(into);
        const auto run = Shell(Quoted(kProgram) + " --export " + format + " --into " + Quoted(into) + files);
        EXPECT_EQ(run.status, 0) << format << ": " << run.out;
    }

    for (const auto& s : kSources) {
        const std::string path = dir / ("pictures/" + std::string(s.name));
        const auto expected = Decoded(path);
        ASSERT_TRUE(expected) << s.name;
        ASSERT_EQ(expected->width, 200) << s.name;

        BitmapFile thumb;
        // The thumbnail is read from the cache file that the run left under the start directory's
        // TEMP.
        testing_picture::LoadFrom(thumb, CachePathFor(dir / "start/TEMP", path));
        ASSERT_EQ(thumb.valid, 1) << s.name;
        const RgbPicture shown = PixelsOf(thumb);
        // The reference is shrunk to whatever size the thumbnail has, so this compares pixels
        // only; the width needs its own check.
        EXPECT_TRUE(Near(shown, Shrunk(*expected, shown.width, shown.height), s.tolerance)) << s.name << ": thumbnail";
        EXPECT_EQ(shown.width, 80) << s.name;

        // For example, lossy.webp has the stem lossy and is expected as bmp/lossy.bmp and
        // png/lossy.png.
        const std::string base = std::filesystem::path(s.name).stem().string();
        for (const char* format : {"bmp", "png"}) {
            const auto exported = ImageMagickPicture(dir / (std::string(format) + "/" + base + "." + format));
            ASSERT_TRUE(exported) << s.name << " to " << format;
            EXPECT_TRUE(Near(*exported, *expected, s.tolerance)) << s.name << ": exported to " << format;
        }
        // netpbm reads our PNG files too.
        const auto netpbm = Shell("pngtopnm " + Quoted(dir / ("png/" + base + ".png")) + " | pnmtoplainpnm >/dev/null");
        EXPECT_EQ(netpbm.status, 0) << s.name;
    }
}
