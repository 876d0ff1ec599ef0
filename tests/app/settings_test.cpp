/*
 * Follows the program's settings between VELLUMI.INI and the Settings structure: reading with
 * defaults and limits, writing back on close, the TEMP cache directory, the thumbnail list and the
 * fitting of a stored window to a screen. The fixture enters a scratch directory before a test
 * body runs, because ReadSettings takes the working directory as start directory and expects the
 * INI file there. A test puts its file in place, reads it, and then compares fields or the bytes
 * written back. The working directory and VELLUMI_WINDIR belong to the whole process, so the
 * fixture saves both and restores them.
 */
#include "app/settings.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/user/cursor.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/windows_dir.h"
#include "platform/kernel/working_dir.h"
#include "tests/support/scratch_dir.h"

namespace {

// Runs a test with a scratch directory as the working directory (the start directory) and
// a Windows directory of its own.
class SettingsTest : public ::testing::Test {
protected:
    // The old directory has to be noted before ChangeDirectory, because afterwards it could no
    // longer be asked for. The Windows directory is set before the test body runs, since
    // ReadSettings takes the default picture paths from it.
    void SetUp() override
    {
        // If the working directory cannot be determined, the root stands in, so that TearDown
        // still has somewhere to go.
        previousDir = GetWorkingDirectory().value_or("/");
        ASSERT_TRUE(ChangeDirectory(dir.path()));
        // Symbolic links are resolved here because the tests compare this text with the directory
        // the program reports. A scratch path that leads through a link would otherwise differ
        // from it.
        start = std::filesystem::canonical(dir.path()).string();
        // getenv points into the environment, which setenv may change, so the value is copied into
        // a string before the variable is overwritten.
        if (const char* old = std::getenv("VELLUMI_WINDIR"))
            previousWindir = old;
        ::setenv("VELLUMI_WINDIR", "/usr/share/vellumi-test", 1);
    }
    // Runs before the fixture's members are destroyed, so the process has left the scratch
    // directory by the time dir goes away.
    void TearDown() override
    {
        ChangeDirectory(previousDir);
        if (previousWindir)
            ::setenv("VELLUMI_WINDIR", previousWindir->c_str(), 1);
        else
            ::unsetenv("VELLUMI_WINDIR");
    }

    // Built together with the fixture object, which gtest makes anew for each test, so it exists
    // before SetUp uses it and no test sees the files of another.
    ScratchDir dir;
    // The resolved path of dir, to which the tests append names such as /VELLUMI.INI and /TEMP.
    std::string start;
    std::string previousDir;
    // No value means that the variable was not set at all. TearDown then removes it instead of
    // setting it to some text.
    std::optional<std::string> previousWindir;
};

// What WriteSettings makes of untouched defaults, compared byte for byte, so the order of the keys
// counts as well. Both paths are the Windows directory that SetUp puts into VELLUMI_WINDIR.
// SharedThumbnails is not among the lines, so a file made from the defaults does not carry that
// key.
constexpr const char* kDefaultsWritten = "[Settings]\n"
                                         "WndLeft=0\n"
                                         "WndTop=0\n"
                                         "WndRight=630\n"
                                         "WndBottom=310\n"
                                         "AlwaysOnTop=0\n"
                                         "TmbCx=80\n"
                                         "TmbCy=60\n"
                                         "TmbDiscCx=80\n"
                                         "TmbDiscCy=60\n"
                                         "EnableFileName=1\n"
                                         "PathDlgAfterStart=1\n"
                                         "ShowStreched=0\n"
                                         "WildcardSpec=*.bmp\n"
                                         "CurrPath=/usr/share/vellumi-test\n"
                                         "CurrExportPath=/usr/share/vellumi-test\n"
                                         "ImportantMsg=1\n"
                                         "WndMaximized=0\n";

} // namespace

