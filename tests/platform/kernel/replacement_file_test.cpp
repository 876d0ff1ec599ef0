/*
 * Checks that a file is replaced as a whole: the new content is collected in a temporary file, and
 * Commit puts it under the target's name, so that until then the target keeps its old content. A
 * ReplacementFile is opened on a target and filled through WriteAll, or after HandOver by another
 * writer who uses TemporaryPath, and then ends with Commit or Discard. The tests look at the
 * names, contents and permission bits left in a ScratchDir. Cases that need a killed process or
 * another user run in a child, which reports the step that failed as its exit status.
 */
#include "platform/kernel/replacement_file.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <sys/time.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

// The mask keeps the permission, set-id and sticky bits and drops the file type. A path that
// cannot be examined gives 0, which differs from the modes expected here. Links are followed, so a
// link shows the mode of the file it points to.
mode_t ModeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// A file that cannot be opened reads as empty, so this is only useful for comparing with text that
// is not empty.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(ReplacementFile, TemporaryNameIsShortHiddenPrefixedAndInTheTargetsDirectory)
{
    ScratchDir dir;
    // Linux file systems commonly allow 255 bytes in a name, so a temporary name built by adding
    // to the target's own would be too long.
    const std::string longName(255, 'n');
    ReplacementFile first(dir / longName, ReplacementFile::Durability::kDurable, ".jpg");
    // Two replacements of one target are open at the same time and must not share a temporary
    // file.
    ReplacementFile second(dir / longName, ReplacementFile::Durability::kDurable, ".jpg");
    ASSERT_TRUE(first.IsOpen());
    ASSERT_TRUE(second.IsOpen());
    // A writer by name gets the name at the hand-over.
    first.HandOver();
    second.HandOver();
    EXPECT_NE(first.TemporaryPath(), second.TemporaryPath());
    for (const ReplacementFile* file : {&first, &second}) {
        const std::filesystem::path temporary(file->TemporaryPath());
        EXPECT_EQ(temporary.parent_path().string(), dir.path());
        EXPECT_TRUE(temporary.filename().string().starts_with(".vellumi-tmp-")) << temporary;
        EXPECT_EQ(temporary.extension().string(), ".jpg");
        // The prefix takes 13 characters and .jpg takes 4, which leaves up to 15 for the part that
        // tells the names apart.
        EXPECT_LE(temporary.filename().string().size(), 32u);
        EXPECT_EQ(ModeOf(file->TemporaryPath()), 0600u); // nobody else can read it meanwhile
    }
    // The unnamed stream is destroyed at the end of the statement, so the text is written and
    // closed before Commit.
    std::ofstream(first.TemporaryPath(), std::ios::binary) << "255 bytes of name";
    EXPECT_TRUE(first.Commit());
    EXPECT_EQ(dir.Read(longName), "255 bytes of name");
    second.Discard();
    EXPECT_EQ(dir.Names(), std::set<std::string>{longName});
}

namespace {

// Whether the file system of dir makes unnamed files (tmpfs, ext4, xfs, btrfs do).
bool MakesUnnamedFiles(const std::string& dir)
{
    // O_TMPFILE makes a file without a name in the directory, and it is gone once closed, so the
    // probe leaves no trace. A failure for whatever reason counts as no support.
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

TEST(ReplacementFile, AWriteKilledMidwayLeavesNothingBehind)
{
    ScratchDir dir;
    if (!MakesUnnamedFiles(dir.path()))
        GTEST_SKIP() << "the file system of " << dir.path() << " makes no unnamed files";
    dir.Write("export.pcx", "old");
    // The child writes half of the new content, then is killed before it commits.
    const std::string target = dir / "export.pcx";
    // SIGKILL cannot be caught, so no destructor gets to clean up. Status 11 would mean that
    // opening or writing failed, and 12 that the child outlived the signal.
    const int status = child_process::Run([&] {
        ReplacementFile file(target);
        if (!file.IsOpen() || !file.WriteAll(std::string(1 << 20, 'x')))
            return 11;
        ::raise(SIGKILL);
        return 12;
    });
    EXPECT_EQ(status, -1); // killed
    EXPECT_EQ(dir.Names(), std::set<std::string>{"export.pcx"});
    EXPECT_EQ(dir.Read("export.pcx"), "old");
    // Nothing is in the directory while the content is written, and the target appears whole.
    ReplacementFile file(dir / "new.dia");
    ASSERT_TRUE(file.WriteAll("slides"));
    EXPECT_EQ(dir.Names(), std::set<std::string>{"export.pcx"});
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"export.pcx", "new.dia"}));
    EXPECT_EQ(dir.Read("new.dia"), "slides");
}

