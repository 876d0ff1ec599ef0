// SharedThumbnails in VELLUMI.INI: 1 (the default) lets the program and its tools read and
// write the desktop's shared thumbnails, 0 turns both off; the key survives the settings
// being written.
#include <filesystem>
#include <gtest/gtest.h>

#include "app/settings.h"
#include "mosaic/shared_thumbnails.h"
#include "platform/kernel/profile.h"
#include "tests/mosaic/mosaic_test_support.h"
#include "tests/support/external_picture.h"

namespace {

namespace fs = std::filesystem;

// The built program itself is run here, so the setting is followed from the INI file to the files
// on disk.
const std::string kProgram = std::string(VELLUMI_BINARY_DIR) + "/bin/vellumi-bin";

// The number of files in the shared cache after a cold --thumbnails run with these settings.
std::size_t SharedFilesAfterRun(const std::string& settings)
{
    // A new directory for each call means an empty cache, so whatever is counted was made by this
    // run.
    ScratchDir dir;
    fs::create_directories(dir / "start");
    fs::create_directories(dir / "pics");
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        testing_mosaic::WriteBmp(dir / "pics/" + name, 300, 200);
    dir.Write("start/VELLUMI.INI", "[Settings]\n" + settings);
    // XDG_CACHE_HOME moves the shared cache into the scratch directory, which keeps the user's own
    // thumbnails out of the count. The redirection puts error output into run.out for the failure
    // messages.
    const auto run = external_picture::Shell("XDG_CACHE_HOME='" + dir.path() + "/cache' '" + kProgram +
                                             "' --thumbnails '" + dir.path() + "/pics' --start-dir '" + dir.path() +
                                             "/start' 2>&1");
    EXPECT_EQ(run.status, 0) << run.out;
    // Three thumbnails must be made even with sharing off, so a count of 0 means not shared rather
    // than not run.
    EXPECT_NE(run.out.find("3 made"), std::string::npos) << run.out;
    std::size_t files = 0;
    // With sharing off the directory may be missing, and the iterator would throw on it.
    if (fs::exists(dir / "cache/thumbnails"))
        for (const auto& entry : fs::recursive_directory_iterator(dir / "cache/thumbnails"))
            files += entry.is_regular_file() ? 1 : 0;
    return files;
}

} // namespace

TEST(SharedThumbnailsSetting, OnByDefaultAndTurnedOffByZero)
{
    EXPECT_EQ(SharedFilesAfterRun(""), 3u);
    EXPECT_EQ(SharedFilesAfterRun("SharedThumbnails=1\n"), 3u);
    EXPECT_EQ(SharedFilesAfterRun("SharedThumbnails=0\n"), 0u);
}

TEST(SharedThumbnailsSetting, IsReadAndKeptWhenTheSettingsAreWritten)
{
    ScratchDir dir;
    const std::string ini = dir.Write("VELLUMI.INI", "[Settings]\nSharedThumbnails=0\n");
    // ReadSettings works in the current directory, so the test enters the scratch directory and
    // returns afterwards.
    const auto previous = fs::current_path();
    fs::current_path(dir.path());
    Settings settings;
    ASSERT_EQ(ReadSettings(settings), 1);
    EXPECT_EQ(settings.sharedThumbnails, 0);
    EXPECT_EQ(SharedThumbnailRootOf(settings), "");
    WriteSettings(settings, RECT{0, 0, 630, 310});
    fs::current_path(previous);
    EXPECT_NE(dir.Read("VELLUMI.INI").find("SharedThumbnails=0"), std::string::npos) << dir.Read("VELLUMI.INI");
    // Never read from a file, so it shows the built-in value.
    Settings defaults;
    EXPECT_EQ(defaults.sharedThumbnails, 1);
    EXPECT_EQ(SharedThumbnailRootOf(defaults), SharedThumbnailRoot());
}
