/*
 * Checks settings files in the INI format twice over: through the calls that read and write a file
 * by path, and through the text parser they share a name with, on a string in memory. The file
 * tests write a small file into a ScratchDir of their own, call with its path, then compare the
 * returned value or the file's bytes. Reads answer with a default and leave the directory as it
 * was, while a write changes one entry, keeps the other lines and returns false when it cannot do
 * so.
 */
#include "platform/kernel/profile.h"

#include <climits>
#include <gtest/gtest.h>

#include "platform/kernel/profile_text.h"
#include "tests/support/scratch_dir.h"

TEST(Profile, AMissingFileSectionOrKeyGivesTheDefault)
{
    ScratchDir dir;
    const std::string ini = dir.Write("VELLUMI.INI", "[Settings]\nTmbCx=120\n");
    EXPECT_EQ(GetPrivateProfileInt("Settings", "TmbCx", 80, dir / "missing.ini"), 80);
    EXPECT_EQ(GetPrivateProfileInt("Other", "TmbCx", 80, ini), 80);
    EXPECT_EQ(GetPrivateProfileInt("Settings", "TmbCy", 60, ini), 60);
    EXPECT_EQ(GetPrivateProfileString("Settings", "WildcardSpec", "*.bmp", 12, ini), "*.bmp");
    // The default loses its trailing blanks. Its 8 characters would fit in 12, so the shorter
    // result comes from trimming and not from the size limit.
    EXPECT_EQ(GetPrivateProfileString("Settings", "WildcardSpec", "*.gif   ", 12, ini), "*.gif");
    EXPECT_EQ(GetPrivateProfileInt("Settings", "TmbCx", 80, ""), 80);
    EXPECT_EQ(dir.Names(), std::set<std::string>{"VELLUMI.INI"}); // reading creates nothing
}

TEST(Profile, NamesCompareCaseInsensitively)
{
    ScratchDir dir;
    // The key is indented and has blanks on both sides of its value, so the lookup has to trim as
    // well as ignore case.
    const std::string ini = dir.Write("a.ini", "[settings]\n  tmbcx = 120 \nPath=/home/ann\n");
    EXPECT_EQ(GetPrivateProfileInt("SETTINGS", "TmbCx", 80, ini), 120);
    EXPECT_EQ(GetPrivateProfileString("Settings", "PATH", "", 255, ini), "/home/ann");
    EXPECT_EQ(GetPrivateProfileString("Settings", "path", "", 255, ini), "/home/ann");
}

TEST(Profile, AStringIsCutToTheBufferSize)
{
    ScratchDir dir;
    const std::string ini = dir.Write("a.ini", "[s]\nk=*.bmp;*.gif;*.pcx\nq=\"quoted value\"\ne=\n");
    struct Case {
        std::size_t size;
        const char* value;
    };
    // The size counts the terminating zero, as in the Windows call. The value has 17 characters,
    // so 18 returns it whole, 17 leaves 16 of them and 12 leaves 11. Size 0 is a case of its own
    // because subtracting one from an unsigned zero would wrap to a huge limit.
    constexpr Case kCases[] = {{12, "*.bmp;*.gif"},
                               {255, "*.bmp;*.gif;*.pcx"},
                               {18, "*.bmp;*.gif;*.pcx"},
                               {17, "*.bmp;*.gif;*.pc"},
                               {1, ""},
                               {0, ""}};
    for (const Case& c : kCases)
        EXPECT_EQ(GetPrivateProfileString("s", "k", "", c.size, ini), c.value) << c.size;
    // The pair of quotes around a value is taken off.
    EXPECT_EQ(GetPrivateProfileString("s", "q", "", 255, ini), "quoted value");
    EXPECT_EQ(GetPrivateProfileString("s", "e", "default", 255, ini), ""); // present but empty
}

