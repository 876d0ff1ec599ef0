// vellumi --thumbnails end to end: a directory of mixed formats, made on the first run and
// served from the cache on the second.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <gtest/gtest.h>

#include "codecs/gif_codec.h"
#include "codecs/pcx_codec.h"
#include "codecs/tiff_writer.h"
#include "dib/bmp_file.h"
#include "mosaic/thumbnail_picture.h"
#include "picture/export_options.h"
#include "picture/jpeg_compressor.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/file_io.h"
#include "platform/user/dialogs/message_box.h"
#include "tests/mosaic/mosaic_test_support.h"
#include "tests/support/external_picture.h"

namespace {

// Drives the thumbnail command through a shell and checks its report, its exit status and the
// cache files it writes. WriteFormats turns one BMP into several formats with the project's own
// writers, and Thumbnails runs the program on the directory. The tests run the command again with
// the same start directory to see the cache used, at one scale or several, or with separate start
// directories to compare job counts. Cache files lie in the start directory below TEMP, so tests
// that need a cold run must give it a new one.
const std::string kProgram = std::string(VELLUMI_BINARY_DIR) + "/bin/vellumi-bin";

struct ProgramRun {
    std::string output;
    int status = -1;
};

// Standard error goes to the file errors; the desktop's cache home is cacheHome when given.
ProgramRun Thumbnails(const std::string& arguments, const std::string& errors = "/dev/null",
                      const std::string& cacheHome = {})
{
    // An assignment in front of a command changes the environment of that command alone. When
    // cacheHome is empty the program inherits the variable as it is.
    const std::string environment = cacheHome.empty() ? std::string() : "XDG_CACHE_HOME='" + cacheHome + "' ";
    const auto run =
        external_picture::Shell(environment + "'" + kProgram + "' --thumbnails " + arguments + " 2>'" + errors + "'");
    return {run.out, run.status};
}

// The picture of source as b.gif, c.pcx and d.tif with the options as the export dialogs
// open them, and as q<quality>.jpg for each quality.
void WriteFormats(const std::string& source, const std::string& pictures, std::initializer_list<const char*> qualities)
{
    const GlobalBlock dib = ReadBmpFile(source);
    ASSERT_TRUE(dib);
    // A box opened by a writer is answered with OK and turned into a test failure, so the test
    // does not wait for a user.
    ScopedMessageBoxHandler boxes([](const MessageBoxRequest& r) {
        ADD_FAILURE() << r.caption << ": " << r.text;
        return IDOK;
    });
    ExportOptions options; // as the export dialogs open
    ASSERT_EQ(WriteGifFile(pictures + "/b.gif", dib, options.gif), 1);
    ASSERT_EQ(WritePcxFile(pictures + "/c.pcx", dib, options.pcx), 1);
    ASSERT_EQ(WriteTiffFile(pictures + "/d.tif", dib, options.tiff), 1);
    for (const char* quality : qualities) {
        const std::string jpeg = pictures + "/q" + quality + ".jpg";
        // The compressor takes a command line as main would, with the program name first, hence
        // the count of 5.
        const char* argv[] = {"cjpeg", "-quality", quality, source.c_str(), jpeg.c_str()};
        ASSERT_EQ(RunJpegCompressor(5, argv), 1);
    }
}

} // namespace

