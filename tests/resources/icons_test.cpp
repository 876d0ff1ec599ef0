#include "resources/icons.h"

#include <gtest/gtest.h>

#include "platform/kernel/byte_reader.h"

// Both icons are icon files whose first image is 32 x 32 at 16 colours, as the icon
// reader expects of a program icon.
TEST(IconResources, AreIconFilesWithA32x32FirstImage)
{
    for (int id : {kProgramIconId, kDocumentIconId}) {
        auto bytes = IconResource(id);
        ASSERT_FALSE(bytes.empty()) << id;
        ByteReader r(bytes);
        EXPECT_EQ(r.u16le(), 0) << id;
        EXPECT_EQ(r.u16le(), 1) << id; // type 1: icon
        EXPECT_GE(r.u16le().value_or(0), 1) << id;
        EXPECT_EQ(r.u8(), 32) << id;
        EXPECT_EQ(r.u8(), 32) << id;
        EXPECT_EQ(r.u8(), 16) << id;
        ASSERT_TRUE(r.skip(5));
        auto size = r.u32le();
        auto offset = r.u32le();
        ASSERT_TRUE(size && offset);
        EXPECT_LE(*offset + *size, bytes.size()) << id;
    }
    EXPECT_TRUE(IconResource(999).empty());
}
