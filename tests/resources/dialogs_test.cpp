#include "resources/dialogs.h"

#include <gtest/gtest.h>

// Every dialog of the program is found by its resource id, and carries its own caption.
TEST(DialogResources, AreFoundByTheirIds)
{
    struct Case {
        int id;
        const char* caption;
    };
    const Case kCases[] = {
        {100, "GIF-export"}, {122, nullptr},       {128, "JPEG-export"},  {131, nullptr},
        {134, nullptr},      {1537, "PCX-export"}, {1538, "TIFF-export"},
    };
    for (const auto& c : kCases) {
        const DialogTemplate* dialog = DialogResource(c.id);
        ASSERT_NE(dialog, nullptr) << c.id;
        EXPECT_EQ(dialog->id, c.id);
        if (c.caption) {
            EXPECT_EQ(std::string_view(dialog->caption), c.caption) << c.id;
        }
    }
    EXPECT_EQ(DialogResource(999), nullptr);
}