// The scratch directory is empty, so whatever the fields hold comes from the defaults. The two
// picture paths follow the Windows directory, while the start and home directories follow the
// working directory.
TEST_F(SettingsTest, AFirstStartWithoutAnIniFileGivesTheDefaults)
{
    Settings settings;
    // A missing file is no failure: the result is 1, the same as for a damaged file further down.
    EXPECT_EQ(ReadSettings(settings), 1);
    EXPECT_EQ(settings.startDir.View(), start);
    EXPECT_EQ(settings.homeDir.View(), start);
    EXPECT_EQ(settings.iniPath.View(), start + "/VELLUMI.INI");
    EXPECT_EQ(settings.startDrive.View(), DriveOfPath(start));
    // Two empty texts would also have passed the comparison above, so the drive is checked for
    // content separately.
    EXPECT_FALSE(settings.startDrive.View().empty());
    // A 630 x 310 window at the top left corner, boxes of 80 x 60, the path dialog at start.
    EXPECT_EQ((RECT{settings.wndLeft, settings.wndTop, settings.wndRight, settings.wndBottom}), (RECT{0, 0, 630, 310}));
    EXPECT_EQ(settings.tmbCx, 80);
    EXPECT_EQ(settings.tmbCy, 60);
    EXPECT_EQ(settings.tmbDiscCx, 80);
    EXPECT_EQ(settings.tmbDiscCy, 60);
    EXPECT_EQ(settings.pathDlgAfterStart, 1);
    EXPECT_EQ(settings.enableFileName, 1);
    EXPECT_EQ(settings.importantMsg, 1);
    EXPECT_EQ(settings.alwaysOnTop, 0);
    EXPECT_EQ(settings.showStreched, 0);
    EXPECT_EQ(settings.wildcardSpec.View(), "*.bmp");
    EXPECT_EQ(settings.currPath.View(), "/usr/share/vellumi-test");
    EXPECT_EQ(settings.currExportPath.View(), "/usr/share/vellumi-test");
    EXPECT_TRUE(dir.Names().empty()); // reading creates nothing
}

// One file with values at and beyond the limits shows which fields are limited on reading. Window
// edges and flags come through unchanged, thumbnail sizes are clamped and texts are shortened. The
// section name and two keys differ in case from what the program writes, so names have to match
// regardless of case.
TEST_F(SettingsTest, ValuesAreReadAsTheyStandAndTextsAreCutToTheirBuffers)
{
    // 5001 characters, the slash included, which is more than the 4095 the field is expected to
    // keep.
    const std::string longPath = "/" + std::string(5000, 'p');
    dir.Write("VELLUMI.INI", "[settings]\n"
                             "wndleft=-8\nWndTop=-3\nWndRight=5000\nWndBottom=40\n"
                             "TmbCx=0\nTmbCy=999\nTmbDiscCx=12\nTmbDiscCy=13\n"
                             "AlwaysOnTop=1\nEnableFileName=0\nPathDlgAfterStart=0\nShowStreched=1\nImportantMsg=0\n"
                             "WildcardSpec=*.bmp;*.gif;*\n"
                             "CurrPath=" +
                                 longPath +
                                 "\n"
                                 "CurrExportPath=/home/ann/export\n");
    Settings settings;
    ReadSettings(settings);
    // Edges off the screen are left alone here. Fitting them to a screen is the work of
    // ClampSettings, which gets the screen as an argument.
    EXPECT_EQ((RECT{settings.wndLeft, settings.wndTop, settings.wndRight, settings.wndBottom}),
              (RECT{-8, -3, 5000, 40}));
    EXPECT_EQ(settings.tmbCx, 16); // the box is clamped to 16 ... 512
    EXPECT_EQ(settings.tmbCy, 512);
    // 12 would be too small for a box but is kept here, because the stored sizes have a lower
    // minimum, 8.
    EXPECT_EQ(settings.tmbDiscCx, 12);
    EXPECT_EQ(settings.tmbDiscCy, 13);
    EXPECT_EQ(settings.alwaysOnTop, 1);
    EXPECT_EQ(settings.enableFileName, 0);
    EXPECT_EQ(settings.pathDlgAfterStart, 0);
    EXPECT_EQ(settings.showStreched, 1);
    EXPECT_EQ(settings.importantMsg, 0);
    // Counting the 13 characters shows that exactly the last two, the semicolon and the star, are
    // lost at the limit of 11.
    EXPECT_EQ(std::string_view("*.bmp;*.gif;*").size(), 13u);
    EXPECT_EQ(settings.wildcardSpec.View(), "*.bmp;*.gif");        // 11 characters
    EXPECT_EQ(settings.currPath.View(), longPath.substr(0, 4095)); // the system's path limit
    EXPECT_EQ(settings.currExportPath.View(), "/home/ann/export");
}

