#include <filesystem>
#include <gtest/gtest.h>

#include "mosaic/thumbnail_picture.h"
#include "platform/user/message_box.h"

// The pictures a first start opens on all load at full size, without a message.
TEST(BundledSamples, EveryPictureLoadsAtFullSize)
{
    ScopedMessageBoxHandler boxes([](const MessageBoxRequest& r) {
        ADD_FAILURE() << r.caption << ": " << r.text;
        return IDOK;
    });
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VELLUMI_BINARY_DIR) + "/share/vellumi")) {
        const std::string path = entry.path().string();
        if (PictureTypeOf(path) == PictureType::kOther)
            continue;
        ThumbnailPicture picture(nullptr, path.c_str(), nullptr, -1, -1, -1, -1, SRCCOPY, 0, 0);
        EXPECT_TRUE(picture.valid) << path;
        EXPECT_GT(picture.width, 0) << path;
        ++pictures;
    }
    EXPECT_GE(pictures, 6);
}
