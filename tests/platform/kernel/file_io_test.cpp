// BufferedFileWriter: a file written in many small and large pieces holds exactly what was
// given, whatever the pieces' sizes against its buffer, with the fields overwritten later; a
// failed write or create is told.
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/kernel/file_io.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr std::size_t kBuffer = BufferedFileWriter::kBufferSize;

// count bytes that differ from those of their neighbours, so a piece put twice, lost or
// moved shows in the content.
std::vector<std::uint8_t> Numbered(std::size_t count, std::size_t seed)
{
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>((seed + i) * 131 + (seed + i) / 251);
    return bytes;
}

} // namespace

TEST(BufferedFileWriter, PiecesOfAnySizeArriveInOrder)
{
    struct Case {
        const char* name;
        std::vector<std::size_t> pieces;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"one byte", {1}},
        {"exactly the buffer", {kBuffer}},
        {"the buffer and one", {kBuffer - 1, 2}},
        {"small pieces across two buffers", std::vector<std::size_t>(700, 1000)},
        {"one piece of three buffers and some", {5, 3 * kBuffer + 7, 11}},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        const std::string path = dir / "out.bin";
        dir.Write("out.bin", "an older and longer content that must go");
        std::vector<std::uint8_t> want;
        BufferedFileWriter file(path);
        ASSERT_TRUE(file.IsOpen()) << c.name;
        for (const std::size_t size : c.pieces) {
            const auto piece = Numbered(size, want.size());
            want.insert(want.end(), piece.begin(), piece.end());
            file.Put(piece);
        }
        ASSERT_TRUE(file.Close()) << c.name;
        const std::string got = dir.Read("out.bin");
        EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.end()), want) << c.name;
    }
}

TEST(BufferedFileWriter, AFailedWriteOrCreateIsTold)
{
    // A device that takes no byte: the first piece that reaches it fails, and Close says so
    // even when later pieces only went to the buffer.
    {
        BufferedFileWriter full("/dev/full");
        ASSERT_TRUE(full.IsOpen());
        full.Put(Numbered(kBuffer + 1, 0));
        full.Put(Numbered(10, 1));
        EXPECT_FALSE(full.Close());
    }
    // Bytes that never leave the buffer fail at Close.
    {
        BufferedFileWriter full("/dev/full");
        full.Put(Numbered(10, 0));
        EXPECT_FALSE(full.Close());
    }
    ScratchDir dir;
    BufferedFileWriter missing(dir / "no/such/dir/out.bin");
    EXPECT_FALSE(missing.IsOpen());
    missing.Put(Numbered(10, 0));
    EXPECT_FALSE(missing.Close());
}

TEST(BufferedFileWriter, FieldsPutEarlierAreOverwrittenWhereverTheyAre)
{
    // A field in what already went to the file, in what is still buffered, and across both;
    // Position counts every byte put. A range beyond what was put fails the file.
    struct Overwrite {
        std::uint64_t offset;
        std::size_t count;
    };
    struct Case {
        const char* name;
        std::vector<std::size_t> pieces;
        std::vector<Overwrite> overwrites;
    };
    const Case cases[] = {
        {"all in the buffer", {8, 100}, {{4, 4}, {0, 2}}},
        {"in the file", {8, kBuffer + 100}, {{4, 4}}},
        {"across the file and the buffer", {kBuffer - 2, 50}, {{kBuffer - 3, 6}}},
        {"the last bytes", {5, 2 * kBuffer + 3}, {{2 * kBuffer + 4, 4}}},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        const std::string path = dir / "out.bin";
        std::vector<std::uint8_t> want;
        BufferedFileWriter file(path);
        for (const std::size_t size : c.pieces) {
            const auto piece = Numbered(size, want.size());
            want.insert(want.end(), piece.begin(), piece.end());
            file.Put(piece);
            EXPECT_EQ(file.Position(), want.size()) << c.name;
        }
        for (const auto& o : c.overwrites) {
            const std::vector<std::uint8_t> field(o.count, 0xE5);
            file.Overwrite(o.offset, field);
            std::fill_n(want.begin() + static_cast<std::ptrdiff_t>(o.offset), o.count, 0xE5);
        }
        ASSERT_TRUE(file.Close()) << c.name;
        const std::string got = dir.Read("out.bin");
        EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.end()), want) << c.name;
    }
    ScratchDir dir;
    BufferedFileWriter file(dir / "short.bin");
    file.Put(Numbered(4, 0));
    file.Overwrite(2, Numbered(3, 9));
    EXPECT_FALSE(file.Close());
}
