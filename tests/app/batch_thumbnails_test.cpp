// vellumi --thumbnails end to end: a directory of mixed formats, made on the first run and
// served from the cache on the second.
#include <filesystem>
#include <gtest/gtest.h>

#include "codecs/gif_codec.h"
#include "codecs/pcx_codec.h"
#include "codecs/tiff_writer.h"
#include "dib/bmp_file.h"
#include "picture/jpeg_compressor.h"
#include "platform/user/message_box.h"
#include "tests/mosaic/mosaic_test_support.h"
#include "tests/support/command_run.h"

namespace {

// Runs the thumbnail command on a directory holding one picture in five formats and a text file,
// first with an empty cache and then again with the cache filled. The counts in the report, the
// number of cache files and the exit status show whether the pictures were made or reused. Both
// runs must share one start directory, because the cache lies in it below TEMP.
const std::string kProgram = std::string(VELLUMI_BINARY_DIR) + "/bin/vellumi-bin";

CommandRun Thumbnails(const std::string& arguments)
{
    // The arguments are inserted unquoted, so callers quote their own paths. Standard error is
    // discarded, and only the report is compared.
    return RunCommand("'" + kProgram + "' --thumbnails " + arguments + " 2>/dev/null");
}

} // namespace

TEST(BatchThumbnails, MakesEveryThumbnailOnceAndThenServesThemFromTheCache)
{
    ScratchDir dir;
    std::filesystem::create_directories(dir / "pictures");
    std::filesystem::create_directories(dir / "start");
    const std::string source = testing_mosaic::WriteBmp(dir / "source.bmp", 200, 150);
    const GlobalBlock dib = ReadBmpFile(source);
    ASSERT_TRUE(dib);
    {
        // A message box from a writer becomes a test failure and is answered with OK, so nothing
        // waits for a user.
        ScopedMessageBoxHandler boxes([](const MessageBoxRequest& r) {
            ADD_FAILURE() << r.caption << ": " << r.text;
            return IDOK;
        });
        // The options as the export dialogs open.
        ResetGifExportOptions();
        ResetPcxExportOptions();
        ResetTiffExportOptions();
        ASSERT_EQ(WriteGifFile(dir / "pictures/b.gif", dib), 1);
        ASSERT_EQ(WritePcxFile(dir / "pictures/c.pcx", dib), 1);
        ASSERT_EQ(WriteTiffFile(dir / "pictures/d.tif", dib), 1);
        const std::string jpeg = dir / "pictures/e.jpg";
        const char* argv[] = {"cjpeg", "-quality", "90", source.c_str(), jpeg.c_str()};
        ASSERT_EQ(RunJpegCompressor(5, argv), 1);
    }
    std::filesystem::copy_file(source, dir / "pictures/a.bmp");
    dir.Write("pictures/notes.txt", "a text file: shown as the document icon, at the box size");
    const std::string arguments = "'" + dir / "pictures" + "' --box 80x60 --start-dir '" + dir / "start" + "'";

    const CommandRun cold = Thumbnails(arguments);
    EXPECT_EQ(cold.status, 0);
    // Five pictures of 200 × 150 are shrunk to 80 × 60; the text file is the sixth and is shown by
    // an icon that needs no shrinking.
    EXPECT_NE(cold.output.find("6 files in " + dir / "pictures" + ": 5 made, 0 from the cache, 1 not shrunk (too small), 0 failed"),
              std::string::npos)
        << cold.output;
    int caches = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "start/TEMP"))
        caches += entry.path().extension() == ".TMB" ? 1 : 0;
    EXPECT_EQ(caches, 5);

    // Nothing changed since the first run, so the five cache files must serve all the pictures.
    const CommandRun warm = Thumbnails(arguments);
    EXPECT_EQ(warm.status, 0);
    EXPECT_NE(warm.output.find(": 0 made, 5 from the cache, 1 not shrunk (too small), 0 failed"), std::string::npos)
        << warm.output;
}

TEST(BatchThumbnails, RefusesWrongArguments)
{
    // No directory, a box without a height, a box of zero width, two directories and an unknown
    // option are usage errors, with status 2.
    for (const char* arguments : {"", "--box 80 /tmp", "--box 0x60 /tmp", "/tmp /var", "--frobnicate /tmp"})
        EXPECT_EQ(Thumbnails(arguments).status, 2) << arguments;
    EXPECT_EQ(Thumbnails("--help").status, 0);
}
