// The command-line tools against awkward names and situations: names that look like
// options, missing directories, mixed-case and long extensions, two runs filling one cache
// at once, and export targets the user may not write.
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/mosaic/mosaic_test_support.h"
#include "tests/support/external_picture.h"
#include "tests/support/child_process.h"

namespace {

// Runs the built command-line program through a shell in scratch directories and checks its exit
// status, its messages and the files it leaves. A test prepares its pictures in a ScratchDir and
// calls Vellumi, which quotes the arguments, changes into the given directory and returns both
// output streams as one text with the status. The tests expect status 0 for success, 1 when a file
// or directory cannot be handled and 2 for wrong usage. Where a start directory is passed, it lies
// inside the scratch directory, so a test's cache starts empty.
const std::string kProgram = std::string(VELLUMI_BINARY_DIR) + "/bin/vellumi-bin";

struct ToolRun {
    std::string output; // standard output and standard error
    int status = -1;
};

// A single quote cannot be escaped inside single quotes, so it closes the string, adds an escaped
// quote and opens the string again: it's becomes 'it'\''s'. Spaces and shell characters then reach
// the program unchanged. A leading dash does too, so quoting does not hide it from the option
// parser.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs the program with the arguments in directory cwd, optionally through a prefix (setpriv).
ToolRun Vellumi(const std::vector<std::string>& arguments, const std::string& cwd, const std::string& prefix = {})
{
    // The tests pass relative names such as -dash.bmp, which only resolve after the cd, and &&
    // keeps the program from starting elsewhere if the cd fails. The prefix stays unquoted because
    // the shell must split it into a command and its options.
    std::string command = "cd " + Quoted(cwd) + " && " + prefix + " " + Quoted(kProgram);
    for (const std::string& a : arguments)
        command.append(" ").append(Quoted(a));
    const auto run = external_picture::Shell(command + " 2>&1");
    return {run.out, run.status};
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

} // namespace

TEST(BatchReliability, NamesThatLookLikeOptionsAreFiles)
{
    ScratchDir dir;
    testing_mosaic::WriteBmp(dir / "-dash.bmp", 40, 30);
    // The name is passed relative, without a directory in front, so the argument itself begins
    // with a dash. One dash is expected to be taken as a file name without a "--" before it.
    const ToolRun dash = Vellumi({"--export", "jpg", "-dash.bmp"}, dir.path());
    EXPECT_EQ(dash.status, 0) << dash.output;
    EXPECT_FALSE(Contains(dash.output, "usage")) << dash.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "-dash.jpg"));

    testing_mosaic::WriteBmp(dir / "--x.bmp", 40, 30);
    // A name with two dashes needs the "--" that ends the options.
    const ToolRun ended = Vellumi({"--export", "gif", "--", "--x.bmp"}, dir.path());
    EXPECT_EQ(ended.status, 0) << ended.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "--x.gif"));

    std::filesystem::create_directories(dir / "--x");
    testing_mosaic::WriteBmp(dir / "--x/a.bmp", 400, 300);
    std::filesystem::create_directories(dir / "start");
    const ToolRun thumbnails = Vellumi({"--thumbnails", "--start-dir", dir / "start", "--", "--x"}, dir.path());
    EXPECT_EQ(thumbnails.status, 0) << thumbnails.output;
    EXPECT_TRUE(Contains(thumbnails.output, ": 1 made")) << thumbnails.output;
    EXPECT_EQ(Vellumi({"--thumbnails", "--x"}, dir.path()).status, 2); // without "--" it is an option
}

TEST(BatchReliability, ThumbnailsOfADirectoryThatCannotBeReadFail)
{
    ScratchDir dir;
    std::filesystem::create_directories(dir / "start");
    const ToolRun missing = Vellumi({"--thumbnails", dir / "absent", "--start-dir", dir / "start"}, dir.path());
    EXPECT_EQ(missing.status, 1);
    // The / binds tighter than the +, so the path is put together first and then appended to the
    // message.
    EXPECT_TRUE(Contains(missing.output, "cannot read the directory " + dir / "absent")) << missing.output;
    // A missing directory must not be reported like an empty one.
    EXPECT_FALSE(Contains(missing.output, "0 files")) << missing.output;
    dir.Write("plain", "a file, not a directory");
    EXPECT_EQ(Vellumi({"--thumbnails", dir / "plain", "--start-dir", dir / "start"}, dir.path()).status, 1);
}

TEST(BatchReliability, MixedCaseAndLongExtensionsAreRead)
{
    ScratchDir dir;
    // The source lies outside pictures, so it does not add to the count of four files checked
    // below.
    const std::string bmp = testing_mosaic::WriteBmp(dir / "source.bmp", 400, 300);
    std::filesystem::create_directories(dir / "pictures");
    ASSERT_EQ(Vellumi({"--export", "jpg", "--into", dir / "pictures", bmp}, dir.path()).status, 0);
    ASSERT_EQ(Vellumi({"--export", "tif", "--into", dir / "pictures", bmp}, dir.path()).status, 0);
    // The export names its targets with the lower-case extension, so the mixed-case names are made
    // by renaming. A rename leaves no source.jpg behind, which keeps the directory at photo.Jpg,
    // long.jpeg, scan.TIFF and Upper.BmP.
    std::filesystem::rename(dir / "pictures/source.jpg", dir / "pictures/photo.Jpg");
    std::filesystem::copy_file(dir / "pictures/photo.Jpg", dir / "pictures/long.jpeg");
    std::filesystem::rename(dir / "pictures/source.tif", dir / "pictures/scan.TIFF");
    std::filesystem::copy_file(bmp, dir / "pictures/Upper.BmP");

    std::filesystem::create_directories(dir / "start");
    const ToolRun thumbnails = Vellumi({"--thumbnails", dir / "pictures", "--start-dir", dir / "start"}, dir.path());
    EXPECT_EQ(thumbnails.status, 0) << thumbnails.output;
    EXPECT_TRUE(Contains(thumbnails.output, "4 files in " + dir / "pictures" + ": 4 made")) << thumbnails.output;

    std::filesystem::create_directories(dir / "out");
    // The four base names differ, so no exported file can overwrite another and the count below
    // shows one target for each source.
    for (const char* name : {"photo.Jpg", "long.jpeg", "scan.TIFF", "Upper.BmP"}) {
        const ToolRun exported =
            Vellumi({"--export", "pcx", "--into", dir / "out", dir / ("pictures/" + std::string(name))}, dir.path());
        EXPECT_EQ(exported.status, 0) << name << ": " << exported.output;
    }
    // A default-constructed directory_iterator is the end, so this counts the entries. A leftover
    // temporary file would make it more than 4.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"), {}), 4);
}

