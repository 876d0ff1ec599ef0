// A thumbnail of a picture with a colour profile holds the converted colours, and a cache
// file made before pictures were converted (version 1) is made again.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <utime.h>

#include "codecs/colour_profile.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/file_io.h"
#include "platform/user/dialogs/message_box.h"
#include "tests/picture/jpeg_test_support.h"
#include "tests/picture/picture_test_support.h"
#include "tests/support/byte_append.h"
#include "tests/support/scratch_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A JPEG of one colour, with the profile in an APP2 marker after SOI when one is given.
Bytes FlatJpeg(const std::string& scratch, const Bytes& profile)
{
    testing_jpeg::JpegImage image{32, 32, 3, false, {}};
    for (int i = 0; i < 32 * 32; ++i)
        image.samples.insert(image.samples.end(), {200, 120, 60});
    testing_jpeg::WriteJpeg(scratch, image, 100);
    Bytes jpeg = *ReadWholeFile(scratch);
    if (profile.empty())
        return jpeg;
    const std::size_t length = 2 + 14 + profile.size();
    Bytes marker = {0xFF, 0xE2, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    const char id[] = "ICC_PROFILE";
    testing_bytes::AppendText(marker, std::string_view(id, sizeof id));
    testing_bytes::AppendBytes(marker, {1, 1});
    testing_bytes::AppendBytes(marker, profile);
    jpeg.insert(jpeg.begin() + 2, marker.begin(), marker.end());
    return jpeg;
}

std::unique_ptr<ThumbnailPicture> Thumbnail(const std::string& path, const std::string& root, std::int16_t* fromCache)
{
    return std::make_unique<ThumbnailPicture>(nullptr, path.c_str(), root.c_str(), 24, 24, 24, 24, SRCCOPY, 1, 0,
                                              fromCache);
}

int Largest(std::uint32_t a, std::uint32_t b)
{
    int d = 0;
    for (int shift : {0, 8, 16})
        d = std::max(d, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
    return d;
}

TEST(ColourThumbnail, AnUnconvertedCacheFileIsMadeAgain)
{
    ScratchDir dir;
    const std::string root = dir / "cache";
    ScopedMessageBoxHandler boxes{[](const MessageBoxRequest& r) {
        ADD_FAILURE() << r.caption << ": " << r.text;
        return IDOK;
    }};
    const Bytes p3 = MakeRgbProfile({0.3127, 0.3290, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060}, TransferCurve::Srgb());
    ASSERT_FALSE(p3.empty());
    const std::string plain = dir / "plain.jpg";
    const std::string wide = dir / "wide.jpg";
    WriteWholeFile(plain, FlatJpeg(dir / "scratch.jpg", {}));
    WriteWholeFile(wide, FlatJpeg(dir / "scratch.jpg", p3));

    std::int16_t fromCache = -1;
    const auto unconverted = Thumbnail(plain, root, &fromCache);
    ASSERT_EQ(unconverted->valid, 1);
    const std::uint32_t before = testing_picture::GetPixel(*unconverted, 5, 5);
    const auto converted = Thumbnail(wide, root, &fromCache);
    ASSERT_EQ(converted->valid, 1);
    const std::uint32_t after = testing_picture::GetPixel(*converted, 5, 5);
    EXPECT_GT(Largest(before, after), 10);

    // The plain picture's cache file, marked as made by the version before conversion, stands
    // in for the wide picture's: it is made again, converted, and served from then on.
    Bytes tmb = *ReadWholeFile(CachePathFor(root, plain));
    StoreU16LE(tmb.data() + 6, 1);
    WriteWholeFile(CachePathFor(root, wide), tmb);
    struct stat status {};
    ASSERT_EQ(::stat(plain.c_str(), &status), 0);
    const utimbuf times{status.st_atime, status.st_mtime};
    ASSERT_EQ(::utime(wide.c_str(), &times), 0);

    const auto remade = Thumbnail(wide, root, &fromCache);
    EXPECT_EQ(fromCache, 0);
    EXPECT_EQ(testing_picture::GetPixel(*remade, 5, 5), after);
    EXPECT_EQ(LoadU16LE(ReadWholeFile(CachePathFor(root, wide))->data() + 6), kThumbnailCacheVersion);
    const auto served = Thumbnail(wide, root, &fromCache);
    EXPECT_EQ(fromCache, 1);
    EXPECT_EQ(testing_picture::GetPixel(*served, 5, 5), after);
}

} // namespace
