// The batch export to GIF, PCX and TIFF with the codecs' options, on a directory of mixed
// sources, checked with netpbm's decoders.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/kernel/file_io.h"
#include "tests/picture/bmp_builder.h"
#include "tests/picture/jpeg_test_support.h"
#include "tests/support/qt_glue.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The exit code stays at -1 when there was no program to run, so a check for status 0 fails then
// too.
struct ProgramRun {
    int exitCode = -1;
    Bytes out;
    std::string err;
};

// Runs the program to its end, feeding it the input bytes, and collects both output streams. An
// empty program path, which is what a failed search gives, is reported as a test failure and
// nothing is started.
ProgramRun RunProgram(const QString& program, const QStringList& arguments, const Bytes& input = {})
{
    ProgramRun r;
    if (program.isEmpty()) {
        ADD_FAILURE() << "a netpbm tool is not installed (scripts/bootstrap test installs it)";
        return r;
    }
    QProcess process;
    process.start(program, arguments);
    process.waitForStarted(10000);
    if (!input.empty())
        process.write(reinterpret_cast<const char*>(input.data()), static_cast<qint64>(input.size()));
    // A filter such as ppmtoppm reads up to the end of its input. Without the close it would wait
    // for more until the timeout below; Qt still sends the bytes already queued.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    const QByteArray out = process.readAllStandardOutput();
    r.out.assign(out.begin(), out.end());
    r.err = process.readAllStandardError().toStdString();
    r.exitCode = process.exitCode();
    return r;
}

ProgramRun Tool(const std::string& name, const QStringList& arguments, const Bytes& input = {})
{
    return RunProgram(QStandardPaths::findExecutable(QString::fromStdString(name)), arguments, input);
}

ProgramRun Vellumi(const QStringList& arguments)
{
    return RunProgram(QString(VELLUMI_BINARY_DIR) + "/bin/vellumi-bin", arguments);
}

// The picture of a file as a PPM, decoded by netpbm.
Bytes AsPpm(const std::string& decoder, const std::filesystem::path& file)
{
    const ProgramRun decoded = Tool(decoder, {QString::fromStdString(file.string())});
    EXPECT_EQ(decoded.exitCode, 0) << decoder << " " << file << ": " << decoded.err;
    // A decoder may write a bitmap or greymap for a picture without colours. Passing it through
    // ppmtoppm gives each picture the same format, so two of them can be compared byte by byte.
    return Tool("ppmtoppm", {}, decoded.out).out;
}

// A pattern of at most the given number of colours. With 16, pixel (2, 1) has index 6 + 7 = 13 and
// the colour 208, 151, 65. With 200 the products wrap at 256, but the blue value i * 5 still
// differs for each index because 5 is odd.
Bytes Ppm(int width, int height, int colours)
{
    std::string s = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    Bytes b(s.begin(), s.end());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int i = (x * 3 + y * 7) % colours;
            b.insert(b.end(), {static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i * 8),
                               static_cast<std::uint8_t>(i * 5)});
        }
    return b;
}

// A Photo CD image pac of grey stripes.
Bytes PhotoCd()
{
    // Sized to hold a 768 x 512 picture at 0x30000, with 1.5 bytes a pixel. That part stays zero;
    // only the 192 x 128 picture at 0x2000 is filled, so the export has to ask for that
    // resolution.
    Bytes b(0x30000 + 768 * 512 * 3 / 2, 0);
    std::memcpy(&b[2048], "PCD_IPI", 7);
    for (std::size_t i = 0x2000; i < 0x2000 + 192 * 128 * 3 / 2; ++i)
        b[i] = static_cast<std::uint8_t>(i % 3 == 2 ? 137 : i % 3 == 1 ? 156 : (i / 192) % 180);
    return b;
}

// Gives each test a fresh directory with one source per format, all made while the test runs.
// There is no clean-up afterwards, so the files of the last test remain on disk until the next
// SetUp.
class CodecExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::path(testing_jpeg::TempPath("codec-export"));
        // Files left by an earlier run would otherwise satisfy the checks that an export exists.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const Bytes ppm = Ppm(33, 21, 16);
        const Bytes truecolour = Ppm(33, 21, 200);
        WriteWholeFile(Path("a.gif"), Tool("pamtogif", {}, ppm).out);
        WriteWholeFile(Path("b.pcx"), Tool("ppmtopcx", {"-24bit"}, truecolour).out);
        WriteWholeFile(Path("c.tif"), Tool("pnmtotiff", {"-truecolor"}, truecolour).out);
        WriteWholeFile(Path("d.bmp"), testing_bmp::MakeBmp({.width = 30, .height = 20, .bitCount = 24}));
        WriteWholeFile(Path("e.pcd"), PhotoCd());
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    QStringList Sources() const
    {
        QStringList s;
        for (const char* name : {"a.gif", "b.pcx", "c.tif", "d.bmp", "e.pcd"})
            s << QString::fromStdString(Path(name));
        return s;
    }
    std::filesystem::path dir;
};

} // namespace