TEST(BatchReliability, PicturesOfOneBaseNameHaveACacheFileEach)
{
    ScratchDir dir;
    std::filesystem::create_directories(dir / "pictures");
    std::filesystem::create_directories(dir / "start");
    const std::string bmp = testing_mosaic::WriteBmp(dir / "pictures/photo.bmp", 400, 300);
    // Without --into the GIF is written beside its source, which gives photo.bmp and photo.gif in
    // one directory.
    ASSERT_EQ(Vellumi({"--export", "gif", bmp}, dir.path()).status, 0);
    const ToolRun run = Vellumi({"--thumbnails", dir / "pictures", "--start-dir", dir / "start"}, dir.path());
    EXPECT_TRUE(Contains(run.output, "2 files in " + dir / "pictures" + ": 2 made")) << run.output;
    // The cache repeats the full source path below TEMP: for a scratch directory /tmp/s it is
    // /tmp/s/start/TEMP/tmp/s/pictures. The file name keeps its own extension before .TMB, so the
    // two pictures cannot share a cache file.
    const std::string cache = dir / "start/TEMP" + dir / "pictures";
    EXPECT_TRUE(std::filesystem::exists(cache + "/photo.bmp.TMB"));
    EXPECT_TRUE(std::filesystem::exists(cache + "/photo.gif.TMB"));
}

TEST(BatchReliability, TwoRunsFillingOneCacheAtOnceNeverFail)
{
    ScratchDir dir;
    std::filesystem::create_directories(dir / "pictures");
    for (int i = 0; i < 3; ++i)
        testing_mosaic::WriteBmp(dir / ("pictures/p" + std::to_string(i) + ".bmp"), 400, 300);
    // Whether the two runs collide depends on timing, so the race is tried twenty times.
    for (int round = 0; round < 20; ++round) {
        // A fresh start directory each round: both runs make TEMP and its levels at once.
        const std::string start = dir / ("start" + std::to_string(round));
        std::filesystem::create_directories(start);
        const std::vector<std::string> arguments = {"--thumbnails", dir / "pictures", "--start-dir", start};
        // The async policy gives each run its own thread; the default policy could defer both and
        // run them one after the other. The captured references stay valid because both results
        // are fetched before the round ends.
        auto first = std::async(std::launch::async, [&] { return Vellumi(arguments, dir.path()); });
        auto second = std::async(std::launch::async, [&] { return Vellumi(arguments, dir.path()); });
        for (const ToolRun& run : {first.get(), second.get()}) {
            EXPECT_EQ(run.status, 0) << "round " << round << ": " << run.output;
            EXPECT_FALSE(Contains(run.output, "not cached")) << "round " << round << ": " << run.output;
            // With three pictures the count has one digit, so this text cannot match the end of a
            // larger number such as "10 failed".
            EXPECT_TRUE(Contains(run.output, "0 failed")) << "round " << round << ": " << run.output;
        }
    }
}

TEST(BatchReliability, AnExportTargetTheUserMayNotWriteIsRefused)
{
    VELLUMI_REQUIRE_UNPRIVILEGED_USER(user);
    // Root may write a file whatever its mode, so under root the program has to run as another
    // user for the refusal to occur.
    if (::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "running as root without setpriv to run the program as \"nobody\"";
    ScratchDir dir;
    // The directory is open to everyone, so the other user can enter it and create files there.
    // The refusal then has to come from the mode of the target, even though a writable directory
    // would allow replacing a read-only file by a rename.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const std::string source = testing_mosaic::WriteBmp(dir / "photo.bmp", 40, 30);
    ASSERT_EQ(::chmod(source.c_str(), 0644), 0);
    const std::string target = dir.Write("photo.pcx", "read-only");
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    // Root's supplementary groups are cleared along with the user and group change, so no group
    // right is carried over. An ordinary user needs no prefix, since mode 0444 already binds the
    // owner.
    const std::string prefix = ::geteuid() == 0 ? "/usr/bin/setpriv --reuid=" + std::to_string(user->uid) +
                                                      " --regid=" + std::to_string(user->gid) + " --clear-groups"
                                                : std::string();
    const ToolRun run = Vellumi({"--export", "pcx", source}, dir.path(), prefix);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(Contains(run.output, "photo.pcx: the target may not be written")) << run.output;
    EXPECT_EQ(dir.Read("photo.pcx"), "read-only");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions, which must be as they were set
    // above.
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    // The exact set of names also shows that no temporary file was left beside the target.
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"photo.bmp", "photo.pcx"}));
}