// Each case writes the same number to all four size keys and expects two ranges: 16 to 512 for the
// box and 8 to 512 for the stored size. So 8 gives a box of 16 but a stored size of 8, and 100
// stays 100 in both.
TEST_F(SettingsTest, ThumbnailSizesAreClampedToTheirRanges)
{
    struct Case {
        const char* text;
        int box;
        int stored;
    };
    // The large numbers guard against cutting to fewer bits before clamping. 65616 is 65536 + 80
    // and would come out as a plausible 80 if only 16 bits were kept. 99999999999 does not fit
    // into 32 bits and still has to end at the maximum.
    constexpr Case kCases[] = {
        {"0", 16, 8},           {"-5", 16, 8},
        {"7", 16, 8},           {"8", 16, 8},
        {"16", 16, 16},         {"100", 100, 100},
        {"512", 512, 512},      {"513", 512, 512},
        {"65616", 512, 512},    {"2147483647", 512, 512},
        {"-2147483648", 16, 8}, {"99999999999", 512, 512},
    };
    for (const auto& c : kCases) {
        const std::string v = c.text;
        dir.Write("VELLUMI.INI",
                  "[Settings]\nTmbCx=" + v + "\nTmbCy=" + v + "\nTmbDiscCx=" + v + "\nTmbDiscCy=" + v + "\n");
        // A new object in each round, so that a value left from the case before cannot pass for
        // the one just read.
        Settings settings;
        ReadSettings(settings);
        EXPECT_EQ(settings.tmbCx, c.box) << v;
        EXPECT_EQ(settings.tmbCy, c.box) << v;
        EXPECT_EQ(settings.tmbDiscCx, c.stored) << v;
        EXPECT_EQ(settings.tmbDiscCy, c.stored) << v;
    }
}

// Above the limit none of the file's values is taken, and a later WriteSettings leaves its bytes
// alone, so the defaults held in memory do not replace what the user had on disk.
TEST_F(SettingsTest, AnIniFileAboveOneMegabyteIsDamagedGivesTheDefaultsAndIsNeverReplaced)
{
    // Both values differ from the defaults of 80 and *.bmp and stand at the very start of the
    // file, so getting the defaults can only mean that the whole file was refused.
    std::string big = "[Settings]\nTmbCx=200\nWildcardSpec=*.gif\n";
    // The loop ends at the first size above 1048576 bytes, so the file passes the limit by no more
    // than one padding line.
    while (big.size() <= (1u << 20))
        big += "; padding line of a damaged settings file\n";
    const std::string ini = dir.Write("VELLUMI.INI", big);
    Settings settings;
    ReadSettings(settings);
    // An object that never went through ReadSettings holds the built-in values to compare with.
    const Settings defaults;
    EXPECT_EQ(settings.tmbCx, defaults.tmbCx);
    EXPECT_EQ(settings.wildcardSpec.View(), defaults.wildcardSpec.View());
    // The rectangle differs from the default window, so a write that did happen would show in the
    // bytes.
    WriteSettings(settings, RECT{1, 2, 300, 400});
    EXPECT_EQ(dir.Read("VELLUMI.INI"), big);
    // Just below the limit it is an ordinary file.
    big.resize((1u << 20) - 1);
    // With 1048575 bytes the same text counts as an ordinary file, and its TmbCx of 200 replaces
    // the default that the first read left in the object.
    dir.Write("VELLUMI.INI", big);
    ReadSettings(settings);
    EXPECT_EQ(settings.tmbCx, 200);
}

