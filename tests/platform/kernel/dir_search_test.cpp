/*
 * Searches a scratch folder with the DOS-style find functions and checks which names, sizes,
 * attributes and time stamps come back. The fixture fills the folder before each of its tests,
 * with ordinary files beside a hidden one, directories, links and a pipe. A search starts with
 * _dos_findfirst and goes on with _dos_findnext on the same find_t until the result is nonzero.
 * The last test checks the pattern matcher alone, without any files.
 */
#include "platform/kernel/dir_search.h"

#include <cctype>
#include <dirent.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <vector>

#include "platform/kernel/file_status.h"

#include "tests/support/scratch_dir.h"

namespace {

// Every name that a search for filePattern with attrib finds, in the order found.
std::vector<std::string> FindAll(const std::string& filePattern, unsigned attrib = _A_NORMAL)
{
    std::vector<std::string> names;
    // One find_t has to go through all the calls, as it carries the search from one to the next.
    find_t found;
    for (unsigned rc = _dos_findfirst(filePattern, attrib, &found); rc == 0; rc = _dos_findnext(&found))
        names.push_back(found.name);
    return names;
}

std::set<std::string> AsSet(const std::vector<std::string>& names) { return {names.begin(), names.end()}; }

// A directory of the kinds of entries a picture folder holds.
class DirSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each of these files gets 4 bytes and the read-only one gets 2; the size checks further
        // down rely on that.
        for (const char* name : {"a.bmp", "B.BMP", "c.Bmp", "README", "x.gif", "long name.jpeg", ".hidden.bmp"})
            dir.Write(name, "data");
        dir.Write("readonly.bmp", "ro");
        ::chmod((dir / "readonly.bmp").c_str(), 0444);
        std::filesystem::create_directory(dir / "sub");
        std::filesystem::create_directory(dir / "folder.bmp");
        // Links count as what they lead to: dirlink.bmp as a directory, filelink.bmp as an
        // ordinary file, and dangling.bmp as nothing that a search can find.
        std::filesystem::create_directory_symlink(dir / "sub", dir / "dirlink.bmp");
        std::filesystem::create_symlink(dir / "a.bmp", dir / "filelink.bmp");
        std::filesystem::create_symlink(dir / "missing", dir / "dangling.bmp");
        ::mkfifo((dir / "pipe.bmp").c_str(), 0644);
    }

    ScratchDir dir;
};

} // namespace