TEST_F(CodecExport, EveryFormatFromMixedSources)
{
    struct Case {
        // Used three ways: as the value of --export, as the extension of the written files and in
        // the name of the output directory.
        const char* format;
        QStringList options;
        const char* decoder;
    };
    // The three tif cases share the directory tif-out, so the check of c.tif after the loop sees
    // the file as the last of them, without options, leaves it.
    const Case cases[] = {
        {"tif", {"--compression", "lzw", "--strip-size", "1"}, "tifftopnm"},
        {"tif", {"--compression", "none"}, "tifftopnm"},
        {"tif", {}, "tifftopnm"},
        {"pcx", {}, "pcxtoppm"},
        {"gif", {"--gif89", "--interlaced", "--local-table"}, "giftopnm"},
    };
    struct Source {
        const char* base;
        const char* file;
        const char* decoder;
    };
    // e.pcd is not listed because only the size of its export is checked, not its pixels.
    const Source sources[] = {{"a", "a.gif", "giftopnm"},
                              {"b", "b.pcx", "pcxtoppm"},
                              {"c", "c.tif", "tifftopnm"},
                              {"d", "d.bmp", "bmptopnm"}};
    for (const auto& c : cases) {
        const auto out = dir / (std::string(c.format) + "-out");
        std::filesystem::create_directories(out);
        // The resolution is given for each format, since the Photo CD file is among the sources
        // each time.
        QStringList args = {"--export",         c.format, "--into", QString::fromStdString(out.string()),
                            "--pcd-resolution", "0"};
        args << c.options << Sources();
        const ProgramRun run = Vellumi(args);
        EXPECT_EQ(run.exitCode, 0) << c.format << ": " << run.err;
        for (const auto& source : sources) {
            const auto target = out / (std::string(source.base) + "." + c.format);
            ASSERT_TRUE(std::filesystem::exists(target)) << target;
            // GIF holds at most 256 colours: only the 16-colour source keeps its pixels there.
            if (std::string(c.format) != "gif" || std::string(source.base) == "a") {
                // Both files are decoded first, so the comparison is of pixels and does not depend
                // on compression or interlacing.
                EXPECT_EQ(AsPpm(c.decoder, target), AsPpm(source.decoder, dir / source.file)) << target;
            }
        }
        // The Photo CD source at Base/16.
        const Bytes pcd = AsPpm(c.decoder, out / (std::string("e.") + c.format));
        // The 14 characters are the PPM header up to the maximum value: 3 for "P6" and its line
        // end, 8 for the size line, 3 for "255".
        EXPECT_EQ(std::string(pcd.begin(), pcd.begin() + 14), "P6\n192 128\n255") << c.format;
    }
    const auto gif = ReadWholeFile((dir / "gif-out" / "a.gif").string());
    ASSERT_TRUE(gif);
    EXPECT_EQ(std::string(gif->begin(), gif->begin() + 6), "GIF89a");
    EXPECT_EQ((*gif)[10] & 0x80, 0);        // no global table
    // The header takes 13 bytes when no global table follows. The image block then starts at 13
    // with its separator and 8 bytes of position and size, which puts its flags at 13 + 9.
    EXPECT_EQ((*gif)[13 + 9] & 0xC0, 0xC0); // local table, interlaced
    const auto tif = ReadWholeFile((dir / "tif-out" / "c.tif").string());
    ASSERT_TRUE(tif);
    // A TIFF file starts with "II" when its numbers are stored low byte first.
    EXPECT_EQ((*tif)[0], 'I');
}

TEST_F(CodecExport, OptionsAndTheirUsageErrors)
{
    const ProgramRun help = Vellumi({"--export", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    const std::string text(help.out.begin(), help.out.end());
    for (const char* flag : {"--gif89", "--local-table", "--interlaced", "--colour", "--no-rle", "--compression",
                             "--strip-size", "--pcd-resolution"})
        EXPECT_NE(text.find(flag), std::string::npos) << flag;
    // In turn an unknown compression, a strip size that is no number, a resolution of 3 and an
    // option without its value. Status 2 marks wrong arguments, against 1 for the failed export
    // below.
    for (const QStringList& args : {QStringList{"--export", "tif", "--compression", "zip", "x.bmp"},
                                    QStringList{"--export", "tif", "--strip-size", "x", "x.bmp"},
                                    QStringList{"--export", "gif", "--pcd-resolution", "3", "x.bmp"},
                                    QStringList{"--export", "tif", "--compression"}})
        EXPECT_EQ(Vellumi(args).exitCode, 2) << args.join(' ').toStdString();

    // CCITT fails a colour picture with the writer's messages on standard error; raw PCX and a
    // colour palette for GIF are written.
    const ProgramRun ccitt =
        Vellumi({"--export", "tif", "--compression", "ccitt", QString::fromStdString(Path("d.bmp"))});
    EXPECT_EQ(ccitt.exitCode, 1);
    EXPECT_NE(ccitt.err.find("System Error: Unknown compressing format!"), std::string::npos) << ccitt.err;
    EXPECT_NE(ccitt.err.find("System Error: Error saving TIFF-Data!"), std::string::npos) << ccitt.err;
    const ProgramRun raw = Vellumi({"--export", "pcx", "--no-rle", QString::fromStdString(Path("a.gif"))});
    EXPECT_EQ(raw.exitCode, 0) << raw.err;
    // Without --into the export is expected beside its source.
    const auto pcx = ReadWholeFile(Path("a.pcx"));
    ASSERT_TRUE(pcx);
    // Byte 2 of a PCX header is the encoding: 0 for raw, 1 for run-length.
    EXPECT_EQ((*pcx)[2], 0);
    const ProgramRun colour = Vellumi({"--export", "gif", "--colour", QString::fromStdString(Path("d.bmp"))});
    EXPECT_EQ(colour.exitCode, 0) << colour.err;
    // This holds the picture of the --colour run, despite its name. It must be decoded before the
    // next run, which exports to the same d.gif.
    const Bytes grey = AsPpm("giftopnm", dir / "d.gif");
    const ProgramRun greyRun = Vellumi({"--export", "gif", QString::fromStdString(Path("d.bmp"))});
    EXPECT_EQ(greyRun.exitCode, 0);
    EXPECT_NE(AsPpm("giftopnm", dir / "d.gif"), grey); // grey levels by default, colours with --colour
}