// The cut goes by length and not by pattern. The 13 characters of the text lose their last two,
// which leaves the second pattern incomplete rather than dropping it.
TEST_F(SettingsTest, AWildcardSpecOf15CharactersIsCutTo11)
{
    dir.Write("VELLUMI.INI", "[Settings]\nWildcardSpec=*.jpeg;*.tiff\n");
    Settings settings;
    ReadSettings(settings);
    EXPECT_EQ(settings.wildcardSpec.View(), "*.jpeg;*.ti");
}

// Covers a file whose bytes form no usable section and a directory that stands where the file
// should be. Both have to give the same result as no file at all.
TEST_F(SettingsTest, ADamagedIniFileGivesTheDefaults)
{
    constexpr char kGarbage[] = "\x00\xff\xfe[Sett\x01ngs\nWndRight\n=\n\x7f\x80";
    // The length is passed explicitly because the bytes begin with a zero, where a conversion from
    // a plain character pointer would stop. The one taken off is the terminating zero of the
    // literal.
    const std::string garbage(kGarbage, sizeof kGarbage - 1);
    for (int variant = 0; variant < 2; ++variant) {
        // The first round leaves a file behind, and create_directory cannot take a name that a
        // file holds. A missing name is no error for remove_all.
        std::filesystem::remove_all(dir / "VELLUMI.INI");
        if (variant == 0)
            dir.Write("VELLUMI.INI", garbage);
        else
            std::filesystem::create_directory(dir / "VELLUMI.INI"); // cannot be read at all
        Settings settings;
        EXPECT_EQ(ReadSettings(settings), 1);
        EXPECT_EQ(settings.wndRight, 630) << variant;
        EXPECT_EQ(settings.tmbCx, 80) << variant;
        EXPECT_EQ(settings.wildcardSpec.View(), "*.bmp") << variant;
        EXPECT_EQ(settings.currPath.View(), "/usr/share/vellumi-test") << variant;
    }
}

// Writing creates the file in full even though nothing was changed after reading, so a first start
// that is closed at once leaves a complete INI file.
TEST_F(SettingsTest, ClosingWritesAllSixteenKeysInOrderAlsoWhenNothingChanged)
{
    Settings settings;
    ReadSettings(settings);
    // Noted before the write for comparison, as WriteSettings may change the cursor only for as
    // long as it works.
    const HCURSOR cursor = GetCursor();
    WriteSettings(settings, RECT{0, 0, 630, 310});
    EXPECT_EQ(GetCursor(), cursor); // the wait cursor is gone again
    EXPECT_EQ(dir.Read("VELLUMI.INI"), kDefaultsWritten);
    EXPECT_EQ(dir.Names(), std::set<std::string>{"VELLUMI.INI"}); // no temporary file left

    // Written a second time, the file stays the same.
    Settings again;
    // This time the values come from the file and not from the defaults, so a value that changes
    // its form on the way out and back in would show up.
    ReadSettings(again);
    WriteSettings(again, RECT{0, 0, 630, 310});
    EXPECT_EQ(dir.Read("VELLUMI.INI"), kDefaultsWritten);
}

