// Diashow files: one pattern per line, read back as written.
#include <gtest/gtest.h>

#include <unistd.h>

#include "mosaic/diashow_file.h"
#include "tests/support/scratch_dir.h"

namespace {

DiashowFileContent Parse(std::string_view text, bool truncated = false)
{
    return ParseDiashowText({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, truncated);
}

using Specs = std::vector<std::string>;

} // namespace

TEST(DiashowFile, LinesArePatternsWithTheirLineEndAndOuterBlanksRemoved)
{
    struct Case {
        const char* text;
        int count;
        Specs specs;
    };
    const Case kCases[] = {
        {"2\r\n/p/a.bmp\r\n/p/b.gif\r\n", 2, {"/p/a.bmp", "/p/b.gif"}},
        // A count that does not match the entries; all of them are read.
        {"3\r\n/a\r\n/b\r\n/c\r\n/d\r\n", 3, {"/a", "/b", "/c", "/d"}},
        // Blanks belong to the path; bare LF ends, a last line without end, empty lines skipped.
        {"1\n/Summer 2026/beach .jpg\n\r\n\n/x/*.gif", 1, {"/Summer 2026/beach .jpg", "/x/*.gif"}},
        // Blanks and tabs around a path are not part of it; a line of blanks is empty.
        {"2\r\n  /p/a b.bmp \t\r\n\t/p/c.gif\n \t \r\n /p/d.pcx ", 2, {"/p/a b.bmp", "/p/c.gif", "/p/d.pcx"}},
        {" 12 pictures\r\n/a\r\n", 12, {"/a"}},
        {"many\r\n/a\r\n", 0, {"/a"}},
        {"\r\n/a\r\n", 0, {"/a"}},
        {"99999999999999999999\r\n", 2147483647, {}},
        {"", 0, {}},
    };
    for (const auto& c : kCases) {
        const auto content = Parse(c.text);
        EXPECT_EQ(content.count, c.count) << c.text;
        EXPECT_EQ(content.specs, c.specs) << c.text;
    }
    // A line cut by the size limit is dropped, as it could name another file.
    EXPECT_EQ(Parse("2\r\n/a.bmp\r\n/pictures/b", true).specs, Specs{"/a.bmp"});
}

TEST(DiashowFile, RoundTripOfBlanksAndNonAsciiLettersInCrLfLines)
{
    ScratchDir dir;
    const Specs paths = {dir / "Summer 2026/beach.jpg", dir / "Grüße/Straße am Meer.gif",
                         "/tmp/ inner  blanks\tand tab"};
    const std::string file = dir / "show.dia";
    ASSERT_TRUE(WriteDiashowFile(file, paths));
    EXPECT_EQ(dir.Read("show.dia"), "3\r\n" + paths[0] + "\r\n" + paths[1] + "\r\n" + paths[2] + "\r\n");
    const auto read = ReadDiashowFile(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->count, 3);
    EXPECT_EQ(read->specs, paths);
    // Only the show itself is left in the directory: the temporary file was renamed.
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"show.dia"}));
}

TEST(DiashowFile, PathsThatCannotBeOneLineAreLeftOut)
{
    EXPECT_EQ(DiashowFileText(Specs{"/a", "/bad\nname", "/c\r"}), "1\r\n/a\r\n");
    // A path with blanks at either end would read back as another path.
    EXPECT_EQ(DiashowFileText(Specs{"/tmp/trailing ", " /leading", "/tab\t", "/b c"}), "1\r\n/b c\r\n");
}

TEST(DiashowFile, FailuresAreReported)
{
    ScratchDir dir;
    EXPECT_FALSE(ReadDiashowFile(dir / "absent.dia"));
    EXPECT_FALSE(ReadDiashowFile(dir.path()));
    EXPECT_FALSE(WriteDiashowFile(dir / "no such dir/show.dia", Specs{"/a"}));
    // A write that fails leaves the old show as it was.
    dir.Write("old.dia", "1\r\n/old\r\n");
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (::geteuid() != 0) {
        EXPECT_FALSE(WriteDiashowFile(dir / "old.dia", Specs{"/new"}));
        EXPECT_EQ(dir.Read("old.dia"), "1\r\n/old\r\n");
    }
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
}

TEST(DiashowFile, LargeFilesAreReadUpToTheLimits)
{
    ScratchDir dir;
    // More lines than the limit: the first 100,000 lines (the count line among them) are read.
    std::string many = "5\r\n";
    for (std::size_t i = 0; i < kDiashowLineLimit + 10; ++i)
        many += "/p" + std::to_string(i) + "\r\n";
    dir.Write("many.dia", many);
    const auto lines = ReadDiashowFile(dir / "many.dia");
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->specs.size(), kDiashowLineLimit - 1);
    EXPECT_EQ(lines->specs.back(), "/p" + std::to_string(kDiashowLineLimit - 2));

    // Beyond 16 MB: the rest is ignored, and the line the limit cuts is dropped.
    std::string big = "1\r\n" + std::string(kDiashowFileLimit - 10, 'x') + "\r\n/after/the/limit.bmp\r\n";
    dir.Write("big.dia", big);
    const auto cut = ReadDiashowFile(dir / "big.dia");
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->specs.size(), 1u);
    EXPECT_EQ(cut->specs[0].size(), kDiashowFileLimit - 10);
}
