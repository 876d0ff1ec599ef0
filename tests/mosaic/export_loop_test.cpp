// The export loop shared by the Export button and the command line.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "codecs/tiff_writer.h"
#include "mosaic/export_loop.h"
#include "picture/export_options.h"
#include "platform/user/dialogs/message_box.h"
#include "tests/mosaic/mosaic_test_support.h"

namespace {

// Records what the loop reports and answers the question from a list (Yes when it runs out).
class RecordingReporter : public ExportReporter {
public:
    std::vector<bool> answers;
    std::vector<std::string> asked;
    std::vector<std::string> written;
    std::vector<std::string> unreadable;
    std::vector<int> progress;

    bool ContinueAfterFailure(const ExportSource& source, const std::string&) override
    {
        asked.push_back(source.baseName);
        if (answers.empty())
            return true;
        const bool answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    void Written(const ExportSource& source, const std::string&) override { written.push_back(source.baseName); }
    void Unreadable(const ExportSource& source) override { unreadable.push_back(source.baseName); }
    void Progress(int percent) override { progress.push_back(percent); }
};

ExportSource Source(const ScratchDir& dir, const std::string& name, const std::string& base)
{
    return {dir / name, base};
}

// Boxes of the writers and readers are answered with their default button.
struct QuietBoxes {
    ScopedMessageBoxHandler handler{[](const MessageBoxRequest& r) { return DefaultMessageBoxButton(r.flags); }};
};

} // namespace

TEST(ExportLoop, TargetExtensionIsEverythingFromTheDotAfterTheStar)
{
    struct Case {
        const char* type;
        const char* extension;
    };
    constexpr Case kCases[] = {{"*.gif", ".gif"}, {"*.jpeg", ".jpeg"}, {"*.TIF", ".TIF"}, {"x", ""}, {"*", ""},
                               {"", ""},          {"a.b*.pcx", ".pcx"}};
    for (const auto& [type, extension] : kCases)
        EXPECT_EQ(TargetExtensionFromType(type), extension) << type;
}

TEST(ExportLoop, TargetPathIsDirectoryBaseNameAndExtension)
{
    const ExportSource source{"/pics/SUNSET.BMP", "SUNSET"};
    EXPECT_EQ(ExportTargetPath("/web", source, ".GIF"), "/web/SUNSET.GIF");
    EXPECT_EQ(ExportTargetPath("/web/", source, ".gif"), "/web/SUNSET.gif");
}

TEST(ExportLoop, WritesEverySourceAndReportsProgressByStep)
{
    ExportOptions options; // as the export dialogs open
    QuietBoxes quiet;
    ScratchDir dir;
    std::filesystem::create_directories(dir / "out");
    std::vector<ExportSource> sources;
    for (const char* base : {"a", "b", "c", "d"}) {
        testing_mosaic::WriteBmp(dir / (std::string(base) + ".bmp"), 12, 8);
        sources.push_back(Source(dir, std::string(base) + ".bmp", base));
    }
    RecordingReporter reporter;
    // Three marked pictures and an unmarked current one: the step is 100 / 3.
    const auto outcome = ExportPictures(sources, dir / "out", ".pcx", {}, options, 100.0 / 3, reporter);
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(outcome.written, 4);
    EXPECT_EQ(reporter.progress, (std::vector<int>{33, 66, 100, 133}));
    EXPECT_TRUE(reporter.asked.empty());
    // The four targets and nothing else (no temporary file is left).
    const ScratchDir& d = dir;
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(d / "out"))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"a.pcx", "b.pcx", "c.pcx", "d.pcx"}));
    // A new file gets the ordinary permissions, not those of a private temporary file.
    struct stat info {};
    ASSERT_EQ(::stat((d / "out/a.pcx").c_str(), &info), 0);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(ExportLoop, NoAfterAFailureEndsTheLoopAndKeepsWhatWasWritten)
{
    ExportOptions options; // as the export dialogs open
    QuietBoxes quiet;
    ScratchDir dir;
    testing_mosaic::WriteBmp(dir / "first.bmp", 12, 8);
    // An icon: no writer but the JPEG one takes a picture that came from an icon file.
    std::filesystem::copy_file(std::string(VELLUMI_BINARY_DIR) + "/share/vellumi/flower.ico", dir / "four.ico");
    testing_mosaic::WriteBmp(dir / "third.bmp", 12, 8);
    const std::vector<ExportSource> sources = {Source(dir, "first.bmp", "first"), Source(dir, "four.ico", "four"),
                                               Source(dir, "third.bmp", "third")};
    std::filesystem::create_directories(dir / "out");
    RecordingReporter reporter;
    reporter.answers = {false};
    const auto outcome = ExportPictures(sources, dir / "out", ".pcx", {}, options, 50, reporter);
    EXPECT_FALSE(outcome.completed);
    EXPECT_EQ(reporter.asked, (std::vector<std::string>{"four"}));
    EXPECT_TRUE(std::filesystem::exists(dir / "out/first.pcx"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out/four.pcx"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out/third.pcx"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"), {}), 1);

    // Yes goes on with the next picture.
    RecordingReporter yes;
    EXPECT_TRUE(ExportPictures(sources, dir / "out", ".pcx", {}, options, 50, yes).completed);
    EXPECT_TRUE(std::filesystem::exists(dir / "out/third.pcx"));
    EXPECT_EQ(yes.progress, (std::vector<int>{50, 100, 150}));
}

TEST(ExportLoop, AFailedExportLeavesAnExistingTargetByteForByte)
{
    QuietBoxes quiet;
    ScratchDir dir;
    testing_mosaic::WriteBmp(dir / "photo.bmp", 12, 8);
    const std::string precious = "an older picture of the same name";
    dir.Write("photo.tif", precious);
    // The TIFF writer starts its file and then refuses CCITT compression for 24 bits.
    ExportOptions ccitt;
    ccitt.tiff.compression = 2;
    const std::vector<ExportSource> sources = {Source(dir, "photo.bmp", "photo")};
    RecordingReporter reporter;
    const auto outcome = ExportPictures(sources, dir.path(), ".tif", {}, ccitt, 0, reporter);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(dir.Read("photo.tif"), precious);
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"photo.bmp", "photo.tif"}));
}