// Keys already in the section keep their place, missing ones are added at its end in the usual
// order, and unknown lines and other sections pass through. TmbCy therefore stays ahead of TmbCx,
// and the new keys follow Unknown but stand before the blank line that parts the sections.
TEST_F(SettingsTest, WritingTakesTheWindowRectangleAndKeepsOtherSections)
{
    dir.Write("VELLUMI.INI", "; kept\n"
                             "[Thumbnails]\n"
                             "NItem=1\n"
                             "0=/home/ann/a.bmp\n"
                             "\n"
                             "[Settings]\n"
                             "TmbCy=70\n"
                             "TmbCx=90\n"
                             "Unknown=kept too\n"
                             "\n"
                             "[Other]\n"
                             "x=1\n");
    Settings settings;
    ReadSettings(settings);
    settings.wildcardSpec.Assign("*.gif");
    settings.alwaysOnTop = 1;
    // The window comes in as an argument because the fields still hold what was read. The check
    // after the file comparison shows that WriteSettings also stores the rectangle in the object.
    WriteSettings(settings, RECT{-4, 10, 800, 610});
    EXPECT_EQ(dir.Read("VELLUMI.INI"), "; kept\n"
                                       "[Thumbnails]\n"
                                       "NItem=1\n"
                                       "0=/home/ann/a.bmp\n"
                                       "\n"
                                       "[Settings]\n"
                                       "TmbCy=70\n"
                                       "TmbCx=90\n"
                                       "Unknown=kept too\n"
                                       "WndLeft=-4\n"
                                       "WndTop=10\n"
                                       "WndRight=800\n"
                                       "WndBottom=610\n"
                                       "AlwaysOnTop=1\n"
                                       "TmbDiscCx=80\n"
                                       "TmbDiscCy=60\n"
                                       "EnableFileName=1\n"
                                       "PathDlgAfterStart=1\n"
                                       "ShowStreched=0\n"
                                       "WildcardSpec=*.gif\n"
                                       "CurrPath=/usr/share/vellumi-test\n"
                                       "CurrExportPath=/usr/share/vellumi-test\n"
                                       "ImportantMsg=1\n"
                                       "WndMaximized=0\n"
                                       "\n"
                                       "[Other]\n"
                                       "x=1\n");
    EXPECT_EQ((RECT{settings.wndLeft, settings.wndTop, settings.wndRight, settings.wndBottom}),
              (RECT{-4, 10, 800, 610}));
    Settings read;
    ReadSettings(read);
    EXPECT_EQ(read.wndLeft, -4);
    EXPECT_EQ(read.wildcardSpec.View(), "*.gif");
    EXPECT_EQ(dir.Names(), std::set<std::string>{"VELLUMI.INI"});
}

// The result is 1 whenever TEMP is there afterwards, whether it was made or found, and 0 when it
// cannot be had. In both outcomes the process has to stand in the start directory again.
TEST_F(SettingsTest, TheCacheDirectoryIsCreatedInTheStartDirectory)
{
    Settings settings;
    ReadSettings(settings);
    EXPECT_EQ(PrepareCacheDirectory(settings), 1);
    EXPECT_EQ(settings.cacheDir.View(), start + "/TEMP");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "TEMP"));
    EXPECT_EQ(GetWorkingDirectory(), start);       // back in the start directory
    EXPECT_EQ(PrepareCacheDirectory(settings), 1); // present already

    std::filesystem::remove(dir / "TEMP");
    // A regular file holds the name, so no directory can be made and none can be found.
    dir.Write("TEMP", "a file in the way");
    EXPECT_EQ(PrepareCacheDirectory(settings), 0);
    EXPECT_EQ(GetWorkingDirectory(), start);

    Settings unknown; // the working directory could not be determined
    EXPECT_EQ(PrepareCacheDirectory(unknown), 0);
}

// Covers a path without a slash at its end, the root, and a path that ends in a slash. Exactly one
// slash may stand before TEMP in each.
TEST(CacheDirectory, IsTempBelowTheStartDirectory)
{
    EXPECT_EQ(CacheDirectoryOf("/home/ann/picsview").View(), "/home/ann/picsview/TEMP");
    EXPECT_EQ(CacheDirectoryOf("/").View(), "/TEMP");
    EXPECT_EQ(CacheDirectoryOf("/media/cd/").View(), "/media/cd/TEMP");
}

