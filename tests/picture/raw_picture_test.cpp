// A camera RAW file's JPEG preview decoded by the program's JPEG decoder, turned upright as
// the camera recorded, at full size and at the DCT scale a thumbnail box allows.
#include <gtest/gtest.h>

#include <fstream>

#include "dib/dib_header.h"
#include "picture/raw_picture.h"
#include "platform/kernel/dib_stride.h"
#include "tests/picture/jpeg_test_support.h"
#include "tests/support/dng_builder.h"

namespace {

using dng_test::RawFile;

std::vector<std::uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A camera file (orientation 8: to be turned a quarter anticlockwise) whose preview is a
// width × height JPEG of the builder's preview pattern; its path.
std::string CameraFileWithJpegPreview(const std::string& name, int width, int height)
{
    testing_jpeg::JpegImage preview;
    preview.width = width;
    preview.height = height;
    preview.components = 3;
    preview.samples = dng_test::PreviewRgb(width, height);
    const std::string jpeg = testing_jpeg::TempPath(name + ".jpg");
    testing_jpeg::WriteJpeg(jpeg, preview, 95);
    RawFile f;
    f.preview = RawFile::Preview::kJpeg;
    f.previewWidth = width;
    f.previewHeight = height;
    f.previewBytes = ReadAll(jpeg);
    f.orientation = 8;
    std::string path = testing_jpeg::TempPath(name);
    const auto bytes = dng_test::BuildRaw(f);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Pixel (x, y) from the top of a 24-bit packed DIB as 0xRRGGBB.
std::uint32_t Pixel(const GlobalBlock& dib, int x, int y)
{
    const auto header = LoadInfoHeader(dib.bytes());
    const auto stride = static_cast<std::size_t>(DibStride(static_cast<std::uint32_t>(header->biWidth), 24));
    const std::uint8_t* p = dib.data() + kBitmapInfoHeaderSize +
                            static_cast<std::size_t>(header->biHeight - 1 - y) * stride +
                            3 * static_cast<std::size_t>(x);
    return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

} // namespace

TEST(RawPicture, TheJpegPreviewIsDecodedAndTurnedUpright)
{
    const std::string path = CameraFileWithJpegPreview("upright.dng", 36, 20);
    const GlobalBlock dib = ReadRawPicture(path, {});
    ASSERT_TRUE(dib);
    const auto header = LoadInfoHeader(dib.bytes());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->biBitCount, 24);
    EXPECT_EQ(header->biWidth, 20);
    EXPECT_EQ(header->biHeight, 36);
    // libjpeg's own decoding of the preview, turned a quarter anticlockwise here: the stored
    // pixel (x, y) shows at (y, width - 1 - x).
    const std::string jpeg = testing_jpeg::TempPath("upright.dng.jpg");
    const auto reference = testing_jpeg::ReadJpeg(jpeg);
    ASSERT_TRUE(reference);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 36; ++x) {
            const std::uint8_t* s = reference->samples.data() + 3 * (static_cast<std::size_t>(y) * 36 + x);
            const std::uint32_t expected = std::uint32_t{s[0]} << 16 | std::uint32_t{s[1]} << 8 | s[2];
            ASSERT_EQ(Pixel(dib, y, 35 - x), expected) << x << "," << y;
        }
}

TEST(RawPicture, AThumbnailBoxDecodesThePreviewAtAReducedScale)
{
    const std::string path = CameraFileWithJpegPreview("scaled.dng", 160, 96);
    ReadRequest request;
    request.thumbnailCx = 30;
    request.thumbnailCy = 15;
    const GlobalBlock dib = ReadRawPicture(path, request);
    ASSERT_TRUE(dib);
    const auto header = LoadInfoHeader(dib.bytes());
    // 160 x 96 at 2/8 is 40 x 24, the smallest scale above the box; then turned.
    EXPECT_EQ(header->biWidth, 24);
    EXPECT_EQ(header->biHeight, 40);
    // The preview's left third (red) is at the bottom now, its top half (green) at the left.
    EXPECT_GT(Pixel(dib, 2, 38) >> 16 & 255, 180u);
    EXPECT_GT(Pixel(dib, 2, 20) >> 8 & 255, 150u);
    EXPECT_LT(Pixel(dib, 21, 20) >> 8 & 255, 90u);
}

TEST(RawPicture, AFileThatIsNotARawFileGivesNothing)
{
    const std::string path = testing_jpeg::TempPath("text.nef");
    std::ofstream(path) << "not a camera file\n";
    EXPECT_FALSE(ReadRawPicture(path, {}));
    EXPECT_FALSE(ReadRawPicture(testing_jpeg::TempPath("missing.cr2"), {}));
}
