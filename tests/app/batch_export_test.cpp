// The batch export command, run as the program itself.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/kernel/file_io.h"
#include "tests/picture/bmp_builder.h"
#include "tests/picture/jpeg_test_support.h"
#include "tests/support/qt_glue.h"

namespace {

// Checks the export command by starting the built program as a child process and reading back the
// files it writes. Each test takes an empty directory from Scratch, puts source files in it, calls
// RunVellumi and looks at the exit code, the two separate output streams and the targets. The
// targets are decoded or inspected byte by byte, so a file that merely exists is not enough for a
// successful conversion. Exit code 1 stands for a conversion that failed and 2 for a command line
// that was not understood.
struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The arguments go to the process as a list with no shell between, so paths need no quoting. The
// wait allows a minute, where Qt's default is 30 seconds, and the output is collected after it.
Result RunVellumi(const QStringList& arguments)
{
    QProcess process;
    process.start(QString(VELLUMI_BINARY_DIR) + "/bin/vellumi-bin", arguments);
    process.waitForFinished(60000);
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

// The directory is emptied first, so a target left by an earlier run cannot make an existence
// check pass or change a file count. The tests pass different names, so they do not clear each
// other's files.
std::filesystem::path Scratch(const std::string& name)
{
    const auto dir = std::filesystem::path(testing_jpeg::TempPath("batch")) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(BatchExport, TwentyFourBitBmpBecomesAJpeg)
{
    const auto dir = Scratch("colour");
    const auto source = dir / "photo.bmp";
    WriteWholeFile(source.string(), testing_bmp::MakeBmp({.width = 64, .height = 40, .bitCount = 24}));
    // Without --into the JPEG is written beside the source, as photo.jpg.
    const auto result = RunVellumi({"--export", "jpg", "--quality", "85", QString::fromStdString(source.string())});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const auto jpeg = testing_jpeg::ReadJpeg((dir / "photo.jpg").string());
    // The result is dereferenced below, so the test has to stop here if the file could not be
    // read.
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->width, 64);
    EXPECT_EQ(jpeg->height, 40);
    EXPECT_NE(result.out.find("photo.jpg"), std::string::npos);
}

// A 4-bit BMP, which the compressor does not read, is converted from the picture in
// memory, and an icon from its image; an icon still fails as a PCX, and says so.
TEST(BatchExport, FourBitBmpAndIconBecomeJpegs)
{
    const auto dir = Scratch("four");
    const auto into = dir / "out";
    std::filesystem::create_directories(into);
    const auto four = dir / "four.bmp";
    const auto good = dir / "good.bmp";
    const auto icon = dir / "flower.ico";
    WriteWholeFile(four.string(), testing_bmp::MakeBmp({.bitCount = 4, .palette = testing_bmp::GreyPalette(16)}));
    WriteWholeFile(good.string(), testing_bmp::MakeBmp({.bitCount = 24}));
    std::filesystem::copy_file(std::string(VELLUMI_BINARY_DIR) + "/share/vellumi/flower.ico", icon);
    // All three sources go through one run, so a single exit code of 0 covers them together.
    const auto result = RunVellumi({"--export", "jpg", "--into", QString::fromStdString(into.string()),
                                    QString::fromStdString(four.string()), QString::fromStdString(good.string()),
                                    QString::fromStdString(icon.string())});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The compressor's own complaint must not appear, although it cannot read the 4-bit file
    // directly.
    EXPECT_EQ(result.err.find("Jpeg-Message"), std::string::npos) << result.err;
    const auto jpeg = testing_jpeg::ReadJpeg((into / "four.jpg").string());
    ASSERT_TRUE(jpeg);
    // MakeBmp was given no size for this picture, so 8 × 4 is the builder's default.
    EXPECT_EQ(jpeg->width, 8);
    EXPECT_EQ(jpeg->height, 4);
    EXPECT_TRUE(testing_jpeg::ReadJpeg((into / "good.jpg").string()));
    EXPECT_TRUE(testing_jpeg::ReadJpeg((into / "flower.jpg").string()));

    const auto pcx = RunVellumi({"--export", "pcx", "--into", QString::fromStdString(into.string()),
                                 QString::fromStdString(icon.string())});
    EXPECT_EQ(pcx.exitCode, 1);
    EXPECT_NE(pcx.err.find(icon.string() + ": not converted to"), std::string::npos) << pcx.err;
    // A failed conversion must not leave a partial target.
    EXPECT_FALSE(std::filesystem::exists(into / "flower.pcx"));
}

TEST(BatchExport, BmpTargetsAndUsage)
{
    const auto dir = Scratch("bmp");
    const auto source = dir / "pic.jpg";
    // The picture is 16 × 8 with three bytes a pixel, 384 bytes in all, each set to 77.
    testing_jpeg::WriteJpeg(source.string(), {16, 8, 3, false, std::vector<std::uint8_t>(16 * 8 * 3, 77)}, 90);
    const auto result = RunVellumi({"--export", "bmp", QString::fromStdString(source.string())});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const auto bmp = ReadWholeFile((dir / "pic.bmp").string());
    ASSERT_TRUE(bmp);
    // The width of a BMP is the 32-bit number at offset 18.
    EXPECT_EQ(LoadI32LE(bmp->data() + 18), 16);

    // Converting a file onto itself is refused, and so are usage errors.
    const auto same = RunVellumi({"--export", "bmp", QString::fromStdString((dir / "pic.bmp").string())});
    EXPECT_EQ(same.exitCode, 1);
    // In turn: no format, an unknown format, a quality below the range, an unknown option and no
    // file to convert. x.bmp is never created, so the arguments have to be rejected before the
    // file matters.
    for (const QStringList& args : {QStringList{"--export"}, QStringList{"--export", "webp", "x.bmp"},
                                    QStringList{"--export", "jpg", "--quality", "0", "x.bmp"},
                                    QStringList{"--export", "jpg", "--bogus", "x.bmp"}, QStringList{"--export", "jpg"}})
        EXPECT_EQ(RunVellumi(args).exitCode, 2) << args.join(' ').toStdString();
    const auto help = RunVellumi({"--export", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: vellumi --export FORMAT"), std::string::npos);
    // A missing source is a failed conversion, not a usage error.
    const auto missing = RunVellumi({"--export", "jpg", QString::fromStdString((dir / "absent.bmp").string())});
    EXPECT_EQ(missing.exitCode, 1);
}

} // namespace

TEST(BatchExport, AFailedExportLeavesAnExistingTargetAsItWas)
{
    const auto dir = Scratch("keep");
    const auto source = dir / "photo.bmp";
    WriteWholeFile(source.string(), testing_bmp::MakeBmp({.width = 32, .height = 16, .bitCount = 24}));
    const std::string precious = "an older file of the same name";
    // The older file has the very name the export will use, so its bytes show whether the target
    // was touched.
    WriteWholeFile((dir / "photo.tif").string(), std::vector<std::uint8_t>(precious.begin(), precious.end()));
    // The TIFF writer refuses CCITT compression for a 24-bit picture.
    const auto result = RunVellumi({"--export", "tif", "--compression", "ccitt", QString::fromStdString(source.string())});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    const auto kept = ReadWholeFile((dir / "photo.tif").string());
    ASSERT_TRUE(kept);
    EXPECT_EQ(std::string(kept->begin(), kept->end()), precious);
    // Nothing else is left in the directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);

    // A successful export replaces it.
    const auto again = RunVellumi({"--export", "tif", QString::fromStdString(source.string())});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    const auto replaced = ReadWholeFile((dir / "photo.tif").string());
    // A TIFF header is 8 bytes long, so a larger file holds more than the header.
    ASSERT_TRUE(replaced && replaced->size() > 8);
    // A little-endian TIFF starts with "II", while the older text starts with an "a", so this byte
    // tells the two apart.
    EXPECT_EQ((*replaced)[0], 'I');
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);
}
