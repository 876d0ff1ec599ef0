// WebP files made by libwebp's own tools read with the pixels its decoder gives, and
// damaged and hostile files refused.
#include <gtest/gtest.h>

#include "codecs/webp_codec.h"
#include "platform/kernel/endian.h"
#include "tests/codecs/codec_test_support.h"

using namespace codec_test;

namespace {

// Blends each 0xRRGGBB channel with white by integer arithmetic; the added 127 rounds to the
// nearest level. A channel of 77 at alpha 11 gives (847 + 62220 + 127) / 255 = 247. Alpha 0 gives
// 255 whatever the colour, alpha 255 gives the colour back. Alpha must not exceed 255, or 255 - a
// wraps around.
std::uint32_t OverWhite(std::uint32_t rgb, unsigned a)
{
    auto channel = [a](unsigned c) { return (c * a + 255 * (255 - a) + 127) / 255; };
    return channel(rgb >> 16 & 255) << 16 | channel(rgb >> 8 & 255) << 8 | channel(rgb & 255);
}

// Taking each channel modulo 256 keeps it inside its own byte of the packed value. At shift 3,
// pixel (1, 1) is red 51, green 28, blue 6. The shift moves red and blue only.
Picture Ramp(int width, int height, int shift)
{
    Picture p;
    p.width = width;
    p.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.rgb.push_back(static_cast<std::uint32_t>(((x * 37 + y * 11 + shift) % 256) << 16 |
                                                       ((x * 5 + y * 23) % 256) << 8 | ((x * y * 3 + shift) % 256)));
    return p;
}

// A PAM with alpha: the picture and alpha(x) per column.
Bytes Pam(const Picture& p, const std::function<unsigned(int)>& alpha)
{
    // MAXVAL 255 makes each sample one byte and DEPTH 4 makes each pixel four; the samples start
    // directly behind the newline after ENDHDR.
    const std::string head = "P7\nWIDTH " + std::to_string(p.width) + "\nHEIGHT " + std::to_string(p.height) +
                             "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    Bytes out(head.begin(), head.end());
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const std::uint32_t c = p.at(x, y);
            out.insert(out.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                   static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(alpha(x))});
        }
    return out;
}

class WebpReader : public ::testing::Test {
protected:
    TempDir dir;

