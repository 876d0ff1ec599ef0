/*
 * Runs File against real files in a scratch directory and checks the status it answers after each
 * call. In these tests 1 is success, 3 a file that could not be opened, 4 a read that came short
 * or asked for nothing, 5 a transfer that ended exactly at the recorded size, 6 a refused or
 * failed write and 7 a failed seek. A failure sticks: later reads answer it again until
 * SetStatus(1), so the order of calls matters. The save tests look at the directory afterwards,
 * because what is left on disk depends on whether anything was written and whether it succeeded.
 */
#include "foundation/file.h"

#include <csignal>
#include <fstream>
#include <optional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace {

// The period 251 does not divide the piece size 65535, so a piece stored at the wrong place shows:
// byte 65535 is 65535 % 251 = 24, while byte 0 is 0.
std::string Pattern(std::size_t n)
{
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

// One step on a File and the status it must answer.
struct Step {
    enum Kind { Read, ReadHuge, Write, Seek, SetStatus } kind;
    // A byte count, a seek offset or the new status, depending on kind.
    long arg;
    // Read by Seek only: 0 counts from the start, 1 from the current position, 2 from the end.
    int origin;
    WORD expect;
};

// The buffer must have room for the largest count among the steps, since arg goes to File
// unchecked. SetStatus has no answer of its own, so that step answers with GetStatus.
WORD RunStep(File& file, const Step& step, std::vector<char>& buffer)
{
    switch (step.kind) {
    case Step::Read: return file.Read(buffer.data(), static_cast<int>(step.arg));
    case Step::ReadHuge: return file.ReadHuge(buffer.data(), static_cast<DWORD>(step.arg));
    case Step::Write: return file.Write(buffer.data(), static_cast<int>(step.arg));
    case Step::Seek: return file.Seek(static_cast<LONG>(step.arg), step.origin);
    case Step::SetStatus: file.SetStatus(static_cast<WORD>(step.arg)); return file.GetStatus();
    }
    return 0;
}

// The read system calls this thread has made so far, as the kernel counts them; nullopt where
// it does not.
std::optional<long> ReadCalls()
{
    // The file holds pairs of a key and a number. If it cannot be opened the loop never runs and
    // the result is nullopt. Reading it costs read calls too, which the caller has to subtract.
    std::ifstream in("/proc/thread-self/io");
    std::string key;
    long value = 0;
    while (in >> key >> value)
        if (key == "syscr:")
            return value;
    return std::nullopt;
}

} // namespace

TEST(File, StatusSequencesOnATenByteFile)
{
    ScratchDir dir;
    const std::string path = dir.Write("ten.bin", "0123456789");
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Each sequence starts at position 0 with status 1. The seeks that land go to 4, then 4 + 2 =
    // 6, then 10 - 3 = 7, so reading 3 bytes ends at 10 and gives 5. ReadHuge of 0 answers 4
    // without recording it, which is why the next step can still read.
    const Case kCases[] = {
        {"whole file, then further reads", {{Step::Read, 10, 0, 5}, {Step::Read, 1, 0, 4}, {Step::Read, 1, 0, 4}}},
        {"in two parts", {{Step::Read, 4, 0, 1}, {Step::Read, 6, 0, 5}}},
        {"past the end", {{Step::Read, 11, 0, 4}, {Step::Read, 1, 0, 4}}},
        {"counts of 0 or less", {{Step::Read, 0, 0, 4}, {Step::SetStatus, 1, 0, 1}, {Step::Read, -1, 0, 4}}},
        {"ReadHuge of 0 leaves the status", {{Step::ReadHuge, 0, 0, 4}, {Step::ReadHuge, 10, 0, 5}}},
        {"whole file by ReadHuge", {{Step::ReadHuge, 10, 0, 5}, {Step::ReadHuge, 1, 0, 4}}},
        {"seek from the end forwards fails",
         {{Step::Seek, 10, 2, 7}, {Step::Read, 1, 0, 7}, {Step::SetStatus, 1, 0, 1}, {Step::Read, 10, 0, 5}}},
        {"seeks that land",
         {{Step::Seek, 4, 0, 1}, {Step::Seek, 2, 1, 1}, {Step::Seek, -3, 2, 1}, {Step::Read, 3, 0, 5}}},
        {"seek before the start", {{Step::Seek, -1, 0, 7}, {Step::Seek, 0, 0, 7}}},
        {"seek back after the whole file", {{Step::Read, 10, 0, 5}, {Step::Seek, 0, 0, 1}, {Step::Read, 10, 0, 5}}},
        {"write to a file opened for reading", {{Step::Write, 1, 0, 6}, {Step::Read, 1, 0, 6}}},
    };
    for (const Case& c : kCases) {
        // Opened anew for each case, because a status or position left by one sequence would
        // change the next.
        File file(path, File::kReadMode);
        ASSERT_EQ(file.GetStatus(), 1) << c.name;
        EXPECT_EQ(file.GetSize(), 10u);
        std::vector<char> buffer(32, 'x');
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(RunStep(file, c.steps[i], buffer), c.steps[i].expect) << c.name << ", step " << i;
    }
}