TEST(ReplacementFile, StaleTemporariesOfOurOwnAreRemovedOnTheNextWriteIntoTheirDirectory)
{
    ScratchDir dir;
    // The times are set after the write, because writing sets them to now. An ASSERT that fails in
    // here leaves only the lambda, not the test.
    auto age = [&](const std::string& name, time_t seconds) {
        dir.Write(name, "left");
        const time_t then = ::time(nullptr) - seconds;
        const timeval times[2] = {{then, 0}, {then, 0}};
        ASSERT_EQ(::utimes((dir / name).c_str(), times), 0);
    };
    age(".vellumi-tmp-AbCdEfGh.pcx", 2 * 24 * 3600); // a killed export of two days ago
    age(".vellumi-tmp-fresh123", 3600);              // perhaps being written right now
    age(".~PpKkHfri.pcx", 30 * 24 * 3600);           // not a name only this program writes
    age("photo.vellumi-tmp-x", 30 * 24 * 3600);      // the prefix must begin the name
    ReplacementFile file(dir / "a.bmp");
    ASSERT_TRUE(file.WriteAll("bmp"));
    ASSERT_TRUE(file.Commit());
    // Only the first file is both old enough and named with the prefix. The age limit thus lies
    // between one hour and two days.
    EXPECT_EQ(dir.Names(),
              (std::set<std::string>{".vellumi-tmp-fresh123", ".~PpKkHfri.pcx", "photo.vellumi-tmp-x", "a.bmp"}));
}

TEST(ReplacementFile, AWriterByNameFillsTheHandedOverFile)
{
    ScratchDir dir;
    dir.Write("out.gif", "old");
    ReplacementFile file(dir / "out.gif", ReplacementFile::Durability::kDurable, ".gif");
    ASSERT_TRUE(file.IsOpen());
    file.HandOver();
    // From here on the content is reached through the path alone.
    EXPECT_EQ(file.Descriptor(), -1);
    // A writer that replaces the file at the temporary path itself, as a nested replacement does.
    std::filesystem::remove(file.TemporaryPath());
    // This is a new file under the old name, so Commit has to take what is at the path now and not
    // the file it created itself.
    std::ofstream(file.TemporaryPath(), std::ios::binary) << "new";
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(dir.Read("out.gif"), "new");
    EXPECT_EQ(dir.Names(), std::set<std::string>{"out.gif"});
}

TEST(ReplacementFile, ALinkPlantedAtTheTemporaryPathIsNeverRenamedIntoPlace)
{
    ScratchDir dir;
    dir.Write("victim", "victim");
    ReplacementFile file(dir / "out.bmp");
    ASSERT_TRUE(file.IsOpen());
    file.HandOver();
    std::filesystem::remove(file.TemporaryPath());
    std::filesystem::create_symlink(dir / "victim", file.TemporaryPath());
    // A rename moves the link itself, so out.bmp would become a link to victim, and whatever is
    // later written to it would end up there.
    EXPECT_FALSE(file.Commit());
    EXPECT_FALSE(std::filesystem::exists(dir / "out.bmp"));
    EXPECT_EQ(dir.Read("victim"), "victim");
}