    std::string Encode(const std::string& input, const std::vector<std::string>& options, const std::string& name)
    {
        // The checks here are EXPECT because ASSERT cannot be used in a function that returns a
        // value. After a failed run the path still comes back, and the caller's own checks have to
        // stop the test.
        std::vector<std::string> args = options;
        args.insert(args.end(), {"-quiet", input, "-o", dir.Path(name)});
        const auto run = RunTool("cwebp", args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return dir.Path(name);
    }
    // dwebp's own decoding, opaque pictures only.
    Picture Dwebp(const std::string& path)
    {
        // PPM has no alpha channel, hence opaque pictures only. The output name "-" sends the
        // picture to standard output, where run.out picks it up.
        const auto run = RunTool("dwebp", {"-quiet", path, "-ppm", "-o", "-"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const auto p = ParsePnm(run.out);
        // Output that does not parse becomes an empty picture, so the caller's comparison fails
        // instead of dereferencing nothing.
        return p ? *p : Picture{};
    }
};

} // namespace

TEST_F(WebpReader, LosslessAndLossyFilesReadAsLibwebpDecodesThem)
{
    // Both sides are odd: a 24-bit row of 41 pixels is 123 bytes padded to 124, and the lossy
    // file's half-size chroma planes end in an incomplete pair.
    const Picture source = Ramp(41, 29, 3);
    const std::string ppm = dir.Write("in.ppm", MakePpm(source));
    const std::string lossless = Encode(ppm, {"-lossless"}, "lossless.webp");
    const std::string lossy = Encode(ppm, {"-q", "75"}, "lossy.webp");

    const GlobalBlock exact = ReadWebpFile(lossless);
    ASSERT_TRUE(exact);
    EXPECT_EQ(Inspect(exact).header.biBitCount, 24);
    EXPECT_EQ(DibPicture(exact).rgb, source.rgb);

    const GlobalBlock near = ReadWebpFile(lossy);
    ASSERT_TRUE(near);
    const Picture decoded = Dwebp(lossy);
    EXPECT_NE(decoded.rgb, source.rgb); // lossy indeed
    EXPECT_EQ(DibPicture(near).rgb, decoded.rgb);
}

TEST_F(WebpReader, AlphaIsComposedOverWhite)
{
    const Picture source = Ramp(23, 9, 40);
    // Columns run from alpha 0 to 22 × 11 = 242, which still fits the byte that Pam writes. Column
    // 0 must come out white.
    auto alpha = [](int x) { return static_cast<unsigned>(x * 11); };
    const std::string pam = dir.Write("in.pam", Pam(source, alpha));
    // With -lossless and -exact the colours survive unchanged, also under fully transparent
    // pixels, so the expected values follow from the source alone.
    const GlobalBlock dib = ReadWebpFile(Encode(pam, {"-lossless", "-exact"}, "alpha.webp"));
    ASSERT_TRUE(dib);
    EXPECT_EQ(Inspect(dib).header.biBitCount, 24);
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            ASSERT_EQ(PixelRgb(dib, x, y), OverWhite(source.at(x, y), alpha(x))) << x << "," << y;
}

TEST_F(WebpReader, AnimationsShowTheirFirstFrame)
{
    // The shifts 0 and 99 make red and blue differ in every pixel, so the second frame cannot pass
    // for the first.
    const Picture first = Ramp(17, 11, 0);
    const Picture second = Ramp(17, 11, 99);
    const std::string a = dir.Write("a.ppm", MakePpm(first));
    const std::string b = dir.Write("b.ppm", MakePpm(second));
    const auto run = RunTool("img2webp", {"-lossless", a, b, "-o", dir.Path("anim.webp")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const GlobalBlock dib = ReadWebpFile(dir.Path("anim.webp"));
    ASSERT_TRUE(dib);
    EXPECT_EQ(DibPicture(dib).rgb, first.rgb);
}

TEST_F(WebpReader, DamagedAndHostileFilesGiveNothing)
{
    const Bytes good = ReadBytes(Encode(dir.Write("in.ppm", MakePpm(Ramp(40, 30, 1))), {"-q", "80"}, "good.webp"));
    ASSERT_TRUE(ReadWebpFromBytes(good));
    auto cut = [&](std::size_t n) { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)); };
    // The VP8 start code (9D 01 2A) broken.
    ASSERT_EQ(good[23], 0x9D);
    // Offset 23 is 12 bytes of RIFF header, 8 of chunk header and 3 of frame tag.
    Bytes scrambled = good;
    scrambled[23] ^= 0xFF;
    // An extended header naming a canvas of 30000 × 30000 (2.7 GB as a DIB), with a tiny
    // lossless image behind it.
    Bytes huge = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X', 10, 0, 0, 0, 0, 0, 0, 0};
    // The canvas sides are stored less one, as 24-bit little-endian numbers: 29999 becomes 2F 75
    // 00.
    const std::uint32_t side = 30000 - 1;
    huge.insert(huge.end(), {static_cast<std::uint8_t>(side), static_cast<std::uint8_t>(side >> 8),
                             static_cast<std::uint8_t>(side >> 16), static_cast<std::uint8_t>(side),
                             static_cast<std::uint8_t>(side >> 8), static_cast<std::uint8_t>(side >> 16)});
    // Skips the RIFF header of the good file, so that its image chunk follows the extended header
    // directly.
    huge.insert(huge.end(), good.begin() + 12, good.end());
    // The RIFF size leaves out the first 8 bytes and can be set only after everything is appended.
    StoreU32LE(huge.data() + 4, static_cast<std::uint32_t>(huge.size() - 8));
    const std::pair<const char*, Bytes> kCases[] = {
        {"empty", {}},
        {"RIFF header only", cut(12)},
        {"cut in the image data", cut(good.size() / 2)},
        {"cut before the end", cut(good.size() - 5)},
        {"broken start code", scrambled},
        {"huge canvas", huge},
        {"not WebP", Bytes(100, 'x')},
    };
    for (const auto& [what, bytes] : kCases)
        EXPECT_FALSE(ReadWebpFromBytes(bytes)) << what;
    EXPECT_FALSE(ReadWebpFile(dir.Path("missing.webp")));
}
