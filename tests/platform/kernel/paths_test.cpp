/*
 * Checks splitting a path, adding a slash, working out dots, resolving links and telling whether
 * one path lies within another. The tables hold plain text and need no such files to exist, while
 * ResolvedDirectory depends on the file system, so its test builds a small tree with a link and
 * removes it at the end.
 */
#include "platform/kernel/paths.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

TEST(SplitPath, GivesAnEmptyDriveTheDirectoryWithItsSlashesNameAndDottedExtension)
{
    struct Case {
        const char* path;
        const char* dir;
        const char* fname;
        const char* ext;
    };
    // The extension starts at the last dot after the last slash: archive.tar.gz gives .gz, a dot
    // in a directory's name does not count, and a dot at the end is an extension by itself.
    constexpr Case kCases[] = {
        {"/home/ann/pics/SUNSET.BMP", "/home/ann/pics/", "SUNSET", ".BMP"},
        {"pic.gif", "", "pic", ".gif"},
        {"/no/extension/README", "/no/extension/", "README", ""},
        {"/dotted.dir/name", "/dotted.dir/", "name", ""},
        {"/a/archive.tar.gz", "/a/", "archive.tar", ".gz"},
        {"/a/trailing.", "/a/", "trailing", "."},
        {"/", "/", "", ""},
        {"/pictures/", "/pictures/", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : kCases) {
        // The drive starts as x so that a call which leaves it untouched fails the test.
        std::string drive = "x", dir, fname, ext;
        _splitpath(c.path, &drive, &dir, &fname, &ext);
        EXPECT_EQ(drive, "") << c.path;
        EXPECT_EQ(dir, c.dir) << c.path;
        EXPECT_EQ(fname, c.fname) << c.path;
        EXPECT_EQ(ext, c.ext) << c.path;
    }
}

TEST(SplitPath, OutputsMayBeLeftOut)
{
    std::string ext;
    _splitpath("/a/b.pcx", nullptr, nullptr, nullptr, &ext);
    EXPECT_EQ(ext, ".pcx");
}

TEST(Paths, TrailingSeparatorAndFileName)
{
    EXPECT_EQ(WithTrailingSeparator("/"), "/");
    EXPECT_EQ(WithTrailingSeparator("/home/ann"), "/home/ann/");
    EXPECT_EQ(WithTrailingSeparator("/home/ann/"), "/home/ann/");
    EXPECT_EQ(FileNameOf("/home/ann/a.bmp"), "a.bmp");
    EXPECT_EQ(FileNameOf("a.bmp"), "a.bmp");
    EXPECT_EQ(FileNameOf("/home/"), "");
}

TEST(LexicallyNormal, WorksOutDotsAndFoldsSeparatorsWithoutClimbingAboveTheTop)
{
    struct Case {
        const char* path;
        const char* normal;
    };
    // A .. with nothing left to remove is dropped, in relative paths too: a/./b/../../.. goes a,
    // a/b, a, empty, and stays empty. A trailing slash is dropped as well, except for the root
    // itself.
    constexpr Case kCases[] = {
        {"/a/b/../c", "/a/c"},
        {"/../../home/user/victim", "/home/user/victim"},
        {"/media/../../../home/user/pics/", "/home/user/pics"},
        {"//a///./b//", "/a/b"},
        {"/a/b/..", "/a"},
        {"/..", "/"},
        {"/", "/"},
        {"", ""},
        {"../../x/y", "x/y"},
        {"a/./b/../../..", ""},
        {"/a/..b/c..", "/a/..b/c.."}, // names that only begin or end with dots are names
    };
    for (const auto& c : kCases)
        EXPECT_EQ(LexicallyNormal(c.path), c.normal) << c.path;
}

TEST(ResolvedDirectory, FollowsLinksOfAnExistingDirectoryAndNormalisesAMissingOne)
{
    const std::string top = std::filesystem::temp_directory_path() / ("paths-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(top + "/real/b");
    std::filesystem::create_directory_symlink(top + "/real", top + "/link");
    // The expected path is resolved too, because the temporary directory may itself be reached
    // through a link.
    const std::string real = ResolvedDirectory(top + "/real/b");
    // /top/link/../b is /top/b to the file system, which does not exist: its lexical form.
    EXPECT_EQ(ResolvedDirectory(top + "/link/b/"), real);
    EXPECT_EQ(ResolvedDirectory(top + "/link/./b/../b"), real);
    EXPECT_EQ(ResolvedDirectory(top + "/link/../b"), ResolvedDirectory(top) + "b/");
    EXPECT_EQ(ResolvedDirectory("/missing/../dir//x"), "/dir/x/");
    std::filesystem::remove_all(top);
}

TEST(LiesWithin, ComparesWholeComponents)
{
    struct Case {
        const char* root;
        const char* path;
        bool within;
    };
    // /start/TEMPORARY/x begins with the text of /start/TEMP yet lies outside it, so comparing
    // prefixes alone would be wrong. A directory lies within itself, and a slash at the root's end
    // makes no difference.
    constexpr Case kCases[] = {
        {"/start/TEMP", "/start/TEMP/home/a/", true},
        {"/start/TEMP/", "/start/TEMP/x", true},
        {"/start/TEMP", "/start/TEMP", true},
        {"/start/TEMP", "/start/TEMPORARY/x", false},
        {"/start/TEMP", "/start/", false},
        {"/", "/anything", true},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(LiesWithin(c.root, c.path), c.within) << c.root << " " << c.path;
}