TEST(File, AFailedSeekKeepsThePosition)
{
    ScratchDir dir;
    File file(dir.Write("ten.bin", "0123456789"), File::kReadMode);
    char bytes[4] = {};
    ASSERT_EQ(file.Read(bytes, 3), 1);
    EXPECT_EQ(file.Seek(10, 2), 7);
    // The status 7 would make the next read fail without touching the file, so it is cleared
    // before the position can be tested.
    file.SetStatus(1);
    ASSERT_EQ(file.Read(bytes, 1), 1);
    EXPECT_EQ(bytes[0], '3');
    EXPECT_EQ(file.GetPosition(), 4u);
}

TEST(File, AMissingFileGivesStatus3AndSize0)
{
    ScratchDir dir;
    File file(dir / "missing.bmp", File::kReadMode);
    EXPECT_EQ(file.GetStatus(), 3);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetSize(), 0u);
    char byte = 0;
    EXPECT_EQ(file.Read(&byte, 1), 3);
    EXPECT_EQ(file.Seek(0, 0), 3);
    // Closing answers 1 even though nothing was open, and the attempt to read must not have
    // created the file.
    EXPECT_EQ(file.Close(), 1);
    EXPECT_TRUE(dir.Names().empty());
}

TEST(File, ReadHugeReadsAnyAmountInPieces)
{
    ScratchDir dir;
    // The lengths lie around the piece size 65535: one piece and a rest of 4465, exactly one,
    // exactly two, one byte less, and a single byte. An exact multiple must still end with 5 and
    // not with a short, empty last piece.
    for (std::size_t length : {70'000u, 65'535u, 131'070u, 65'534u, 1u}) {
        const std::string content = Pattern(length);
        File file(dir.Write("big.bin", content), File::kReadMode);
        std::string read(length, '\0');
        EXPECT_EQ(file.ReadHuge(read.data(), static_cast<DWORD>(length)), 5) << length;
        EXPECT_EQ(file.GetPosition(), length);
        EXPECT_TRUE(read == content) << length;
        EXPECT_EQ(file.ReadHuge(read.data(), 1), 4) << length;
    }
}