TEST(Profile, AnIntegerIsTheLeadingDecimalNumber)
{
    ScratchDir dir;
    struct Case {
        const char* value;
        int expected;
    };
    // An optional sign and the digits after it count, and reading stops at the first other
    // character: "3.9" gives 3 and "0x1F" stops at the x and gives 0. Numbers beyond the range of
    // int are held at its ends instead of wrapping.
    constexpr Case kCases[] = {{"42", 42},
                               {"-7", -7},
                               {"+3", 3},
                               {"12abc", 12},
                               {"abc", 0},
                               {"", 0},
                               {"-", 0},
                               {"0x1F", 0},
                               {"3.9", 3},
                               {"99999999999", INT_MAX},
                               {"-99999999999", INT_MIN},
                               {"  -15  ", -15}};
    for (const Case& c : kCases) {
        const std::string ini = dir.Write("a.ini", std::string("[s]\nk=") + c.value + "\n");
        // The default 99 is not among the expected numbers, so a key that was not found cannot
        // pass for one without digits, which gives 0.
        EXPECT_EQ(GetPrivateProfileInt("s", "k", 99, ini), c.expected) << '"' << c.value << '"';
    }
}

TEST(Profile, WritingKeepsEveryOtherLineInItsPlace)
{
    ScratchDir dir;
    const std::string ini = dir.Write("VELLUMI.INI", "; my settings\n"
                                                     "[Settings]\n"
                                                     "TmbCx=80\n"
                                                     "; a comment\n"
                                                     "TmbCy=60\n"
                                                     "\n"
                                                     "[Thumbnails]\n"
                                                     "NItem=1\n"
                                                     "0=/home/ann/a.bmp\n");
    // The entry is replaced where it stands and takes the caller's spelling, tmbcy, while the
    // section header keeps its own.
    EXPECT_TRUE(WritePrivateProfileString("settings", "tmbcy", "75", ini));
    // A new key goes after the last entry of its section and before the blank line, so that the
    // gap to the next section stays.
    EXPECT_TRUE(WritePrivateProfileString("Settings", "WildcardSpec", "*.gif", ini));
    // A section that does not exist yet is added at the end, set off by a blank line.
    EXPECT_TRUE(WritePrivateProfileString("Extra", "Key", "-3", ini));
    EXPECT_EQ(dir.Read("VELLUMI.INI"), "; my settings\n"
                                       "[Settings]\n"
                                       "TmbCx=80\n"
                                       "; a comment\n"
                                       "tmbcy=75\n"
                                       "WildcardSpec=*.gif\n"
                                       "\n"
                                       "[Thumbnails]\n"
                                       "NItem=1\n"
                                       "0=/home/ann/a.bmp\n"
                                       "\n"
                                       "[Extra]\n"
                                       "Key=-3\n");
    EXPECT_EQ(GetPrivateProfileInt("Extra", "Key", 0, ini), -3);
    EXPECT_EQ(dir.Names(), std::set<std::string>{"VELLUMI.INI"}); // no temporary file left
}

TEST(Profile, WritingCreatesAMissingFileAndKeepsWindowsLineEnds)
{
    ScratchDir dir;
    EXPECT_TRUE(WritePrivateProfileString("Settings", "WndLeft", "0", dir / "NEW.INI"));
    EXPECT_EQ(dir.Read("NEW.INI"), "[Settings]\nWndLeft=0\n");

    const std::string old = dir.Write("OLD.INI", "[Settings]\r\nWndLeft=5\r\n");
    // The added line must end in \r\n like the others, or the file would have mixed line ends.
    EXPECT_TRUE(WritePrivateProfileString("Settings", "WndTop", "7", old));
    EXPECT_EQ(dir.Read("OLD.INI"), "[Settings]\r\nWndLeft=5\r\nWndTop=7\r\n");
    EXPECT_EQ(GetPrivateProfileInt("Settings", "WndLeft", 0, old), 5);

    // A byte order mark from an editor is kept and does not hide the first section.
    const std::string marked = dir.Write("BOM.INI", "\xEF\xBB\xBF[Settings]\nWndLeft=5\n");
    EXPECT_EQ(GetPrivateProfileInt("Settings", "WndLeft", 0, marked), 5);
    // If the mark were taken as part of the header, the section would not be found and a second
    // [Settings] would be appended.
    EXPECT_TRUE(WritePrivateProfileString("Settings", "WndLeft", "6", marked));
    EXPECT_EQ(dir.Read("BOM.INI"), "\xEF\xBB\xBF[Settings]\nWndLeft=6\n");
}

