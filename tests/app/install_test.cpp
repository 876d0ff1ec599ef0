// `cmake --install` puts the program, its launcher, its data, a desktop entry and the program
// icon under a prefix, so that the desktop's menu and "Open with" show Vellumi.
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

#include "mosaic/thumbnail_picture.h"
#include "tests/support/external_picture.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using external_picture::Shell;
using external_picture::ShellRun;

// A path or word quoted for the shell.
std::string ShellQuoted(const std::string& text)
{
    // Single quotes keep the shell from expanding anything inside, but a single quote can't stand
    // between them. Each one therefore closes the quoting, adds an escaped quote and opens it
    // again: it's becomes 'it'\''s'. Empty text still gives '', one empty word, so an argument
    // never vanishes from the command.
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// One install into a fresh prefix for all the tests of this file.
class Install : public ::testing::Test {
protected:
    // googletest calls this once before the first test of the suite. A failed install is not
    // reported here: its status and output are kept, and each test asserts the status before it
    // looks at the prefix.
    static void SetUpTestSuite()
    {
        prefix_ = new ScratchDir;
        // Every test of this file runs in a process of its own and installs into its own
        // prefix, but the install writes its manifest into the one build tree: one install at
        // a time, and its manifest read before the next one overwrites it.
        const int lock = ::open((std::string(VELLUMI_BINARY_DIR) + "/install_test.lock").c_str(),
                                O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // Waits until no other process holds the lock. If the lock file could not be opened, the
        // install goes ahead without it.
        if (lock >= 0)
            ::flock(lock, LOCK_EX);
        // DESTDIR is emptied for this one command because CMake puts its value in front of the
        // prefix, and one inherited from the environment would send the files elsewhere. Error
        // output is merged in so that the log shown by a failing test has it too.
        const ShellRun run = Shell("DESTDIR= " + ShellQuoted(VELLUMI_CMAKE_COMMAND) + " --install " +
                                   ShellQuoted(VELLUMI_BINARY_DIR) + " --prefix " + ShellQuoted(prefix_->path()) +
                                   " 2>&1");
        manifest_ = new std::string(ReadFile(std::string(VELLUMI_BINARY_DIR) + "/install_manifest.txt"));
        // Closing the descriptor releases the lock, so this has to come after the manifest is
        // read. O_CLOEXEC keeps programs started by the shell from holding the lock through an
        // inherited descriptor.
        if (lock >= 0)
            ::close(lock);
        installLog_ = new std::string(run.out);
        installStatus_ = run.status;
    }
    static void TearDownTestSuite()
    {
        delete prefix_;
        delete installLog_;
        delete manifest_;
    }

    // The path is relative to the prefix and has no leading slash.
    static std::string Under(const std::string& path) { return prefix_->path() + "/" + path; }
    static std::string ReadFile(const std::string& path)
    {
        // A file that is missing or can't be opened gives an empty string, not an error, so
        // callers must check for content that an absent file would not satisfy.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The value of a key of the desktop entry's main group.
    static std::string EntryValue(const std::string& entry, const std::string& key)
    {
        // The key has to start the line and be followed directly by the equals sign, so Name finds
        // neither GenericName= nor Name[de]=. The first match wins. For Exec, the line
        // "Exec=vellumi %f" is cut after 4 + 1 characters, leaving "vellumi %f".
        std::istringstream lines(entry);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(key + "=", 0) == 0)
                return line.substr(key.size() + 1);
        // A missing key looks the same as a key with an empty value.
        return {};
    }

    // Static, because googletest builds a new fixture object for each test while the install is
    // shared. The pointers are valid only between SetUpTestSuite and TearDownTestSuite.
    static ScratchDir* prefix_;
    static std::string* installLog_;
    static std::string* manifest_; // install_manifest.txt as this install wrote it
    static int installStatus_;
};

ScratchDir* Install::prefix_ = nullptr;
std::string* Install::installLog_ = nullptr;
std::string* Install::manifest_ = nullptr;
// Starts as a failure, so that the status check in each test can pass only after an install has
// really reported 0.
int Install::installStatus_ = -1;

bool IsExecutable(const std::string& path)
{
    // For a path that doesn't exist, status() returns "not found" instead of throwing, and its
    // permission bits mean nothing; the regular file test is what rejects it. Symbolic links are
    // followed, and only the owner's execute bit counts.
    const auto permissions = fs::status(path).permissions();
    return fs::is_regular_file(path) && (permissions & fs::perms::owner_exec) != fs::perms::none;
}

} // namespace

TEST_F(Install, PutsTheProgramItsDataTheDesktopEntryAndTheIconsUnderThePrefix)
{
    ASSERT_EQ(installStatus_, 0) << *installLog_;
    EXPECT_TRUE(IsExecutable(Under("bin/vellumi"))) << "the launcher";
    EXPECT_TRUE(IsExecutable(Under("bin/vellumi-bin"))) << "the program";
    EXPECT_TRUE(fs::is_regular_file(Under("share/doc/vellumi/vellumi.html")));
    EXPECT_FALSE(fs::exists(Under("share/vellumi/vellumi.html"))) << "the data directory holds only the samples";
    EXPECT_TRUE(fs::is_regular_file(Under("share/applications/vellumi.desktop")));
    for (const char* size : {"16x16", "32x32", "48x48"})
        EXPECT_TRUE(fs::is_regular_file(Under("share/icons/hicolor/" + std::string(size) + "/apps/vellumi.png")))
            << size;
    // The data directory holds what the build tree's holds: the samples.
    const auto filesOf = [](const std::string& directory) {
        // Bare file names of one directory level, so that lists from two different directories can
        // be compared.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory))
            if (entry.is_regular_file())
                names.push_back(entry.path().filename().string());
        return names;
    };
    std::vector<std::string> built = filesOf(std::string(VELLUMI_BINARY_DIR) + "/share/vellumi");
    std::vector<std::string> installed = filesOf(Under("share/vellumi"));
    // A directory iterator returns entries in no particular order, so both lists are sorted before
    // they are compared.
    std::sort(built.begin(), built.end());
    std::sort(installed.begin(), installed.end());
    EXPECT_EQ(installed, built);
    // Two empty directories would also compare equal; this lower bound rules that out.
    EXPECT_GE(installed.size(), 10u);
}

// Everything the install leaves under the prefix is in the manifest, so that removing the
// files it lists removes the install (no cache of the desktop's tools is made beside them).
TEST_F(Install, LeavesNoFileOutsideItsManifest)
{
    ASSERT_EQ(installStatus_, 0) << *installLog_;
    std::istringstream manifest(*manifest_);
    std::set<std::string> listed;
    for (std::string line; std::getline(manifest, line);)
        listed.insert(line);
    std::vector<std::string> unlisted;
    // Directories are skipped because the manifest lists files. The comparison is by exact text,
    // so the prefix must be spelled here as it was given to the install.
    for (const auto& entry : fs::recursive_directory_iterator(prefix_->path()))
        if (!entry.is_directory() && listed.count(entry.path().string()) == 0)
            unlisted.push_back(entry.path().string());
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(unlisted.empty()) << unlisted.front();
    // With an empty prefix the loop above would find nothing to complain about; one file known to
    // be installed shows that the manifest really describes this prefix.
    EXPECT_TRUE(listed.count(Under("share/applications/vellumi.desktop")) == 1);
}

TEST_F(Install, TheDesktopEntryIsValidAndOpensEveryPictureFormat)
{
    ASSERT_EQ(installStatus_, 0) << *installLog_;
    const std::string path = Under("share/applications/vellumi.desktop");
    const ShellRun validate = Shell("desktop-file-validate " + ShellQuoted(path) + " 2>&1");
    EXPECT_EQ(validate.status, 0) << validate.out;
    // The validator can print hints and still exit with 0, so its output is checked as well as its
    // status.
    EXPECT_EQ(validate.out, "") << "warnings or hints";

    const std::string entry = ReadFile(path);
    EXPECT_EQ(EntryValue(entry, "Exec"), "vellumi %f");
    EXPECT_EQ(EntryValue(entry, "Icon"), "vellumi");
    EXPECT_EQ(EntryValue(entry, "Categories"), "Graphics;Viewer;");
    // With a semicolon put in front, each type in the list has one on both sides. Searching for
    // ";image/bmp;" then matches a whole entry, the first included, and not part of a longer name.
    const std::string types = ";" + EntryValue(entry, "MimeType");
    for (const char* type : {"image/bmp",
                             "image/gif",
                             "image/jpeg",
                             "image/png",
                             "image/webp",
                             "image/tiff",
                             "image/vnd.zbrush.pcx",
                             "image/x-photo-cd",
                             "image/vnd.microsoft.icon",
                             "image/wmf",
                             "image/heic",
                             "image/heif",
                             "image/avif",
                             "image/jxl",
                             "image/x-canon-cr2",
                             "image/x-canon-cr3",
                             "image/x-nikon-nef",
                             "image/x-sony-arw",
                             "image/x-adobe-dng",
                             "image/x-olympus-orf",
                             "image/x-panasonic-rw2",
                             "image/x-fuji-raf",
                             "image/x-pentax-pef"})
        EXPECT_NE(types.find(std::string(";") + type + ";"), std::string::npos) << type;
}

// Software centres learn from the AppStream entry which files the program opens: it names the
// same types as the desktop entry's MimeType, no more and no fewer.
TEST_F(Install, TheAppStreamEntryProvidesTheDesktopEntrysTypes)
{
    ASSERT_EQ(installStatus_, 0) << *installLog_;
    std::set<std::string> entryTypes;
    std::istringstream list(EntryValue(ReadFile(Under("share/applications/vellumi.desktop")), "MimeType"));
    for (std::string type; std::getline(list, type, ';');)
        if (!type.empty())
            entryTypes.insert(type);

    std::set<std::string> provided;
    const std::string metainfo = ReadFile(Under("share/metainfo/org.vellumi.vellumi.metainfo.xml"));
    const std::string open = "<mediatype>", close = "</mediatype>";
    // Each round moves past the opening tag and takes the text up to the closing one. With a tag
    // at 100, the 11 characters of the tag put the start at 111, and a closing tag at 120 yields
    // the nine characters of "image/bmp". The next search starts from 111, so it finds the
    // following tag.
    for (auto at = metainfo.find(open); at != std::string::npos; at = metainfo.find(open, at)) {
        at += open.size();
        const auto end = metainfo.find(close, at);
        ASSERT_NE(end, std::string::npos);
        provided.insert(metainfo.substr(at, end - at));
    }
    // Unreadable files would leave both sets empty and therefore equal.
    EXPECT_FALSE(entryTypes.empty());
    EXPECT_EQ(provided, entryTypes);
}

TEST_F(Install, TheIconsAreTheProgramIconAtEachSize)
{
    ASSERT_EQ(installStatus_, 0) << *installLog_;
    // The program icon file holds 32, 16 and 48 pixel images, in this order.
    const std::string ico = std::string(VELLUMI_SOURCE_DIR) + "/resources/program.ico";
    const struct {
        const char* size;
        int index;
    } kSizes[] = {{"32x32", 0}, {"16x16", 1}, {"48x48", 2}};
    for (const auto& [size, index] : kSizes) {
        const std::string png = Under("share/icons/hicolor/" + std::string(size) + "/apps/vellumi.png");
        const auto pixels = [](const std::string& picture) {
            // Raw RGBA has no header and no compression, so two pictures with the same pixels give
            // the same bytes whatever format they came from.
            return Shell("convert " + ShellQuoted(picture) + " -depth 8 rgba:- 2>/dev/null");
        };
        const ShellRun fromPng = pixels(png);
        // ImageMagick selects one image of a multi-image file by a zero-based index in brackets.
        const ShellRun fromIco = pixels(ico + "[" + std::to_string(index) + "]");
        ASSERT_EQ(fromPng.status, 0) << png;
        ASSERT_EQ(fromIco.status, 0) << ico;
        // stoi stops at the "x", so "32x32" gives 32 and the expected size is 32 * 32 * 4 = 4096
        // bytes.
        const std::size_t side = static_cast<std::size_t>(std::stoi(size));
        EXPECT_EQ(fromPng.out.size(), side * side * 4) << size;
        // Compared inside EXPECT_TRUE so that a failure doesn't print the binary pixel data.
        EXPECT_TRUE(fromPng.out == fromIco.out) << size << ": the PNG differs from the icon";
    }
}

TEST_F(Install, TheInstalledProgramReadsItsSamples)
{
    ASSERT_EQ(installStatus_, 0) << *installLog_;
    ScratchDir start;
    const ShellRun run = Shell(ShellQuoted(Under("bin/vellumi-bin")) + " --thumbnails " +
                               ShellQuoted(Under("share/vellumi")) + " --start-dir " + ShellQuoted(start.path()) +
                               " 2>/dev/null");
    EXPECT_EQ(run.status, 0) << run.out;
    // The leading space matters: without it "10 failed" would match too.
    EXPECT_NE(run.out.find(" 0 failed"), std::string::npos) << run.out;
}

TEST_F(Install, TheLauncherListsEveryFileOnAFirstStartAndKeepsTheSettingsLater)
{
    ASSERT_EQ(installStatus_, 0) << *installLog_;
    ScratchDir home;
    // All three XDG directories point into the scratch home, so the run neither reads nor changes
    // the settings of the user running the tests.
    const std::string launch = "XDG_STATE_HOME=" + ShellQuoted(home / "state") +
                               " XDG_CONFIG_HOME=" + ShellQuoted(home / "config") +
                               " XDG_CACHE_HOME=" + ShellQuoted(home / "cache") + " " +
                               ShellQuoted(Under("bin/vellumi")) + " --help 2>/dev/null";
    const ShellRun first = Shell(launch);
    EXPECT_EQ(first.status, 0);
    EXPECT_NE(first.out.find("usage: vellumi"), std::string::npos) << first.out;
    const std::string ini = home / "config/vellumi/VELLUMI.INI";
    EXPECT_EQ(ReadFile(ini), "[Settings]\nWildcardSpec=*.*\n");
    // Settings the program wrote are left alone.
    std::ofstream(ini, std::ios::trunc) << "[Settings]\nWildcardSpec=*.gif\nTmbCx=120\n";
    // The temporary stream above is destroyed at the end of its statement, so the new settings are
    // on disk before the launcher starts again.
    EXPECT_EQ(Shell(launch).status, 0);
    EXPECT_EQ(ReadFile(ini), "[Settings]\nWildcardSpec=*.gif\nTmbCx=120\n");
}

TEST_F(Install, TheLauncherRunsTheToolsWhereTheyAreCalledWithTheProgramsCache)
{
    ASSERT_EQ(installStatus_, 0) << *installLog_;
    ScratchDir home, work;
    fs::create_directories(work / "pictures");
    fs::copy_file(Under("share/vellumi/lighthouse.jpg"), work / "pictures/lighthouse.jpg");
    // A command prefix to which each run below adds its options. The cd makes the work directory
    // the caller's directory, and && keeps the launcher from running anywhere else if it fails.
    const std::string launcher =
        "cd " + ShellQuoted(work.path()) + " && XDG_STATE_HOME=" + ShellQuoted(home / "state") +
        " XDG_CONFIG_HOME=" + ShellQuoted(home / "config") + " XDG_CACHE_HOME=" + ShellQuoted(home / "cache") + " " +
        ShellQuoted(Under("bin/vellumi"));
    // Relative paths are the caller's.
    const ShellRun exported = Shell(launcher + " --export bmp pictures/lighthouse.jpg 2>&1");
    EXPECT_EQ(exported.status, 0) << exported.out;
    EXPECT_TRUE(fs::is_regular_file(work / "pictures/lighthouse.bmp")) << exported.out;
    // The thumbnails land in the program's cache, not in the caller's directory.
    const ShellRun thumbnails = Shell(launcher + " --thumbnails pictures 2>&1");
    EXPECT_EQ(thumbnails.status, 0) << thumbnails.out;
    EXPECT_NE(thumbnails.out.find(" 0 failed"), std::string::npos) << thumbnails.out;
    // The cache path is built from the picture's full path, so the directory is made canonical
    // first in case the scratch path goes through a symbolic link.
    EXPECT_TRUE(fs::is_regular_file(
        CachePathFor(home / "cache/vellumi", fs::canonical(work / "pictures").string() + "/lighthouse.jpg")))
        << "the thumbnail in the desktop's cache directory";
    // A thumbnail in the right place doesn't rule out a second cache or a settings file elsewhere,
    // so the other likely places are checked for leftovers.
    EXPECT_FALSE(fs::exists(home / "config/vellumi/TEMP"));
    EXPECT_FALSE(fs::exists(work / "TEMP"));
    EXPECT_FALSE(fs::exists(work / "VELLUMI.INI"));
    // A start directory the caller names brings its own cache, as for the program started there.
    ScratchDir own;
    // Still run from the work directory: "pictures" stays relative to the caller even when the
    // start directory is a different one.
    const ShellRun named = Shell(launcher + " --thumbnails pictures --start-dir " + ShellQuoted(own.path()) + " 2>&1");
    EXPECT_EQ(named.status, 0) << named.out;
    EXPECT_TRUE(fs::is_directory(own / "TEMP")) << named.out;
}
