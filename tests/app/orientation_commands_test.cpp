// The picture commands of the main window show and copy a portrait photo upright: its JPEG
// records orientation 6 (stored lying on its left side).
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/startup.h"
#include "mosaic/mosaic_messages.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/user/input.h"
#include "platform/kernel/file_io.h"
#include "resources/commands.h"
#include "tests/app/main_window_support.h"
#include "tests/picture/jpeg_test_support.h"
#include "tests/picture/picture_test_support.h"

namespace {

// A 40 x 24 JPEG, left half red and right half blue as stored, with EXIF orientation 6:
// upright it is 24 x 40, red above and blue below.
void WritePortrait(const std::string& path)
{
    testing_jpeg::JpegImage image{40, 24, 3, false, {}};
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x)
            image.samples.insert(image.samples.end(), {static_cast<std::uint8_t>(x < 20 ? 220 : 20), 20,
                                                       static_cast<std::uint8_t>(x < 20 ? 20 : 220)});
    testing_jpeg::WriteJpeg(path, image, 95);
    std::vector<std::uint8_t> jpeg = *ReadWholeFile(path);
    const std::vector<std::uint8_t> app1 = {0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0,    0,    'I', 'I',
                                            42,   0,    8, 0,  0,   0,   1,   0,   0x12, 0x01, 3,   0,
                                            1,    0,    0, 0,  6,   0,   0,   0,   0,    0,    0,   0};
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    WriteWholeFile(path, jpeg);
}

void ExpectUprightPortrait(const BitmapFile& picture)
{
    ASSERT_EQ(picture.width, 24);
    ASSERT_EQ(picture.height, 40);
    const std::uint32_t top = testing_picture::GetPixel(picture, 12, 8);
    const std::uint32_t bottom = testing_picture::GetPixel(picture, 12, 32);
    EXPECT_GT((top >> 16) & 0xFF, 150u) << std::hex << top; // red
    EXPECT_GT(bottom & 0xFF, 150u) << std::hex << bottom;   // blue
}

class OrientationCommandsTest : public MainWindowTest {};

TEST_F(OrientationCommandsTest, FullSizeViewAndClipboardHoldThePortraitUpright)
{
    WritePortrait(pics + "/portrait.jpg");
    WriteIni();
    ASSERT_NE(Start(pics + "/*.jpg"), nullptr);
    ASSERT_EQ(Mosaic().GetCount(), 1);

    ASSERT_EQ(ShowFullSize(main, 0), 1);
    ASSERT_TRUE(App().fullSizePicture);
    ExpectUprightPortrait(*App().fullSizePicture);
    SendMessage(main, WM_KEYDOWN, VK_ESCAPE, 0);

    Mosaic().SetCurrent(FindItemByPath(pics + "/portrait.jpg"));
    HandleCommand(main, kCmdCopyToClipboard);
    ASSERT_TRUE(App().clipboardPicture);
    ExpectUprightPortrait(*App().clipboardPicture);
}

} // namespace