TEST(Profile, AWriteThatWouldChangeOtherKeysIsRefused)
{
    ScratchDir dir;
    const std::string ini = dir.Write("a.ini", "[Settings]\nWndLeft=5\n");
    // Written as it is, this value would put WndLeft=900 on a line of its own, as an entry nobody
    // asked to set.
    EXPECT_FALSE(WritePrivateProfileString("Settings", "CurrPath", "/pics\nWndLeft=900", ini));
    // The line would be A=B=1, which reads back as key A when split at its first equals sign.
    EXPECT_FALSE(WritePrivateProfileString("Settings", "A=B", "1", ini));
    EXPECT_FALSE(WritePrivateProfileString("Set]tings", "A", "1", ini));
    EXPECT_FALSE(WritePrivateProfileString("", "A", "1", ini));
    EXPECT_FALSE(WritePrivateProfileString("Settings", "", "1", ini));
    EXPECT_EQ(dir.Read("a.ini"), "[Settings]\nWndLeft=5\n");
    // A missing parent directory is not created.
    EXPECT_FALSE(WritePrivateProfileString("Settings", "A", "1", dir / "no dir/a.ini"));
    EXPECT_FALSE(WritePrivateProfileString("Settings", "A", "1", ""));
}

TEST(Profile, AFileThatCannotBeReadIsNeverReplaced)
{
    ScratchDir dir;
    // A directory at the path makes reading fail even for root, whom permission bits would not
    // stop.
    std::filesystem::create_directory(dir / "VELLUMI.INI");
    EXPECT_EQ(GetPrivateProfileInt("Settings", "TmbCx", 80, dir / "VELLUMI.INI"), 80);
    EXPECT_FALSE(WritePrivateProfileString("Settings", "TmbCx", "90", dir / "VELLUMI.INI"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "VELLUMI.INI"));
}

TEST(ProfileText, RepeatedSectionsAndKeysUseTheFirstAndDamagedTextIsRead)
{
    ProfileText text("[a]\nk=1\nk=2\n[A]\nk=3\nj=4\nno equals sign\n=empty key\n[broken\nx=5\n\x01\x02\xff=\n");
    EXPECT_EQ(text.Find("a", "k"), "1");
    // Section names ignore case, so [A] repeats [a]. Only the first of them is searched, and its
    // end is not passed to find j.
    EXPECT_EQ(text.Find("a", "j"), std::nullopt);
    EXPECT_EQ(text.Find("broken", "x"), "5");
    EXPECT_EQ(text.Find("a", "no equals sign"), std::nullopt);
    // Writing follows the same rule as Find: j goes to the end of the first [a], after k=2, and
    // the j=4 further down stays hidden.
    ASSERT_TRUE(text.Set("A", "j", "6"));
    EXPECT_EQ(text.Find("a", "j"), "6");
    // Five lines of four characters each, line ends included, make up the 20.
    EXPECT_EQ(text.Content().substr(0, 20), "[a]\nk=1\nk=2\nj=6\n[A]\n");
}

TEST(Profile, ASectionIsReadWholeInFileOrder)
{
    ScratchDir dir;
    const std::string ini = dir.Write("a.ini",
                                      "[Settings]\nA=1\n[thumbnails]\nNItem=2\n; comment\n1 = \"/b.bmp\"\n0=/a.bmp\n");
    using Entries = std::vector<std::pair<std::string, std::string>>;
    // The order is that of the file, so 1 comes before 0. Blanks and quotes around a value are
    // dropped as in a single lookup, and the comment line gives no entry.
    EXPECT_EQ(GetPrivateProfileSection("Thumbnails", ini), (Entries{{"NItem", "2"}, {"1", "/b.bmp"}, {"0", "/a.bmp"}}));
    EXPECT_TRUE(GetPrivateProfileSection("Missing", ini).empty());
    EXPECT_TRUE(GetPrivateProfileSection("Settings", dir / "missing.ini").empty());
}