TEST(BatchThumbnails, MakesEveryThumbnailOnceAndThenServesThemFromTheCache)
{
    ScratchDir dir;
    std::filesystem::create_directories(dir / "pictures");
    std::filesystem::create_directories(dir / "start");
    const std::string source = testing_mosaic::WriteBmp(dir / "source.bmp", 200, 150);
    // An ASSERT inside WriteFormats only leaves that function, so this wrapper is needed to stop
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(WriteFormats(source, dir / "pictures", {"90"}));
    std::filesystem::copy_file(source, dir / "pictures/a.bmp");
    dir.Write("pictures/notes.txt", "a text file: shown as the document icon, at the box size");
    const std::string arguments = "'" + dir / "pictures" + "' --box 80x60 --start-dir '" + dir / "start" + "'";

    const ProgramRun cold = Thumbnails(arguments);
    EXPECT_EQ(cold.status, 0);
    // The five pictures of 200 × 150 shrink to 80 × 60. notes.txt is the sixth file and counts as
    // not shrunk, because its icon is already at the box size.
    EXPECT_NE(cold.output.find("6 files in " + dir / "pictures" +
                               ": 5 made, 0 from the cache, 1 not shrunk (too small), 0 failed"),
              std::string::npos)
        << cold.output;
    int caches = 0;
    // The search is recursive because the cache files lie some levels below TEMP, under the path
    // of the source directory.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "start/TEMP"))
        caches += entry.path().extension() == ".TMB" ? 1 : 0;
    EXPECT_EQ(caches, 5);

    // The same start directory is used again, so the five cache files of the cold run must be
    // found.
    const ProgramRun warm = Thumbnails(arguments);
    EXPECT_EQ(warm.status, 0);
    EXPECT_NE(warm.output.find(": 0 made, 5 from the cache, 1 not shrunk (too small), 0 failed"), std::string::npos)
        << warm.output;
}

TEST(BatchThumbnails, RefusesWrongArguments)
{
    // Covers a missing directory, a box without a height or with a zero side, two directories, an
    // unknown option, and job counts and scales that are absent, malformed or out of range. Status
    // 2 marks them as usage errors, as opposed to a directory that cannot be read.
    for (const char* arguments :
         {"", "--box 80 /tmp", "--box 0x60 /tmp", "/tmp /var", "--frobnicate /tmp", "--jobs 0 /tmp", "--jobs x /tmp",
          "/tmp --jobs", "--scale 0.5 /tmp", "--scale 2x /tmp", "--scale 9 /tmp", "/tmp --scale"})
        EXPECT_EQ(Thumbnails(arguments).status, 2) << arguments;
    EXPECT_EQ(Thumbnails("--help").status, 0);
}

TEST(BatchThumbnails, ScaleMakesThumbnailsForAHiDpiScreenThatAlsoServeAnOrdinaryOne)
{
    ScratchDir dir;
    std::filesystem::create_directories(dir / "pictures");
    std::filesystem::create_directories(dir / "start");
    testing_mosaic::WriteBmp(dir / "pictures/a.bmp", 400, 300);
    const std::string arguments = "'" + dir / "pictures" + "' --box 80x60 --start-dir '" + dir / "start" + "'";
    const std::string tmb = CachePathFor(dir / "start/TEMP", dir / "pictures/a.bmp");
    const auto widthOf = [&] {
        // The cache file is read as a BMP: the width is the 32-bit number at offset 18, after the
        // 14-byte file header and the 4-byte header size. A missing or short file gives -1, which
        // fails the comparison instead of reading past the end.
        const std::vector<std::uint8_t> head = ReadFileHead(tmb, 26);
        return head.size() == 26 ? static_cast<int>(LoadU32LE(head.data() + 18)) : -1;
    };

    // Made for ratio 1 first: too small for ratio 2, made again there at twice the size.
    EXPECT_NE(Thumbnails(arguments).output.find(": 1 made, 0 from the cache"), std::string::npos);
    EXPECT_EQ(widthOf(), 80);
    EXPECT_NE(Thumbnails(arguments + " --scale 2").output.find(": 1 made, 0 from the cache"), std::string::npos);
    // The box width of 80 at ratio 2 needs 160 pixels.
    EXPECT_EQ(widthOf(), 160);
    // The copy of ratio 2 serves ratio 1 and 1.5, and ratio 2 again: nothing is made.
    for (const char* scale : {"", " --scale 1.5", " --scale 2"})
        EXPECT_NE(Thumbnails(arguments + scale).output.find(": 0 made, 1 from the cache"), std::string::npos) << scale;
    // The width is still 160, so the runs at the smaller ratios did not replace the larger copy.
    // Ratio 1.5 needs only 120.
    EXPECT_EQ(widthOf(), 160);
}

namespace {

// Every file below dir, by its path relative to dir, with its bytes.
std::map<std::string, std::string> FilesBelow(const std::string& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            // Keys are relative to dir, so trees below two different start directories can be
            // compared by name.
            files[std::filesystem::relative(entry.path(), dir).string()] =
                std::string(std::istreambuf_iterator<char>(in), {});
        }
    return files;
}

