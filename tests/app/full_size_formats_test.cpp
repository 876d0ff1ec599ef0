// The full-size view decodes the formats other than JPEG for the size it shows them: fitted
// or zoomed below 100 % averaged to the smallest whole fraction still that large (the same
// colours as the whole picture averaged block by block), at 100 % and more at full size.
#include <filesystem>
#include <gtest/gtest.h>
#include <webp/encode.h>
#include <webp/types.h>

#include "app/full_size_ahead.h"
#include "codecs/png_codec.h"
#include "codecs/tiff_writer.h"
#include "dib/bmp_file.h"
#include "dib/dib_header.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/kernel/dib_stride.h"
#include "platform/kernel/file_io.h"
#include "tests/picture/bmp_builder.h"
#include "tests/support/scratch_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

ViewRequest Fit(int cx, int cy) { return ViewRequest{cx, cy, true, 1.0}; }
ViewRequest Fixed(double scale) { return ViewRequest{630, 310, false, scale}; }

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// The colour of pixel (x, y), y from the top, of a loaded picture.
Rgb ColourAt(const ThumbnailPicture& picture, int x, int y)
{
    const std::size_t stride = DibStride(static_cast<std::uint64_t>(picture.width),
                                         static_cast<unsigned>(picture.bitCount));
    const std::uint8_t* row = picture.bits + static_cast<std::size_t>(picture.height - 1 - y) * stride;
    const std::uint32_t v = dib_pixels::ReadPixel(row, x, picture.bitCount);
    if (picture.bitCount == 24)
        return {static_cast<int>(v >> 16 & 0xFF), static_cast<int>(v >> 8 & 0xFF), static_cast<int>(v & 0xFF)};
    const RGBQUAD c = LoadDibColor({picture.info, picture.infoBytes}, v);
    return {c.rgbRed, c.rgbGreen, c.rgbBlue};
}

// The largest and mean difference of a reduced picture's samples from the whole picture
// averaged block by block as the reduced one's size says.
struct Difference {
    int most = 0;
    double mean = 0;
};
Difference DifferenceFromBlocks(const ThumbnailPicture& reduced, const ThumbnailPicture& whole)
{
    const int wholeCx = whole.width;
    const int wholeCy = whole.height;
    const int fx = (wholeCx + reduced.width - 1) / reduced.width;
    const int fy = (wholeCy + reduced.height - 1) / reduced.height;
    Difference d;
    long total = 0;
    for (int by = 0; by < reduced.height; ++by)
        for (int bx = 0; bx < reduced.width; ++bx) {
            long r = 0, g = 0, b = 0, n = 0;
            for (int y = by * fy; y < std::min(wholeCy, (by + 1) * fy); ++y)
                for (int x = bx * fx; x < std::min(wholeCx, (bx + 1) * fx); ++x, ++n) {
                    const Rgb c = ColourAt(whole, x, y);
                    r += c.r;
                    g += c.g;
                    b += c.b;
                }
            const Rgb got = ColourAt(reduced, bx, by);
            for (const auto& [sum, sample] : {std::pair{r, got.r}, {g, got.g}, {b, got.b}}) {
                const int step = std::abs(static_cast<int>((sum + n / 2) / n) - sample);
                d.most = std::max(d.most, step);
                total += step;
            }
        }
    d.mean = static_cast<double>(total) / (3.0 * reduced.width * reduced.height);
    return d;
}

// A picture with smooth ramps and one-pixel lines, the hardest for a reduction: a line
// dropped by picking pixels shows at once in the averages.
std::uint32_t Pattern(int x, int y)
{
    if (y % 5 == 0 || x % 7 == 0)
        return 0x000000;
    const auto r = static_cast<std::uint32_t>(x * 255 / (kWidth - 1));
    const auto g = static_cast<std::uint32_t>(y * 255 / (kHeight - 1));
    const auto b = static_cast<std::uint32_t>((x + 3 * y) % 256);
    return r << 16 | g << 8 | b;
}

Bytes Bmp(int bitCount)
{
    testing_bmp::BmpRecipe recipe;
    recipe.width = kWidth;
    recipe.height = kHeight;
    recipe.bitCount = bitCount;
    if (bitCount == 24) {
        recipe.pixel = Pattern;
    } else if (bitCount == 8) {
        for (std::uint32_t i = 0; i < 256; ++i)
            recipe.palette.push_back((i * 37 % 256) << 16 | (255 - i) << 8 | (i * 5 % 256));
        recipe.pixel = [](int x, int y) { return static_cast<std::uint32_t>((x / 3 + y / 2) % 256); };
    } else {
        recipe.palette = {0xFFFFFF, 0x000000}; // 1: black lines on white
        recipe.pixel = [](int x, int y) { return static_cast<std::uint32_t>(x % 3 == 0 || y % 4 == 0); };
    }
    return testing_bmp::MakeBmp(recipe);
}

// The same pixels in another format, through the program's own writer.
Bytes Converted(const Bytes& bmp, const std::string& path, bool tiff)
{
    const GlobalBlock dib = ReadBmpFromBytes(bmp);
    TiffExportSettings options;
    const int written = tiff ? WriteTiffFile(path, dib, options) : WritePngFile(path, dib);
    EXPECT_EQ(written, 1);
    return ReadWholeFile(path).value_or(Bytes{});
}

