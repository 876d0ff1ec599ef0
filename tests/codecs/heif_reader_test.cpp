// HEIC and AVIF files written by heif-enc (and one by libheif's encoder with a crop, a
// rotation and a mirror; see tests/codecs/data/README.md) read as heif-convert decodes them,
// and damaged and hostile files refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "codecs/heif_codec.h"
#include "platform/kernel/endian.h"
#include "tests/codecs/codec_test_support.h"
#include "tests/codecs/reference_picture.h"

using namespace codec_test;

namespace {

std::string Fixture(const std::string& name) { return std::string(VELLUMI_SOURCE_DIR) + "/tests/codecs/data/" + name; }

// heif-convert's decoding of the file, over white; it writes samples of `bits` bits above 8
// shifted to the top of 16.
Picture HeifConvert(const TempDir& dir, const std::string& path, int bits)
{
    const std::string png = dir.Path("reference.png");
    const auto run = RunTool("heif-convert", {path, png});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // A file of several images gives one PNG each, numbered from 1.
    const auto p = PngOverWhite(std::filesystem::exists(png) ? png : dir.Path("reference-1.png"), bits);
    EXPECT_TRUE(p);
    return p ? *p : Picture{};
}

// The offset of the first box of this type at or after `from`, by its four letters.
std::size_t FindType(const Bytes& bytes, const char* type, std::size_t from = 0)
{
    for (std::size_t i = from; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, type, 4) == 0)
            return i;
    return bytes.size();
}

struct ReferenceCase {
    const char* file;
    int width;
    int height;
    int tolerance;
    int bits = 8;
};

} // namespace

class HeifReader : public ::testing::TestWithParam<ReferenceCase> {
protected:
    TempDir dir;
};

TEST_P(HeifReader, ReadsAsHeifConvertDecodes)
{
    const ReferenceCase& c = GetParam();
    const GlobalBlock dib = ReadHeifFile(Fixture(c.file));
    ASSERT_TRUE(dib);
    EXPECT_EQ(Inspect(dib).header.biBitCount, 24);
    const Picture ours = DibPicture(dib);
    EXPECT_EQ(ours.width, c.width);
    EXPECT_EQ(ours.height, c.height);
    const Picture reference = HeifConvert(dir, Fixture(c.file), c.bits);
    EXPECT_LE(LargestDifference(ours, reference), c.tolerance);
    EXPECT_GE(LargestDifference(ours, reference), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, HeifReader,
                         ::testing::Values(
                             // 8-bit HEVC, 4:2:0.
                             ReferenceCase{"ramp.heic", 40, 24, 0},
                             // An odd size, which heif-enc stores as a grid of one tile and a crop.
                             ReferenceCase{"odd.heic", 37, 23, 0},
                             // AV1 with an alpha plane, composed over white.
                             ReferenceCase{"alpha.avif", 32, 20, 0},
                             // 10-bit HEVC and 12-bit AV1 samples rounded to 8 bits.
                             ReferenceCase{"deep10.heic", 30, 18, 0, 10}, ReferenceCase{"deep12.avif", 30, 18, 0, 12},
                             // A clean-aperture crop of 45 x 27, then a quarter turn and a mirror.
                             ReferenceCase{"transformed.heic", 27, 45, 0},
                             // Two images: the primary, the first, is read.
                             ReferenceCase{"two.heic", 40, 24, 0}),
                         [](const auto& param) {
                             std::string name = param.param.file;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST(HeifReaderDetails, AlphaShowsWhiteWhereTransparent)
{
    // The fixture's alpha runs from 0 at the left edge to 255 at the right.
    const GlobalBlock dib = ReadHeifFile(Fixture("alpha.avif"));
    ASSERT_TRUE(dib);
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(PixelRgb(dib, 0, y), 0xFFFFFFu) << y;
    EXPECT_NE(PixelRgb(dib, 31, 10), 0xFFFFFFu);
}

TEST(HeifReaderDetails, AThumbnailBoxTakesTheStoredThumbnailWhenItCoversTheBox)
{
    // thumb.heic: 64 x 48 with a 32 x 24 thumbnail image.
    const GlobalBlock full = ReadHeifFile(Fixture("thumb.heic"));
    ASSERT_TRUE(full);
    EXPECT_EQ(Inspect(full).header.biWidth, 64);
    const GlobalBlock small = ReadHeifFile(Fixture("thumb.heic"), {20, 15});
    ASSERT_TRUE(small);
    EXPECT_EQ(Inspect(small).header.biWidth, 32);
    EXPECT_EQ(Inspect(small).header.biHeight, 24);
    // The same picture: the thumbnail's pixel matches the full picture's at the same place.
    const std::uint32_t a = PixelRgb(full, 40, 30);
    const std::uint32_t b = PixelRgb(small, 20, 15);
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(static_cast<int>(a >> shift & 255), static_cast<int>(b >> shift & 255), 12) << shift;
    // A box the thumbnail does not cover reads the picture itself.
    EXPECT_EQ(Inspect(ReadHeifFile(Fixture("thumb.heic"), {40, 30})).header.biWidth, 64);
}

TEST(HeifReaderDetails, DamagedAndHostileFilesGiveNothing)
{
    const Bytes good = ReadBytes(Fixture("ramp.heic"));
    ASSERT_TRUE(ReadHeifFromBytes(good));
    // Cut anywhere: in the boxes, in the coded image.
    for (std::size_t n : {std::size_t{0}, std::size_t{11}, std::size_t{40}, good.size() / 2, good.size() - 30})
        EXPECT_FALSE(ReadHeifFromBytes(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)))) << n;

    // An AV1 stream overwritten: the decoder's failure is the reader's.
    Bytes avif = ReadBytes(Fixture("alpha.avif"));
    const std::size_t mdat = FindType(avif, "mdat");
    ASSERT_LT(mdat + 12, avif.size());
    std::fill(avif.begin() + static_cast<std::ptrdiff_t>(mdat + 4), avif.end(), std::uint8_t{0xFF});
    EXPECT_FALSE(ReadHeifFromBytes(avif));

    // An image claiming 2^30 x 2^30 pixels is refused before anything of that size is made.
    Bytes huge = good;
    for (std::size_t at = FindType(huge, "ispe"); at < huge.size(); at = FindType(huge, "ispe", at + 4)) {
        ASSERT_LE(at + 16, huge.size());
        StoreU32BE(huge.data() + at + 8, 1u << 30);
        StoreU32BE(huge.data() + at + 12, 1u << 30);
    }
    EXPECT_FALSE(ReadHeifFromBytes(huge));

    // Not a HEIF file at all.
    EXPECT_FALSE(ReadHeifFromBytes(NoiseBytes(4000, 7, 8)));
    EXPECT_FALSE(ReadHeifFile(Fixture("missing.heic")));
}
