// The launcher starts the program in the desktop's config directory with the cache in the
// desktop's cache directory, moving an earlier state directory once, with its argument made
// absolute first (the program's dry run says where it started and ends).
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

#include "app/app_state.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/x_session.h"

namespace {

using x_session::Output;

const std::string kLauncher = std::string(VELLUMI_BINARY_DIR) + "/bin/vellumi";

} // namespace

// The desktop's directories of one test: config, cache and the old state directory.
std::string DesktopDirs(const ScratchDir& dir)
{
    return "XDG_CONFIG_HOME='" + dir.path() + "/config' XDG_CACHE_HOME='" + dir.path() + "/cache' XDG_STATE_HOME='" +
           dir.path() + "/state' ";
}

std::string Canonical(const ScratchDir& dir) { return std::filesystem::canonical(dir.path()).string(); }

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Launcher, KeepsSettingsInTheConfigAndThumbnailsInTheCacheDirectory)
{
    ScratchDir dir;
    std::filesystem::create_directories(dir / "pictures/holiday");
    const std::string output = Output("cd '" + dir.path() + "/pictures' && VELLUMI_DRY_RUN=1 " + DesktopDirs(dir) +
                                      "'" + kLauncher + "' holiday 2>&1");
    const std::string config = Canonical(dir) + "/config/vellumi";
    EXPECT_NE(output.find("start directory: " + config + "\n"), std::string::npos) << output;
    EXPECT_NE(output.find("settings:        " + config + "/VELLUMI.INI"), std::string::npos) << output;
    EXPECT_NE(output.find("cache:           " + dir.path() + "/cache/vellumi\n"), std::string::npos) << output;
    EXPECT_NE(output.find("argument:        " + dir.path() + "/pictures/holiday\n"), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "cache/vellumi"));
    EXPECT_FALSE(std::filesystem::exists(config + "/TEMP")) << "no cache beside the settings";
    EXPECT_FALSE(std::filesystem::exists(dir / "state")) << "nothing in the old state directory";
    // The picture folder stays as it was.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "pictures"), {}), 1);
}

TEST(Launcher, FallsBackToTheHomeDirectory)
{
    ScratchDir dir;
    const std::string output =
        Output("cd / && unset XDG_STATE_HOME XDG_CONFIG_HOME XDG_CACHE_HOME && VELLUMI_DRY_RUN=1 HOME='" + dir.path() +
               "' '" + kLauncher + "' /abs/path 2>&1");
    EXPECT_NE(output.find("start directory: " + Canonical(dir) + "/.config/vellumi\n"), std::string::npos) << output;
    EXPECT_NE(output.find("cache:           " + dir.path() + "/.cache/vellumi\n"), std::string::npos) << output;
    EXPECT_NE(output.find("argument:        /abs/path\n"), std::string::npos) << output;
}

// What an earlier launcher kept in ~/.local/state/vellumi moves once: the settings into the
// config directory, the cache tree into the cache directory; a second start finds nothing to
// move, and settings written meanwhile stay.
TEST(Launcher, MovesTheOldStateDirectoryOnce)
{
    ScratchDir dir;
    std::filesystem::create_directories(dir / "state/vellumi/TEMP/home/anna");
    dir.Write("state/vellumi/VELLUMI.INI", "[Settings]\nTmbCx=120\n");
    dir.Write("state/vellumi/TEMP/home/anna/beach.jpg.TMB", "cached bytes");
    const std::string launch = "VELLUMI_DRY_RUN=1 " + DesktopDirs(dir) + "'" + kLauncher + "' 2>&1";
    const std::string output = Output(launch);
    EXPECT_NE(output.find("start directory: " + Canonical(dir) + "/config/vellumi\n"), std::string::npos) << output;
    EXPECT_EQ(ReadFile(dir / "config/vellumi/VELLUMI.INI"), "[Settings]\nTmbCx=120\n");
    EXPECT_EQ(ReadFile(dir / "cache/vellumi/home/anna/beach.jpg.TMB"), "cached bytes");
    EXPECT_FALSE(std::filesystem::exists(dir / "state/vellumi"));

    // An old directory that turns up again does not overwrite the settings there are now.
    std::filesystem::create_directories(dir / "state/vellumi/TEMP/home/anna");
    dir.Write("state/vellumi/VELLUMI.INI", "[Settings]\nTmbCx=999\n");
    dir.Write("state/vellumi/TEMP/home/anna/new.png.TMB", "new cached bytes");
    Output(launch);
    EXPECT_EQ(ReadFile(dir / "config/vellumi/VELLUMI.INI"), "[Settings]\nTmbCx=120\n");
    EXPECT_EQ(ReadFile(dir / "cache/vellumi/home/anna/beach.jpg.TMB"), "cached bytes");
    EXPECT_EQ(ReadFile(dir / "cache/vellumi/home/anna/new.png.TMB"), "new cached bytes");
}

