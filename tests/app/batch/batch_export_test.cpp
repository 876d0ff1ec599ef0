// The batch export command, run as the program itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/kernel/file_io.h"
#include "tests/picture/bmp_builder.h"
#include "tests/picture/jpeg_test_support.h"
#include "tests/support/qt_glue.h"

namespace {

struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

Result RunVellumi(const QStringList& arguments)
{
    QProcess process;
    process.start(QString(VELLUMI_BINARY_DIR) + "/bin/vellumi-bin", arguments);
    // A run cut off by the limit would compare as a wrong exit code or missing lines: say so.
    EXPECT_TRUE(process.waitForFinished(60000)) << "vellumi-bin did not finish within a minute";
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

std::filesystem::path Scratch(const std::string& name)
{
    auto dir = std::filesystem::path(testing_jpeg::TempPath("batch")) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(BatchExport, TwentyFourBitBmpBecomesAJpeg)
{
    const auto dir = Scratch("colour");
    const auto source = dir / "photo.bmp";
    WriteWholeFile(source.string(), testing_bmp::MakeBmp({.width = 64, .height = 40, .bitCount = 24}));
    const auto result = RunVellumi({"--export", "jpg", "--quality", "85", QString::fromStdString(source.string())});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const auto jpeg = testing_jpeg::ReadJpeg((dir / "photo.jpg").string());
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
    const auto result = RunVellumi({"--export", "jpg", "--into", QString::fromStdString(into.string()),
                                    QString::fromStdString(four.string()), QString::fromStdString(good.string()),
                                    QString::fromStdString(icon.string())});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find("Jpeg-Message"), std::string::npos) << result.err;
    const auto jpeg = testing_jpeg::ReadJpeg((into / "four.jpg").string());
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->width, 8);
    EXPECT_EQ(jpeg->height, 4);
    EXPECT_TRUE(testing_jpeg::ReadJpeg((into / "good.jpg").string()));
    EXPECT_TRUE(testing_jpeg::ReadJpeg((into / "flower.jpg").string()));

    const auto pcx = RunVellumi(
        {"--export", "pcx", "--into", QString::fromStdString(into.string()), QString::fromStdString(icon.string())});
    EXPECT_EQ(pcx.exitCode, 1);
    EXPECT_NE(pcx.err.find(icon.string() + ": not converted to"), std::string::npos) << pcx.err;
    EXPECT_FALSE(std::filesystem::exists(into / "flower.pcx"));
}

TEST(BatchExport, BmpTargetsAndUsage)
{
    const auto dir = Scratch("bmp");
    const auto source = dir / "pic.jpg";
    testing_jpeg::WriteJpeg(source.string(), {16, 8, 3, false, std::vector<std::uint8_t>(16 * 8 * 3, 77)}, 90);
    const auto result = RunVellumi({"--export", "bmp", QString::fromStdString(source.string())});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const auto bmp = ReadWholeFile((dir / "pic.bmp").string());
    ASSERT_TRUE(bmp);
    EXPECT_EQ(LoadI32LE(bmp->data() + 18), 16);

    // Converting a file onto itself is refused, and so are usage errors.
    const auto same = RunVellumi({"--export", "bmp", QString::fromStdString((dir / "pic.bmp").string())});
    EXPECT_EQ(same.exitCode, 1);
    for (const QStringList& args : {QStringList{"--export"}, QStringList{"--export", "webp", "x.bmp"},
                                    QStringList{"--export", "jpg", "--quality", "0", "x.bmp"},
                                    QStringList{"--export", "jpg", "--bogus", "x.bmp"}, QStringList{"--export", "jpg"}})
        EXPECT_EQ(RunVellumi(args).exitCode, 2) << args.join(' ').toStdString();
    const auto help = RunVellumi({"--export", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: vellumi --export FORMAT"), std::string::npos);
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
    WriteWholeFile((dir / "photo.tif").string(), std::vector<std::uint8_t>(precious.begin(), precious.end()));
    // The TIFF writer refuses CCITT compression for a 24-bit picture.
    const auto result =
        RunVellumi({"--export", "tif", "--compression", "ccitt", QString::fromStdString(source.string())});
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
    ASSERT_TRUE(replaced && replaced->size() > 8);
    EXPECT_EQ((*replaced)[0], 'I');
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);
}

namespace {

// The sample pictures of every format (a metafile, an icon, a Photo CD, a text), pictures
// built here (a 4-bit BMP, a damaged GIF, a grey JPEG), and names that meet at one target:
// "clash.gif" is read before "clash.bmp" and "clash.png" are written over it, in that order.
std::vector<std::string> MixedDirectory(const std::filesystem::path& dir)
{
    std::filesystem::create_directories(dir);
    std::vector<std::string> files;
    const std::filesystem::path samples = std::string(VELLUMI_BINARY_DIR) + "/share/vellumi";
    std::vector<std::filesystem::path> sorted(std::filesystem::directory_iterator(samples), {});
    std::sort(sorted.begin(), sorted.end());
    for (int copy = 0; copy < 2; ++copy)
        for (const auto& sample : sorted) {
            const auto name = dir / std::to_string(copy).append(sample.filename().string());
            std::filesystem::copy_file(sample, name);
            files.push_back(name.string());
        }
    auto add = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        WriteWholeFile((dir / name).string(), bytes);
        files.push_back((dir / name).string());
    };
    add("clash.gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0});
    add("four.bmp",
        testing_bmp::MakeBmp({.width = 33, .height = 7, .bitCount = 4, .palette = testing_bmp::GreyPalette(16)}));
    add("clash.bmp", testing_bmp::MakeBmp({.width = 48, .height = 30, .bitCount = 24}));
    std::filesystem::copy_file(samples / "balloons.png", dir / "clash.png");
    files.push_back((dir / "clash.png").string());
    const auto grey = (dir / "grey.jpg").string();
    testing_jpeg::WriteJpeg(grey, {40, 24, 1, false, std::vector<std::uint8_t>(40 * 24, 90)}, 80);
    files.push_back(grey);
    return files;
}

// A TIFF file's DateTime tag ("YYYY:MM:DD HH:MM:SS") says when it was written: masked, so that
// files written in different seconds compare.
void MaskDateTime(std::vector<std::uint8_t>& bytes)
{
    constexpr std::string_view kForm = "dddd:dd:dd dd:dd:dd";
    for (std::size_t at = 0; at + kForm.size() <= bytes.size(); ++at) {
        bool match = true;
        for (std::size_t k = 0; k < kForm.size() && match; ++k)
            match = kForm[k] == 'd' ? (bytes[at + k] >= '0' && bytes[at + k] <= '9')
                                    : bytes[at + k] == static_cast<unsigned char>(kForm[k]);
        if (match)
            std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kForm.size(), 'X');
    }
}

// Every file below dir with its bytes, by its name relative to dir.
std::map<std::string, std::vector<std::uint8_t>> Contents(const std::filesystem::path& dir)
{
    std::map<std::string, std::vector<std::uint8_t>> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file())
            continue;
        auto bytes = *ReadWholeFile(entry.path().string());
        if (entry.path().extension() == ".tif")
            MaskDateTime(bytes);
        contents[std::filesystem::relative(entry.path(), dir).string()] = std::move(bytes);
    }
    return contents;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

// Converting on eight threads writes the same files, byte for byte, and prints the same
// lines in the same order as converting on one, for every target format; both into a
// directory and beside each source, where later sources overwrite what earlier ones read.
TEST(BatchExport, EightJobsWriteAndPrintWhatOneJobDoes)
{
    for (const char* format : {"jpg", "gif", "pcx", "tif", "png", "bmp"}) {
        SCOPED_TRACE(format);
        const auto dir = Scratch(std::string("jobs-") + format);
        struct Run {
            Result result;
            std::map<std::string, std::vector<std::uint8_t>> files;
        };
        std::vector<Run> runs;
        for (const char* jobs : {"1", "8"}) {
            const auto set = dir / jobs;
            const auto files = MixedDirectory(set / "in");
            std::filesystem::create_directories(set / "out");
            QStringList into{"--export", format,   "--jobs",
                             jobs,       "--into", QString::fromStdString((set / "out").string())};
            QStringList beside{"--export", format, "--jobs", jobs};
            for (const auto& file : files) {
                into << QString::fromStdString(file);
                beside << QString::fromStdString(file);
            }
            Result first = RunVellumi(into);
            const Result second = RunVellumi(beside);
            first.out += second.out;
            first.err += second.err;
            first.exitCode = first.exitCode * 10 + second.exitCode;
            runs.push_back({first, Contents(set)});
            // The same text whichever directory it names.
            runs.back().result.out = Replaced(runs.back().result.out, set.string(), "SET");
            runs.back().result.err = Replaced(runs.back().result.err, set.string(), "SET");
        }
        EXPECT_EQ(runs[0].result.exitCode, runs[1].result.exitCode);
        EXPECT_EQ(runs[0].result.out, runs[1].result.out);
        EXPECT_EQ(runs[0].result.err, runs[1].result.err);
        // Something was converted and something failed.
        EXPECT_NE(runs[0].result.out.find("clash.png -> SET/out/clash."), std::string::npos) << runs[0].result.out;
        EXPECT_NE(runs[0].result.err.find("clash.gif: not converted"), std::string::npos) << runs[0].result.err;
        ASSERT_EQ(runs[0].files.size(), runs[1].files.size());
        for (const auto& [name, bytes] : runs[0].files) {
            const auto other = runs[1].files.find(name);
            ASSERT_NE(other, runs[1].files.end()) << name;
            EXPECT_TRUE(bytes == other->second) << name;
        }
    }
}