std::string ReadText(const std::string& path)
{
    // A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(BatchThumbnails, AnyNumberOfJobsMakesTheSameCacheFilesAndReport)
{
    ScratchDir dir;
    const std::string pictures = dir / "pictures";
    std::filesystem::create_directories(pictures);
    const std::string source = testing_mosaic::WriteBmp(dir / "source.bmp", 200, 150);
    ASSERT_NO_FATAL_FAILURE(WriteFormats(source, pictures, {"40", "75", "95"}));
    {
        ScopedMessageBoxHandler boxes([](const MessageBoxRequest& r) {
            ADD_FAILURE() << r.caption << ": " << r.text;
            return IDOK;
        });
        // Compression 5 is the TIFF code for LZW, which adds a second kind of TIFF to the mix.
        TiffExportSettings lzw;
        lzw.compression = 5;
        ASSERT_EQ(WriteTiffFile(pictures + "/e.tif", ReadBmpFile(source), lzw), 1);
    }
    // The sizes grow from 120 × 90 to 305 × 205, all larger than the 80 × 60 box, so each one is
    // shrunk and cached.
    for (int i = 0; i < 6; ++i)
        testing_mosaic::WriteBmp(pictures + "/bmp" + std::to_string(i) + ".bmp", 120 + 37 * i, 90 + 23 * i);
    // At 40 × 30 this picture already fits the box, so it is counted as not shrunk and gets no
    // cache file.
    testing_mosaic::WriteBmp(pictures + "/small.bmp", 40, 30);
    dir.Write("pictures/notes.txt", "shown as the document icon");
    // The file ends after the signature and one more byte, inside the screen width, so it has no
    // image to decode.
    dir.Write("pictures/broken.gif", "GIF89a\x10");
    dir.Write("pictures/broken.tif", "II*\0\x08\0\0\0\x01\0");

    struct Run {
        std::string out, err;
        std::map<std::string, std::string> cache;
    };
    auto run = [&](const std::string& jobs) {
        const std::string start = dir / ("start-" + jobs);
        std::filesystem::create_directories(start);
        const std::string err = dir / ("err-" + jobs);
        // Each run is cold, also in the desktop's shared thumbnails (which a warm run would
        // make its copies from).
        const ProgramRun r =
            Thumbnails("'" + pictures + "' --box 80x60 --jobs " + jobs + " --start-dir '" + start + "'", err,
                       dir / ("shared-" + jobs));
        // Two pictures fail in each run, yet the status stays 0: single failures are reported
        // without failing the whole command.
        EXPECT_EQ(r.status, 0) << jobs;
        // The report is cut before its "cache: " line, and only the part above is compared between
        // the runs. If that line is absent, find gives npos and the whole text is kept.
        return Run{r.output.substr(0, r.output.find("\ncache: ")), ReadText(err), FilesBelow(start + "/TEMP")};
    };
    const Run one = run("1");
    const Run eight = run("8");
    // The 13 are three JPEGs, the GIF, the PCX, two TIFFs and six BMPs. small.bmp and notes.txt
    // are not shrunk, and the two broken files fail.
    EXPECT_NE(one.out.find(": 13 made, 0 from the cache, 2 not shrunk (too small), 2 failed"), std::string::npos)
        << one.out;
    EXPECT_EQ(eight.out, one.out);
    // The codecs' messages and the failures, in directory order.
    EXPECT_NE(one.err.find("broken.gif: no thumbnail"), std::string::npos) << one.err;
    EXPECT_EQ(eight.err, one.err);
    EXPECT_EQ(one.cache.size(), 13u);
    // With equal sizes, finding each name of one run in the other is enough to show that both hold
    // the same names.
    ASSERT_EQ(eight.cache.size(), one.cache.size());
    for (const auto& [name, bytes] : one.cache) {
        const auto other = eight.cache.find(name);
        ASSERT_NE(other, eight.cache.end()) << name;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing the binary contents of both
        // files.
        EXPECT_TRUE(other->second == bytes) << name;
    }
}