// NItem sets the length of the list and the numbered keys fill it, so entry n comes from key n in
// whatever order the lines stand.
TEST_F(SettingsTest, TheThumbnailListIsRead)
{
    Settings settings;
    // One read of the settings is enough: ReadThumbnailList goes back to the file at each call and
    // so sees the files written below.
    ReadSettings(settings);
    EXPECT_TRUE(ReadThumbnailList(settings).empty()); // no INI file

    struct Case {
        const char* section;
        std::vector<std::string> paths;
    };
    // In the first case the list has three entries although key 2 is missing. In the second the
    // first of two equal keys wins, and key 1 lies beyond the count of 1. A negative or missing
    // count gives no entries.
    const Case kCases[] = {
        {"[Thumbnails]\nNItem=3\n1=/b.gif\n0=/a.bmp\n", {"/a.bmp", "/b.gif", ""}},
        {"[thumbnails]\nnitem=1\n0=/a.bmp\n0=/second.bmp\n1=/c.bmp\n", {"/a.bmp"}},
        {"[Thumbnails]\nNItem=-2\n0=/a.bmp\n", {}},
        {"[Thumbnails]\n0=/a.bmp\n", {}},
    };
    for (const Case& c : kCases) {
        dir.Write("VELLUMI.INI", c.section);
        std::vector<std::string> paths;
        for (const MString& path : ReadThumbnailList(settings))
            paths.emplace_back(path.View());
        EXPECT_EQ(paths, c.paths) << c.section;
    }
    // The count is cut to 100000, as the file would otherwise ask for two billion entries. The one
    // key that exists still fills the first of them.
    dir.Write("VELLUMI.INI", "[Thumbnails]\nNItem=2000000000\n0=/a.bmp\n");
    const auto capped = ReadThumbnailList(settings);
    EXPECT_EQ(capped.size(), 100'000u);
    EXPECT_EQ(capped.front().View(), "/a.bmp");
}

TEST(ClampSettings, AbsurdValuesBecomeAUsableWindowAndBoxes)
{
    const RECT screen{0, 0, 1024, 768};
    // The third case is 4000000000 wide, more than a signed 32-bit number can hold, so subtracting
    // its edges as plain int would overflow.
    struct Case {
        RECT stored;
        int box, storedBox;
        RECT expected;
        int expectedBox, expectedStored;
    };
    // The window at 5000,4000 is 400 x 300, so its corner moves to 1024 - 400 = 624 and 768 - 300
    // = 468. The upside-down window keeps its corner at 100,100 and gets the least size of 200 x
    // 150, which ends at 300,250.
    const Case cases[] = {
        // The defaults stay as they are.
        {RECT{0, 0, 630, 310}, 80, 80, RECT{0, 0, 630, 310}, 80, 80},
        // Negative edges move onto the screen and keep the size.
        {RECT{-500, -300, 130, 10}, 0, 0, RECT{0, 0, 630, 310}, 16, 8},
        // A huge window becomes the screen.
        {RECT{-2000000000, -2000000000, 2000000000, 2000000000}, 10000, 10000, RECT{0, 0, 1024, 768}, 512, 512},
        // Right of and below the screen: pulled back with its size.
        {RECT{5000, 4000, 5400, 4300}, 120, 119, RECT{624, 468, 1024, 768}, 120, 119},
        // Upside down or tiny: the least usable size.
        {RECT{100, 100, 50, 60}, 15, 7, RECT{100, 100, 300, 250}, 16, 8},
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.wndLeft = c.stored.left;
        settings.wndTop = c.stored.top;
        settings.wndRight = c.stored.right;
        settings.wndBottom = c.stored.bottom;
        settings.tmbCx = settings.tmbCy = c.box;
        settings.tmbDiscCx = settings.tmbDiscCy = c.storedBox;
        ClampSettings(settings, screen);
        EXPECT_EQ((RECT{settings.wndLeft, settings.wndTop, settings.wndRight, settings.wndBottom}), c.expected)
            << c.stored.left << "," << c.stored.top << "," << c.stored.right << "," << c.stored.bottom;
        EXPECT_EQ(settings.tmbCx, c.expectedBox);
        EXPECT_EQ(settings.tmbCy, c.expectedBox);
        EXPECT_EQ(settings.tmbDiscCx, c.expectedStored);
        EXPECT_EQ(settings.tmbDiscCy, c.expectedStored);
    }
}