TEST(ReplacementFile, AQuickWriteIsNeitherFlushedNorGivenTheTargetsPermissions)
{
    ScratchDir dir;
    ReplacementFile file(dir / "a.TMB", ReplacementFile::Durability::kQuick);
    ASSERT_TRUE(file.WriteAll("thumbnail"));
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(dir.Read("a.TMB"), "thumbnail");
    // The mode is still the private one of a temporary file.
    EXPECT_EQ(ModeOf(dir / "a.TMB"), 0600u);
}

TEST(ReplacementFile, ADanglingLinkGetsItsFileWhereItPoints)
{
    ScratchDir dir;
    std::filesystem::create_directory(dir / "sub");
    // A relative link counts from the directory that holds it, not from the working directory, so
    // this one leads to sub inside the scratch directory.
    std::filesystem::create_symlink("sub/new.gif", dir / "relative.gif");
    std::filesystem::create_symlink(dir / "sub/absolute.gif", dir / "absolute.gif");
    for (const char* name : {"relative.gif", "absolute.gif"}) {
        ReplacementFile file(dir / name);
        ASSERT_TRUE(file.WriteAll(name)) << name;
        EXPECT_TRUE(file.Commit()) << name;
        // Renaming onto the link's own name would have put a plain file in its place.
        EXPECT_TRUE(std::filesystem::is_symlink(dir / name)) << name;
        EXPECT_EQ(dir.Read(name), name);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "sub/new.gif"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "sub/absolute.gif"));
}

TEST(ReplacementFile, RefusesATargetThatIsNoOrdinaryFile)
{
    ScratchDir dir;
    std::filesystem::create_directory(dir / "sub");
    // Cleared first, so that an old error cannot pass for the one expected below.
    errno = 0;
    ReplacementFile file(dir / "sub");
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(errno, EISDIR);
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(dir.Names(), std::set<std::string>{"sub"});
}

// Permission bits count only for a user other than root: the cases run in a child as an
// unprivileged user, in a directory that user owns.
TEST(ReplacementFile, KeepsPermissionsRefusesReadOnlyTargetsAndReplacesWhereALinkPoints)
{
    VELLUMI_REQUIRE_UNPRIVILEGED_USER(user);
    ScratchDir dir;
    ASSERT_EQ(::chown(dir.path().c_str(), user->uid, user->gid), 0);
    const std::string privateFile = dir / "private.jpg";
    const std::string readOnly = dir / "readonly.jpg";
    const std::string real = dir / "real.jpg";
    const std::string link = dir / "link.jpg";
    const int status = child_process::RunAs(*user, [&] {
        auto make = [](const std::string& path, mode_t mode) {
            std::ofstream(path, std::ios::binary) << "old";
            // The mode is set after writing, since the umask may take bits away when the file is
            // created and 0444 would forbid opening it for writing.
            return ::chmod(path.c_str(), mode) == 0;
        };
        if (!make(privateFile, 0600) || !make(readOnly, 0444) || !make(real, 0640) ||
            ::symlink(real.c_str(), link.c_str()) != 0)
            return 10;
        for (const std::string& target : {privateFile, link}) {
            ReplacementFile file(target);
            if (!file.WriteAll("new") || !file.Commit())
                return 11;
        }
        errno = 0;
        // A rename needs write permission on the directory only, so the system alone would let a
        // read-only file be replaced. The refusal has to come from a check of the target, made
        // before anything is written.
        ReplacementFile refused(readOnly);
        if (refused.IsOpen() || errno != EACCES)
            return 12;
        return 0;
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ReadFile(privateFile), "new");
    EXPECT_EQ(ModeOf(privateFile), 0600u);
    EXPECT_EQ(ReadFile(readOnly), "old");
    EXPECT_EQ(ModeOf(readOnly), 0444u);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(real), "new");
    // This mode shows that permissions are carried over: 0600 on private.jpg is also what a
    // temporary file starts with, but 0640 can only come from the old file.
    EXPECT_EQ(ModeOf(real), 0640u);
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"private.jpg", "readonly.jpg", "real.jpg", "link.jpg"}));
}
