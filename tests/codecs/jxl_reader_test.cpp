// JPEG XL files written by cjxl read as djxl decodes them (tests/codecs/data/README.md says
// how each was made), and damaged and hostile files refused.
#include <gtest/gtest.h>

#include <algorithm>

#include "codecs/jxl_codec.h"
#include "tests/codecs/codec_test_support.h"
#include "tests/codecs/reference_picture.h"

using namespace codec_test;

namespace {

std::string Fixture(const std::string& name) { return std::string(VELLUMI_SOURCE_DIR) + "/tests/codecs/data/" + name; }

struct ReferenceCase {
    const char* file;
    int width;
    int height;
    int tolerance;
};

// The bits of a size header and of default image metadata, least significant bit first,
// after the codestream signature FF 0A: a picture of width × height that ends there.
Bytes CodestreamClaiming(std::uint32_t width, std::uint32_t height)
{
    Bytes out{0xFF, 0x0A};
    std::uint64_t bits = 0;
    unsigned count = 0;
    auto put = [&](std::uint64_t value, unsigned n) {
        for (unsigned i = 0; i < n; ++i, ++count) {
            bits |= ((value >> i) & 1) << (count % 64);
            if (count % 64 == 63) {
                for (int b = 0; b < 8; ++b)
                    out.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
                bits = 0;
            }
        }
    };
    put(0, 1); // not a multiple of 8
    put(3, 2); // height - 1 in 30 bits
    put(height - 1, 30);
    put(0, 3); // no fixed ratio: the width follows
    put(3, 2);
    put(width - 1, 30);
    put(1, 1); // default image metadata
    for (unsigned b = 0; b * 8 < count % 64; ++b)
        out.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
    out.resize(out.size() + 32, 0);
    return out;
}

} // namespace

class JxlReader : public ::testing::TestWithParam<ReferenceCase> {
protected:
    TempDir dir;
};

TEST_P(JxlReader, ReadsAsDjxlDecodes)
{
    const ReferenceCase& c = GetParam();
    const GlobalBlock dib = ReadJxlFile(Fixture(c.file));
    ASSERT_TRUE(dib);
    EXPECT_EQ(Inspect(dib).header.biBitCount, 24);
    const Picture ours = DibPicture(dib);
    EXPECT_EQ(ours.width, c.width);
    EXPECT_EQ(ours.height, c.height);
    const std::string png = dir.Path("reference.png");
    const auto run = RunTool("djxl", {Fixture(c.file), png});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto reference = PngOverWhite(png);
    ASSERT_TRUE(reference);
    const int difference = LargestDifference(ours, *reference);
    EXPECT_GE(difference, 0);
    EXPECT_LE(difference, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Files, JxlReader,
                         ::testing::Values(
                             // Lossless and lossy (distance 2) 8-bit RGB.
                             ReferenceCase{"lossless.jxl", 40, 24, 0}, ReferenceCase{"lossy.jxl", 40, 24, 1},
                             // Alpha from 0 at the left to 255 at the right, composed over white.
                             ReferenceCase{"alpha.jxl", 32, 20, 0},
                             // 16-bit samples, rounded to 8 bits by libjxl and by the reference.
                             ReferenceCase{"deep.jxl", 30, 18, 1},
                             // A 36 x 20 JPEG recompressed with its EXIF orientation 6 (a quarter
                             // turn clockwise) and 5 (transposed).
                             ReferenceCase{"oriented6.jxl", 20, 36, 1}, ReferenceCase{"oriented5.jxl", 20, 36, 1},
                             // An animation: its first frame.
                             ReferenceCase{"anim.jxl", 36, 20, 0}),
                         [](const auto& param) {
                             std::string name = param.param.file;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST(JxlReaderDetails, OrientationTurnsThePicture)
{
    // The source's left third is red-ish (230) and its top half green-ish (200): a quarter turn
    // clockwise puts the left third at the top and the top half at the right.
    const GlobalBlock turned = ReadJxlFile(Fixture("oriented6.jxl"));
    ASSERT_TRUE(turned);
    EXPECT_GT(PixelRgb(turned, 19, 0) >> 16 & 255, 200u); // top right: was top left
    EXPECT_GT(PixelRgb(turned, 19, 0) >> 8 & 255, 170u);
    EXPECT_LT(PixelRgb(turned, 0, 35) >> 16 & 255, 60u); // bottom left: was bottom right
    // Transposed: the top half of the source becomes the left half.
    const GlobalBlock transposed = ReadJxlFile(Fixture("oriented5.jxl"));
    ASSERT_TRUE(transposed);
    EXPECT_GT(PixelRgb(transposed, 0, 0) >> 8 & 255, 170u);
    EXPECT_LT(PixelRgb(transposed, 19, 0) >> 8 & 255, 70u);
}

TEST(JxlReaderDetails, DamagedAndHostileFilesGiveNothing)
{
    const Bytes good = ReadBytes(Fixture("lossy.jxl"));
    ASSERT_TRUE(ReadJxlFromBytes(good));
    for (std::size_t n : {std::size_t{0}, std::size_t{2}, std::size_t{12}, good.size() / 2, good.size() - 1})
        EXPECT_FALSE(ReadJxlFromBytes(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)))) << n;
    Bytes damaged = good;
    std::fill(damaged.begin() + static_cast<std::ptrdiff_t>(good.size() / 3), damaged.end(), std::uint8_t{0xFF});
    EXPECT_FALSE(ReadJxlFromBytes(damaged));

    // A bomb: a few dozen bytes claiming 2^30 x 2^30 pixels; and a claim libjxl allows but
    // that would need more than 1 GiB.
    EXPECT_FALSE(ReadJxlFromBytes(CodestreamClaiming(1u << 30, 1u << 30)));
    EXPECT_FALSE(ReadJxlFromBytes(CodestreamClaiming(1u << 16, 1u << 15)));
    // The bytes built here are a codestream the decoder reads: at a small size the same
    // header gets as far as the frame, which is missing.
    EXPECT_FALSE(ReadJxlFromBytes(CodestreamClaiming(16, 16)));

    EXPECT_FALSE(ReadJxlFromBytes(NoiseBytes(4000, 11, 8)));
    EXPECT_FALSE(ReadJxlFile(Fixture("missing.jxl")));
}