TEST_F(DirSearch, WildcardsMatchCaseInsensitivelyAndFindOrdinaryFilesOnly)
{
    struct Case {
        const char* pattern;
        std::set<std::string> expected;
    };
    // Left out are the dot file, the two directories, the link to one of them, the dangling link
    // and the pipe.
    const std::set<std::string> everyFile = {"a.bmp", "B.BMP",          "c.Bmp",        "README",
                                             "x.gif", "long name.jpeg", "readonly.bmp", "filelink.bmp"};
    const Case kCases[] = {
        {"*.BMP", {"a.bmp", "B.BMP", "c.Bmp", "readonly.bmp", "filelink.bmp"}},
        {"*.bmp", {"a.bmp", "B.BMP", "c.Bmp", "readonly.bmp", "filelink.bmp"}},
        {"*.*", everyFile},
        {"*.*  ", everyFile},
        {"*", everyFile},
        {"?.bmp", {"a.bmp", "B.BMP", "c.Bmp"}},
        {"*.jp*", {"long name.jpeg"}},
        {"re*", {"README", "readonly.bmp"}},
        {"*.pcx", {}},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(AsSet(FindAll(dir / c.pattern)), c.expected) << '"' << c.pattern << '"';
}

TEST_F(DirSearch, APatternWithoutWildcardsFindsThatOneFile)
{
    EXPECT_EQ(FindAll(dir / "a.bmp"), std::vector<std::string>{"a.bmp"});
    EXPECT_EQ(FindAll(dir / "README  "), std::vector<std::string>{"README"});
    EXPECT_EQ(FindAll(dir / "filelink.bmp"), std::vector<std::string>{"filelink.bmp"});
    // Naming an entry outright does not lift the rules. Apart from missing.bmp these entries are
    // all in the folder, yet hidden files and directories need their attribute, and the pipe and
    // the dangling link are no ordinary files.
    for (const char* name : {"missing.bmp", ".hidden.bmp", "sub", "dirlink.bmp", "pipe.bmp", "dangling.bmp"})
        EXPECT_TRUE(FindAll(dir / name).empty()) << name;
}

TEST_F(DirSearch, ResultsComeInDirectoryOrder)
{
    std::vector<std::string> expected;
    DIR* d = ::opendir(dir.path().c_str());
    ASSERT_NE(d, nullptr);
    while (const dirent* entry = ::readdir(d)) {
        const std::string name = entry->d_name;
        std::string lower = name;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // is_regular_file follows links, so filelink.bmp stays in while the directories, the pipe
        // and the dangling link drop out, as they do in the search.
        if (lower.ends_with(".bmp") && name[0] != '.' && std::filesystem::is_regular_file(dir / name))
            expected.push_back(name);
    }
    ::closedir(d);
    EXPECT_EQ(FindAll(dir / "*.bmp"), expected);
}

TEST_F(DirSearch, AttributesAddDirectoriesAndHiddenFilesAndMarkReadOnlyOnes)
{
    // _A_SUBDIR adds directories to the ordinary files instead of selecting them alone; sub stays
    // out because its name does not end in .bmp.
    EXPECT_EQ(AsSet(FindAll(dir / "*.bmp", _A_SUBDIR)),
              (std::set<std::string>{"a.bmp", "B.BMP", "c.Bmp", "readonly.bmp", "filelink.bmp", "folder.bmp",
                                     "dirlink.bmp"}));
    // The pattern .* also fits the entries . and .., which must not be reported here.
    EXPECT_EQ(AsSet(FindAll(dir / ".*", _A_HIDDEN)), std::set<std::string>{".hidden.bmp"});

    find_t found;
    ASSERT_EQ(_dos_findfirst(dir / "readonly.bmp", 0, &found), 0u);
    EXPECT_EQ(found.size, 2u);
    EXPECT_TRUE(found.attrib & _A_RDONLY);
    ASSERT_EQ(_dos_findfirst(dir / "a.bmp", 0, &found), 0u);
    EXPECT_EQ(found.attrib, 0u);
    EXPECT_EQ(found.size, 4u);
}

TEST_F(DirSearch, EveryFoundFileCarriesTheTimeStampItsStatusGives)
{
    // Times a scan must not change: an ordinary one, the earliest stamp, times before 1970
    // (stamp 0), beyond the 32-bit stamps (the largest), and a link whose own time differs
    // from its target's (the target's counts, as for the status of the path).
    const auto setTime = [&](const std::string& name, long long seconds, int flags) {
        const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (dir / name).c_str(), times, flags), 0) << name;
    };
    // Stamps are held within 0 to 0xFFFFFFFF: one day before 1970 (-86,400) gives 0, and
    // 5,000,000,000 exceeds 4,294,967,295 and gives the largest stamp. AT_SYMLINK_NOFOLLOW sets 99
    // on the link itself, so a.bmp's time under the link's name shows that the target was read.
    setTime("a.bmp", 1'234'567'890, 0);
    setTime("B.BMP", 0, 0);
    setTime("c.Bmp", -86'400, 0);
    setTime("readonly.bmp", 5'000'000'000LL, 0);
    setTime("filelink.bmp", 99, AT_SYMLINK_NOFOLLOW);
    const std::map<std::string, std::uint32_t> expected = {{"a.bmp", 1'234'567'890u},
                                                           {"B.BMP", 0u},
                                                           {"c.Bmp", 0u},
                                                           {"readonly.bmp", 0xFFFFFFFFu},
                                                           {"filelink.bmp", 1'234'567'890u}};

    // Both kinds of search: a directory's entries and the one named file.
    std::map<std::string, std::uint32_t> scanned;
    find_t found;
    for (unsigned rc = _dos_findfirst(dir / "*.bmp", 0, &found); rc == 0; rc = _dos_findnext(&found))
        scanned[found.name] = found.modified;
    EXPECT_EQ(scanned, expected);
    for (const auto& [name, stamp] : expected) {
        FileStatus status;
        ASSERT_TRUE(GetFileStatus(dir / name, status)) << name;
        EXPECT_EQ(status.modified, stamp) << name;
        ASSERT_EQ(_dos_findfirst(dir / name, 0, &found), 0u) << name;
        EXPECT_EQ(found.modified, stamp) << name;
    }
}

TEST_F(DirSearch, SearchesTheWorkingDirectoryWithoutADirectoryInThePattern)
{
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const std::vector<std::string> names = FindAll("*.gif");
    find_t found;
    const unsigned rc = _dos_findfirst("readonly.*", 0, &found);
    // The working directory belongs to the whole process, so it is restored before the checks; an
    // ASSERT that returned early would otherwise leave later tests in the scratch folder.
    std::filesystem::current_path(before);
    EXPECT_EQ(names, std::vector<std::string>{"x.gif"});
    ASSERT_EQ(rc, 0u);
    EXPECT_EQ(found.size, 2u);
    EXPECT_TRUE(found.attrib & _A_RDONLY);
}

TEST_F(DirSearch, EndsCleanly)
{
    find_t found;
    EXPECT_NE(_dos_findfirst(dir / "no such dir/*.*", 0, &found), 0u);
    // After a search that failed to start, asking for the next entry must fail as well.
    EXPECT_NE(_dos_findnext(&found), 0u);
    EXPECT_NE(_dos_findfirst(dir.path() + "/", 0, &found), 0u); // no pattern at all

    ASSERT_EQ(_dos_findfirst(dir / "x.*", 0, &found), 0u);
    EXPECT_EQ(found.name, "x.gif");
    EXPECT_NE(_dos_findnext(&found), 0u);
    EXPECT_NE(_dos_findnext(&found), 0u); // asking again after the end stays at the end
}

TEST(DosPattern, MatchesTheWayTheProgramsPatternsExpect)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // The pattern *.* fits names without a dot, and abc.* fits plain abc. A ? needs exactly one
    // character, so a?c refuses ac. Trailing blanks are dropped but a trailing dot is not. Dot
    // names do match here, although a search without _A_HIDDEN leaves them out. In the last case a
    // matcher that tries every split among the stars would need an enormous number of steps to
    // fail.
    constexpr Case kCases[] = {
        {"README", "*.*", true},
        {"a.b.c", "*.*", true},
        {".x", "*.*", true},
        {"PIC.BMP", "pic.bmp", true},
        {"pic.bmpx", "*.bmp", false},
        {"pic.bm", "*.bmp", false},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"abc", "a*c", true},
        {"abcx", "a*c", false},
        {"abc", "abc.*", true},
        {"abc.d", "abc.*", true},
        {"abcd", "abc.*", false},
        {"x.gif", "*.gif  ", true},
        {"x.gif", "*.gif.", false},
        {"", "*", true},
        {"a", "", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "*a*a*a*a*a*a*a*a*b", false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(MatchesDosPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}