// The cache on another file system (a tmpfs the test mounts, as root): the files are copied
// under a temporary name and renamed into place, none left half-written or behind.
TEST(Launcher, MovesTheOldCacheFileByFileToAnotherFileSystem)
{
    ScratchDir dir;
    std::filesystem::create_directories(dir / "cache");
    if (std::system(("mount -t tmpfs -o size=1m tmpfs '" + dir.path() + "/cache' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root); the same-disk move is tested above";
    std::filesystem::create_directories(dir / "state/vellumi/TEMP/a/b");
    dir.Write("state/vellumi/VELLUMI.INI", "[Settings]\n");
    dir.Write("state/vellumi/TEMP/a/b/one.TMB", "one");
    dir.Write("state/vellumi/TEMP/a/two.TMB", "two");
    Output("VELLUMI_DRY_RUN=1 " + DesktopDirs(dir) + "'" + kLauncher + "' 2>&1");
    std::vector<std::string> moved;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "cache/vellumi"))
        if (entry.is_regular_file())
            moved.push_back(entry.path().lexically_relative(dir / "cache/vellumi").string());
    std::sort(moved.begin(), moved.end());
    EXPECT_EQ(moved, (std::vector<std::string>{"a/b/one.TMB", "a/two.TMB"}));
    EXPECT_EQ(ReadFile(dir / "cache/vellumi/a/b/one.TMB"), "one");
    EXPECT_FALSE(std::filesystem::exists(dir / "state/vellumi"));
    std::system(("umount '" + dir.path() + "/cache'").c_str());
}

// An old directory whose settings cannot be moved (no config directory can be made) stays in
// use as it is, with its TEMP.
TEST(Launcher, UsesAnOldDirectoryThatCannotBeMoved)
{
    ScratchDir dir;
    std::filesystem::create_directories(dir / "state/vellumi/TEMP");
    dir.Write("state/vellumi/VELLUMI.INI", "[Settings]\nTmbCx=120\n");
    dir.Write("config", "a file where the config directory would be");
    const std::string output = Output("VELLUMI_DRY_RUN=1 " + DesktopDirs(dir) + "'" + kLauncher + "' 2>&1");
    EXPECT_NE(output.find("start directory: " + Canonical(dir) + "/state/vellumi\n"), std::string::npos) << output;
    EXPECT_NE(output.find("cache:           " + dir.path() + "/state/vellumi/TEMP\n"), std::string::npos) << output;
    EXPECT_EQ(ReadFile(dir / "state/vellumi/VELLUMI.INI"), "[Settings]\nTmbCx=120\n");
}

// --help names every option of the program and of its tools; --version the libraries.
TEST(Launcher, HelpListsEveryOptionAndVersionTheLibraries)
{
    ScratchDir dir;
    const std::string help = Output(DesktopDirs(dir) + "'" + kLauncher + "' --help 2>&1");
    for (const char* option :
         {"--export", "--into",      "--quality",        "--gif89",         "--local-table",    "--interlaced",
          "--colour", "--no-rle",    "--compression",    "--strip-size",    "--pcd-resolution", "--thumbnails",
          "--box",    "--start-dir", "--jobs",           "--contact-sheet", "--columns",        "--version",
          "--help",   ".dia",        "VELLUMI_CACHE_DIR"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    const std::string version = Output(DesktopDirs(dir) + "'" + kLauncher + "' --version 2>&1");
    // The program's version first, as its title names it.
    EXPECT_EQ(version.substr(0, version.find('\n')), kProductTitle);
    for (const char* line : {"Qt 6.", "libjpeg-turbo ", "libpng 1.", "libwebp ", "libheif ", "libjxl ", "LibRaw "})
        EXPECT_NE(version.find(line), std::string::npos) << line << " in " << version;
}

TEST(Launcher, TakesADashNameForAPathAndOnlyTheToolsOptionsForTools)
{
    ScratchDir dir;
    std::filesystem::create_directories(dir / "pictures");
    const std::string data = Canonical(dir) + "/config/vellumi";
    // A picture whose name starts with a dash, given from inside its folder, is a path: the
    // program starts in the state directory, not in the picture folder.
    for (const std::string name : {"-rf.png", "--rf.png", "-h", "--exportx"}) {
        SCOPED_TRACE(name);
        const std::string output = Output("cd '" + dir.path() + "/pictures' && VELLUMI_DRY_RUN=1 " + DesktopDirs(dir) +
                                          "'" + kLauncher + "' '" + name + "' 2>&1");
        EXPECT_NE(output.find("start directory: " + data + "\n"), std::string::npos) << output;
        EXPECT_NE(output.find("argument:        " + dir.path() + "/pictures/" + name + "\n"), std::string::npos)
            << output;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "pictures"), {}), 0);
    // The tools' own options still reach the tools.
    const std::string help =
        Output("cd '" + dir.path() + "/pictures' && " + DesktopDirs(dir) + "'" + kLauncher + "' --help 2>&1");
    EXPECT_NE(help.find("usage: vellumi"), std::string::npos) << help;
}
