/*
 * Checks the limits of a cursor over raw bytes and of a resizable memory block: a read, seek or
 * allocation beyond the limit must fail, and a failed read leaves the cursor usable.
 */
#include "platform/kernel/byte_reader.h"
#include "platform/kernel/global_block.h"

#include <array>
#include <gtest/gtest.h>

TEST(ByteReader, ReadsBothByteOrdersAndFailsCleanlyAtTheEnd)
{
    constexpr std::array<std::uint8_t, 7> bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    ByteReader r(bytes);
    EXPECT_EQ(r.u16le(), 0x0201);
    EXPECT_EQ(r.u16be(), 0x0304);
    EXPECT_FALSE(r.u32le().has_value()); // three bytes left
    EXPECT_EQ(r.position(), 4u);         // the failed read consumed nothing
    std::array<std::uint8_t, 4> out{};
    EXPECT_FALSE(r.bytes(out));
    EXPECT_EQ(r.u8(), 0x05);
    // Position 7, one past the last byte, is still a valid place to stand; 8 is not.
    EXPECT_TRUE(r.seek(7));
    EXPECT_TRUE(r.atEnd());
    EXPECT_FALSE(r.seek(8));
    EXPECT_FALSE(r.skip(1));
    EXPECT_FALSE(r.u8().has_value());
}

TEST(GlobalBlock, ResizeKeepsContentAndZeroFills)
{
    auto block = GlobalBlock::Allocate(4);
    ASSERT_TRUE(block);
    block.data()[3] = 9;
    ASSERT_TRUE(block.Resize(8));
    EXPECT_EQ(block.size(), 8u);
    EXPECT_EQ(block.data()[3], 9);
    for (std::size_t i = 4; i < 8; ++i)
        EXPECT_EQ(block.data()[i], 0) << i;
    // Copy must duplicate the bytes, so writing 1 to the copy leaves the 9 here.
    auto copy = block.Copy();
    copy.data()[3] = 1;
    EXPECT_EQ(block.data()[3], 9);
    EXPECT_FALSE(GlobalBlock::Allocate(0));
    EXPECT_FALSE(GlobalBlock::Allocate(GlobalBlock::kMaxSize + 1));
}
