// A file written in pieces through a small buffer: what reaches the disk is the pieces in
// order, with the fields overwritten later, wherever the buffer's edges fell.
#include "platform/kernel/file_output.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/kernel/file_io.h"
#include "tests/support/scratch_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Counting(std::size_t n, std::uint8_t from)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(from + i);
    return b;
}

} // namespace

TEST(FileOutput, PiecesAndOverwrittenFieldsReachTheFileInOrder)
{
    // A buffer of 16 bytes: pieces that fit, that overflow it and that are larger than it;
    // fields overwritten in what was written, in what is still buffered, and across both.
    struct Overwrite {
        std::uint64_t offset;
        Bytes bytes;
    };
    struct Case {
        const char* name;
        std::vector<std::size_t> pieces;
        std::vector<Overwrite> overwrites;
    };
    const Case kCases[] = {
        {"small pieces", {3, 5, 2}, {{0, {0xA1, 0xA2}}}},
        {"over the buffer's end", {10, 10, 10}, {{4, {0xB1, 0xB2, 0xB3, 0xB4}}, {25, {0xB5}}}},
        {"larger than the buffer", {4, 40, 3}, {{2, {0xC1, 0xC2, 0xC3, 0xC4}}, {45, {0xC5, 0xC6}}}},
        {"across the written and the buffered", {20, 6}, {{18, {0xD1, 0xD2, 0xD3, 0xD4}}}},
        {"nothing", {}, {}},
    };
    for (const auto& c : kCases) {
        ScratchDir dir;
        const std::string path = dir / "out.bin";
        Bytes expected;
        FileOutput out(path, 16);
        ASSERT_TRUE(out.IsOpen()) << c.name;
        std::uint8_t from = 0;
        for (std::size_t n : c.pieces) {
            const Bytes piece = Counting(n, from);
            from = static_cast<std::uint8_t>(from + n);
            out.Write(piece);
            expected.insert(expected.end(), piece.begin(), piece.end());
            EXPECT_EQ(out.Position(), expected.size()) << c.name;
        }
        for (const auto& o : c.overwrites) {
            out.Overwrite(o.offset, o.bytes);
            std::copy(o.bytes.begin(), o.bytes.end(), expected.begin() + static_cast<std::ptrdiff_t>(o.offset));
        }
        ASSERT_TRUE(out.Finish()) << c.name;
        EXPECT_EQ(ReadWholeFile(path), expected) << c.name;
    }
}

TEST(FileOutput, FailuresAreReportedByFinish)
{
    ScratchDir dir;
    {
        // A folder cannot be opened as a file.
        FileOutput out(dir.path(), 16);
        EXPECT_FALSE(out.IsOpen());
        out.Write(Counting(4, 0));
        EXPECT_FALSE(out.Finish());
    }
    {
        // Only bytes already written can be overwritten.
        FileOutput out(dir / "short.bin", 16);
        out.Write(Counting(4, 0));
        out.Overwrite(2, Counting(3, 9));
        EXPECT_FALSE(out.Finish());
    }
    if (::access("/dev/full", W_OK) == 0) {
        // A write that fails for want of space, in the buffer's flush and for a large piece.
        for (std::size_t n : {std::size_t{8}, std::size_t{64}}) {
            FileOutput out("/dev/full", 16);
            ASSERT_TRUE(out.IsOpen());
            out.Write(Counting(n, 0));
            EXPECT_FALSE(out.Finish()) << n << " bytes";
        }
    }
}
