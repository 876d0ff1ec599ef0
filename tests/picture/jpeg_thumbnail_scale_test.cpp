// Thumbnails of JPEG files are decoded at the smallest DCT scale whose output is still larger
// than the stored size; the library's output size must be what the scale rule expects.
#include <gtest/gtest.h>

#include "picture/jpeg_picture.h"
#include "tests/picture/jpeg_test_support.h"
#include "tests/picture/picture_test_support.h"

namespace {

using testing_jpeg::JpegImage;
using testing_jpeg::TempPath;
using testing_jpeg::WriteJpeg;

// Left half red, right half blue: the halves must stay where they are at every scale.
JpegImage Halves(int width, int height)
{
    JpegImage image{width, height, 3, false, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool left = x < width / 2;
            image.samples.insert(image.samples.end(), {static_cast<std::uint8_t>(left ? 230 : 20), 20,
                                                       static_cast<std::uint8_t>(left ? 20 : 230)});
        }
    return image;
}

} // namespace

TEST(JpegThumbnailScale, SmallestScaleStillLargerThanTheStoredSize)
{
    struct Case {
        int width, height;
        int scale;               // M of M/8
        int outWidth, outHeight; // what the library then delivers
    };
    // Stored size 80 x 60.
    constexpr Case kCases[] = {
        {1600, 1200, 1, 200, 150}, //
        {700, 500, 1, 88, 63},     // rounded up: 87.5 x 62.5
        {600, 400, 2, 150, 100},   // 1/8 would give 75 x 50
        {300, 200, 4, 150, 100},   //
        {81, 61, 8, 81, 61},       // only full size is larger
        {80, 60, 8, 80, 60},       // exactly the stored size
        {2000, 40, 8, 2000, 40},   // lower than the box: full size
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(JpegThumbnailScale(c.width, c.height, 80, 60), c.scale) << c.width << " x " << c.height;
        const std::string path = TempPath("scale-" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".jpg");
        WriteJpeg(path, Halves(c.width, c.height), 90);
        CJpegGroup2Bmp picture;
        picture.fileName.Assign(path);
        picture.deviceDeferred = true;
        picture.scaleBoxCx = 80;
        picture.scaleBoxCy = 60;
        ASSERT_EQ(picture.Load(), 1) << path;
        EXPECT_EQ(picture.width, c.outWidth) << path;
        EXPECT_EQ(picture.height, c.outHeight) << path;
        EXPECT_EQ(picture.fileWidth, c.width) << path;
        EXPECT_EQ(picture.fileHeight, c.height) << path;
        // No device bitmap for a picture that is only reduced.
        EXPECT_EQ(picture.ddb, nullptr) << path;
        const std::uint32_t left = testing_picture::GetPixel(picture, 2, c.outHeight / 2);
        const std::uint32_t right = testing_picture::GetPixel(picture, c.outWidth - 3, c.outHeight / 2);
        EXPECT_GT((left >> 16) & 255, 180u) << path;
        EXPECT_LT(left & 255, 70u) << path;
        EXPECT_GT(right & 255, 180u) << path;
        EXPECT_LT((right >> 16) & 255, 70u) << path;
    }
}

TEST(JpegThumbnailScale, WithoutABoxTheFullPictureIsDecodedAndDrawable)
{
    const std::string path = TempPath("scale-full.jpg");
    WriteJpeg(path, Halves(700, 500), 90);
    CJpegGroup2Bmp picture(nullptr, nullptr, path.c_str(), 0);
    ASSERT_EQ(picture.valid, 1);
    EXPECT_EQ(picture.width, 700);
    EXPECT_EQ(picture.height, 500);
    EXPECT_NE(picture.ddb, nullptr);
}