TEST(ExportLoop, TheSourceItselfAndUnwritableTypesAreFailures)
{
    ExportOptions options; // as the export dialogs open
    QuietBoxes quiet;
    ScratchDir dir;
    testing_mosaic::WriteBmp(dir / "self.bmp", 12, 8);
    const std::string original = dir.Read("self.bmp");
    const std::vector<ExportSource> sources = {Source(dir, "self.bmp", "self")};
    RecordingReporter reporter;
    // Into its own directory with its own extension: refused, the original stays.
    EXPECT_EQ(ExportPictures(sources, dir.path(), ".bmp", {}, options, 0, reporter).failed, 1);
    EXPECT_EQ(dir.Read("self.bmp"), original);
    // A type without an extension, and one the dispatcher cannot write, fail for each picture.
    for (const char* extension : {"", ".xyz"}) {
        const auto outcome = ExportPictures(sources, dir / "", extension, {}, options, 0, reporter);
        EXPECT_EQ(outcome.failed, 1) << extension;
        EXPECT_EQ(outcome.written, 0) << extension;
    }
    EXPECT_EQ(reporter.asked.size(), 3u);
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"self.bmp"}));
}

TEST(ExportLoop, UnreadableSourcesAreSkippedAndCounted)
{
    ExportOptions options; // as the export dialogs open
    QuietBoxes quiet;
    ScratchDir dir;
    dir.Write("broken.bmp", "BM not really");
    testing_mosaic::WriteBmp(dir / "good.bmp", 12, 8);
    std::filesystem::create_directories(dir / "out");
    const std::vector<ExportSource> sources = {Source(dir, "broken.bmp", "broken"),
                                               Source(dir, "missing.gif", "missing"),
                                               Source(dir, "good.bmp", "good"),
                                               {"", ""}};
    RecordingReporter reporter;
    const auto outcome = ExportPictures(sources, dir / "out", ".pcx", {}, options, 25, reporter);
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(outcome.written, 1);
    EXPECT_EQ(outcome.unreadable, (std::vector<std::string>{dir / "broken.bmp", dir / "missing.gif"}));
    EXPECT_TRUE(reporter.asked.empty());
    // An entry without names is a step but exports nothing.
    EXPECT_EQ(reporter.progress, (std::vector<int>{25, 50, 75}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"), {}), 1);
}