Bytes LosslessWebp()
{
    Bytes bgr(static_cast<std::size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t c = Pattern(x, y);
            std::uint8_t* p = &bgr[(static_cast<std::size_t>(y) * kWidth + x) * 3];
            p[0] = static_cast<std::uint8_t>(c);
            p[1] = static_cast<std::uint8_t>(c >> 8);
            p[2] = static_cast<std::uint8_t>(c >> 16);
        }
    std::uint8_t* out = nullptr;
    const std::size_t size = WebPEncodeLosslessBGR(bgr.data(), kWidth, kHeight, kWidth * 3, &out);
    Bytes file(out, out + size);
    WebPFree(out);
    return file;
}

struct FormatCase {
    std::string name; // with its extension
    Bytes file;
    // The averaged colours' bound against the whole picture's blocks: 0 where the reader
    // averages; libwebp's scaler rounds within a level.
    int most = 0;
    double mean = 0;
};

class FullSizeFormatsTest : public ::testing::Test {
protected:
    std::vector<FormatCase> Cases()
    {
        const Bytes rgb = Bmp(24);
        const Bytes lines = Bmp(1);
        return {
            {"rgb.bmp", rgb},
            {"palette.bmp", Bmp(8)},
            {"lines.bmp", lines},
            {"rgb.png", Converted(rgb, dir / "made.png", false)},
            {"palette.png", Converted(Bmp(8), dir / "made8.png", false)},
            {"lines.png", Converted(lines, dir / "made1.png", false)},
            {"rgb.tif", Converted(rgb, dir / "made.tif", true)},
            {"lines.tif", Converted(lines, dir / "made1.tif", true)},
            {"rgb.webp", LosslessWebp(), 1, 0.5},
        };
    }
    ScratchDir dir;
};

TEST_F(FullSizeFormatsTest, FittedOrZoomedOutTheViewHoldsTheAveragedPictureAtTheShownSize)
{
    struct Shown {
        const char* what;
        ViewRequest request;
        int cx, cy;
    } shown[] = {
        {"fit into 100 x 75 (an eighth)", Fit(100, 75), 100, 75},
        {"fit into 300 x 300 (300 x 225 shown: a half)", Fit(300, 300), 400, 300},
        {"fixed 20 % (160 x 120 shown: a fifth)", Fixed(0.2), 160, 120},
        {"fixed 60 % (480 x 360 shown: the whole)", Fixed(0.6), kWidth, kHeight},
    };
    for (const FormatCase& c : Cases()) {
        const std::string path = dir / c.name;
        ASSERT_TRUE(WriteWholeFile(path, c.file)) << c.name;
        const auto whole = DecodeForView(nullptr, path, Fixed(1.0));
        ASSERT_TRUE(whole && whole->valid) << c.name;
        ASSERT_EQ(whole->width, kWidth) << c.name;
        for (const Shown& s : shown) {
            SCOPED_TRACE(c.name + ": " + s.what);
            const auto picture = DecodeForView(nullptr, path, s.request);
            ASSERT_TRUE(picture && picture->valid);
            EXPECT_EQ(picture->width, s.cx);
            EXPECT_EQ(picture->height, s.cy);
            EXPECT_EQ(picture->FullWidth(), kWidth);
            EXPECT_EQ(picture->FullHeight(), kHeight);
            EXPECT_TRUE(HoldsEnoughFor(*picture, s.request));
            if (picture->width == kWidth)
                continue;
            const Difference d = DifferenceFromBlocks(*picture, *whole);
            EXPECT_LE(d.most, c.most);
            EXPECT_LE(d.mean, c.mean);
        }
        // What was decoded for a fit into 100 x 75 is too small for 50 %.
        const auto small = DecodeForView(nullptr, path, Fit(100, 75));
        EXPECT_FALSE(HoldsEnoughFor(*small, Fixed(0.5))) << c.name;
    }
}

TEST_F(FullSizeFormatsTest, FromOneHundredPercentTheViewHoldsThePixelsOfTheWholeDecode)
{
    for (const FormatCase& c : Cases()) {
        const std::string path = dir / c.name;
        ASSERT_TRUE(WriteWholeFile(path, c.file)) << c.name;
        // The picture as the clipboard takes it: the whole file, no view.
        const ThumbnailPicture reference(nullptr, path.c_str(), nullptr, -1, -1, -1, -1, SRCCOPY, 0, 0);
        ASSERT_TRUE(reference.valid) << c.name;
        for (const double scale : {1.0, 2.5}) {
            SCOPED_TRACE(c.name + " at " + std::to_string(scale));
            const auto picture = DecodeForView(nullptr, path, Fixed(scale));
            ASSERT_TRUE(picture && picture->valid);
            ASSERT_EQ(picture->width, kWidth);
            ASSERT_EQ(picture->height, kHeight);
            EXPECT_EQ(picture->bitCount, reference.bitCount);
            const std::size_t bytes = DibStride(kWidth, static_cast<unsigned>(picture->bitCount)) *
                                      static_cast<std::size_t>(kHeight);
            EXPECT_TRUE(std::equal(picture->bits, picture->bits + bytes, reference.bits));
        }
    }
}

} // namespace
