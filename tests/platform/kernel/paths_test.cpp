/*
 * Checks path handling done on text alone: splitting a path into its parts, adding a final slash
 * and taking the last component. None of the paths needs to exist.
 */
#include "platform/kernel/paths.h"

#include <gtest/gtest.h>

TEST(SplitPath, GivesAnEmptyDriveTheDirectoryWithItsSlashesNameAndDottedExtension)
{
    struct Case {
        const char* path;
        const char* dir;
        const char* fname;
        const char* ext;
    };
    // The extension starts at the last dot of the last component, so archive.tar.gz gives .gz and
    // the dot in dotted.dir does not count. Directory, name and extension joined together give
    // back the path.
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
        // The drive starts out as x to prove that the call clears it.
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