TEST(File, ReadHugeOf70000BytesIsOneReadOf65535AndOneOfTheRest)
{
    ScratchDir dir;
    File file(dir.Write("big.bin", Pattern(70'000)), File::kReadMode);
    std::string read(70'000, '\0');
    // Two measurements with nothing between them show how many read calls one measurement makes.
    const auto idle = ReadCalls();
    const auto idleAgain = ReadCalls();
    if (!idle || !idleAgain)
        GTEST_SKIP() << "the kernel does not count read calls";
    const long measuring = *idleAgain - *idle; // what one measurement costs itself
    const auto before = ReadCalls();
    ASSERT_EQ(file.ReadHuge(read.data(), 70'000), 5);
    const auto after = ReadCalls();
    EXPECT_EQ(*after - *before - measuring, 2);
    EXPECT_EQ(file.GetPosition(), 70'000u);
}

TEST(File, ReadHugePastTheEndFails)
{
    ScratchDir dir;
    File file(dir.Write("short.bin", Pattern(65'600)), File::kReadMode);
    std::vector<char> buffer(70'000);
    // The second piece asks for 4465 bytes and gets 65. The answer is 4, but the position still
    // moves over the bytes that were read.
    EXPECT_EQ(file.ReadHuge(buffer.data(), 70'000), 4);
    EXPECT_EQ(file.GetPosition(), 65'600u);

    File tiny(dir.Write("tiny.bin", "abc"), File::kReadMode);
    EXPECT_EQ(tiny.ReadHuge(buffer.data(), 70'000), 4); // the first piece comes short
}

TEST(File, WritesANewFileAndKeepsItOnClose)
{
    ScratchDir dir;
    const std::string content = Pattern(70'000);
    {
        File file(dir / "out.bmp", File::kWriteMode);
        ASSERT_EQ(file.GetStatus(), 1);
        EXPECT_EQ(file.GetSize(), 0u);
        EXPECT_EQ(file.Write(content.data(), 10), 1);
        EXPECT_EQ(file.WriteHuge(content.data() + 10, 69'990), 1); // beyond the size 0: unchanged
        EXPECT_EQ(file.GetPosition(), 70'000u);
        // GetSize follows the growing file, while status 5 is tied to the size recorded on
        // opening, here 0.
        EXPECT_EQ(file.GetSize(), 70'000u);
        EXPECT_EQ(file.WriteHuge(content.data(), 0), 6);
        EXPECT_EQ(file.GetStatus(), 1); // a count of 0 leaves the status
        EXPECT_EQ(file.SeekTo(0), 1);
        EXPECT_EQ(file.Write("X", 1), 1); // patch the first byte
    }                                     // the destructor closes
    std::string expected = content;
    expected[0] = 'X';
    EXPECT_TRUE(dir.Read("out.bmp") == expected);
    EXPECT_EQ(dir.Names(), std::set<std::string>{"out.bmp"});
}

TEST(File, WriteHugeEndsAtTheRecordedSizeWithStatus5)
{
    ScratchDir dir;
    dir.Write("five.bin", "abcde");
    File file(dir / "five.bin", OF_READWRITE);
    ASSERT_EQ(file.GetStatus(), 1);
    // Position 2 is still below the recorded size 5, so this is plain success; the next 3 bytes
    // reach it and give 5.
    EXPECT_EQ(file.WriteHuge("12", 2), 1);
    EXPECT_EQ(file.WriteHuge("345", 3), 5);
    EXPECT_EQ(file.Close(), 1);
    EXPECT_EQ(dir.Read("five.bin"), "12345");
}

TEST(File, ASaveThatWritesNothingLeavesNoFile)
{
    ScratchDir dir;
    {
        // Opening for writing alone must leave no trace: without a write, no new file appears and
        // an old one is not emptied.
        File file(dir / "new.gif", File::kWriteMode);
        ASSERT_EQ(file.GetStatus(), 1);
        EXPECT_EQ(file.Close(), 1);
    }
    EXPECT_TRUE(dir.Names().empty());

    // A file that was there before keeps its content.
    dir.Write("old.gif", "old picture");
    {
        File file(dir / "old.gif", File::kWriteMode);
        ASSERT_EQ(file.GetStatus(), 1);
    }
    EXPECT_EQ(dir.Read("old.gif"), "old picture");

    // A file opened for reading is never removed.
    {
        File file(dir / "old.gif", File::kReadMode);
    }
    EXPECT_EQ(dir.Names(), std::set<std::string>{"old.gif"});
}

TEST(File, ASaveThatFailsHalfWayKeepsTheOldFile)
{
    ScratchDir dir;
    dir.Write("old.bmp", "old picture");
    const std::string content = Pattern(4096);
    // Files may grow to 1000 bytes only while the save runs, so the write fails part-way.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write beyond the limit returns an error instead of ending the
    // process. Only the soft limit is lowered, since a process may raise that again up to the hard
    // limit.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 1000;
    // The results are kept here and checked after the limit and the signal handler are restored,
    // so that a failing check cannot leave the limit in force.
    WORD firstWrite = 0, secondWrite = 0;
    {
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        File file(dir / "old.bmp", File::kWriteMode);
        firstWrite = file.Write(content.data(), 500);
        // From position 500, 4096 bytes would reach 4596, beyond the 1000 allowed.
        secondWrite = file.WriteHuge(content.data(), 4096);
        file.Close();
        ::setrlimit(RLIMIT_FSIZE, &saved);
    }
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(firstWrite, 1);
    EXPECT_EQ(secondWrite, 6);
    EXPECT_EQ(dir.Read("old.bmp"), "old picture");
    EXPECT_EQ(dir.Names(), std::set<std::string>{"old.bmp"});
}

TEST(File, CloneOpensTheSamePathAgain)
{
    ScratchDir dir;
    File file(dir.Write("a.bin", "0123456789"), File::kReadMode);
    char bytes[4] = {};
    ASSERT_EQ(file.Read(bytes, 4), 1);
    // The original stands at 4 when it is cloned. The clone starts at 0, and the reads below
    // alternate to show that neither moves the other's position.
    const auto object = file.Clone();
    ASSERT_NE(object, nullptr);
    auto& clone = dynamic_cast<File&>(*object);
    EXPECT_STREQ(clone.GetClassName(), "File");
    EXPECT_EQ(clone.GetTypeCode(), file.GetTypeCode());
    EXPECT_NE(clone.GetTypeCode(), 0);
    EXPECT_EQ(clone.GetStatus(), 1);
    EXPECT_EQ(clone.GetRecordedSize(), 10u);
    EXPECT_EQ(clone.GetPath().View(), dir / "a.bin");
    EXPECT_EQ(clone.GetPosition(), 0u);
    ASSERT_EQ(clone.Read(bytes, 2), 1);
    EXPECT_EQ(std::string(bytes, 2), "01"); // its own position
    ASSERT_EQ(file.Read(bytes, 2), 1);
    EXPECT_EQ(std::string(bytes, 2), "45");
}

TEST(File, FileExistsFindsOrdinaryFilesOnly)
{
    ScratchDir dir;
    dir.Write("a.tmb", "x");
    dir.Write(".hidden", "x");
    std::filesystem::create_directory(dir / "sub");
    EXPECT_EQ(FileExists(dir / "a.tmb"), 1);
    EXPECT_EQ(FileExists(dir / "missing.tmb"), 0);
    EXPECT_EQ(FileExists(dir / "sub"), 0);
    EXPECT_EQ(FileExists(dir / ".hidden"), 0);
    // A pattern counts as found when a file matches it, and letter case does not matter: a.tmb
    // fits *.TMB.
    EXPECT_EQ(FileExists(dir / "*.TMB"), 1);
}
