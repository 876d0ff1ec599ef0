// The full-size view holds BMP, PNG, TIFF, PCX, WebP and GIF pictures at the size it shows
// them (GIF decoded whole, then averaged): fitted or zoomed out averaged to a whole fraction
// that is exactly the shown size or else still twice it (the same colours as the whole
// picture averaged block by block), at 100 % and more at full size.
#include <filesystem>
#include <gtest/gtest.h>
#include <webp/encode.h>
#include <webp/types.h>

#include "app/full_size_ahead.h"
#include "codecs/gif_codec.h"
#include "codecs/pcx_codec.h"
#include "codecs/png_codec.h"
#include "codecs/tiff_writer.h"
#include "dib/bmp_file.h"
#include "dib/dib_header.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/kernel/dib_stride.h"
#include "platform/kernel/file_io.h"
#include "app/app_state.h"
#include "app/full_size_zoom.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/user/input.h"
#include "platform/user/window_paint.h"
#include "tests/app/main_window_support.h"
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

// The 24-bit picture as a 32-bit BMP file (blue, green, red and an unused byte per pixel),
// which the reader takes through its bit fields.
Bytes Bmp32()
{
    const Bytes rgb = Bmp(24);
    const std::size_t stride24 = DibStride(kWidth, 24);
    Bytes out(rgb.begin(), rgb.begin() + 54);
    StoreU16LE(&out[28], 32);
    StoreU32LE(&out[2], static_cast<std::uint32_t>(54 + std::size_t{4} * kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = &rgb[54 + static_cast<std::size_t>(y) * stride24 + 3 * static_cast<std::size_t>(x)];
            out.insert(out.end(), {p[0], p[1], p[2], 0});
        }
    return out;
}

// The same pixels in another format (by the path's extension), through the program's own
// writer.
Bytes Converted(const Bytes& bmp, const std::string& path)
{
    const GlobalBlock dib = ReadBmpFromBytes(bmp);
    TiffExportSettings tiff;
    PcxExportSettings pcx;
    const GifExportSettings gif;
    const int written = path.ends_with(".tif")   ? WriteTiffFile(path, dib, tiff)
                        : path.ends_with(".pcx") ? WritePcxFile(path, dib, pcx)
                        : path.ends_with(".gif") ? WriteGifFile(path, dib, gif)
                                                 : WritePngFile(path, dib);
    EXPECT_EQ(written, 1) << path;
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
    // averages. libwebp's scaler rounds within a level, and spreads a side that the factor
    // does not divide over the held size (800 onto 267, not in blocks of 3): its colours are
    // compared only where the factor divides both sides.
    int most = 0;
    double mean = 0;
    bool onlyWholeBlocks = false;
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
            {"rgb32.bmp", Bmp32()},
            {"lines.bmp", lines},
            {"rgb.png", Converted(rgb, dir / "made.png")},
            {"palette.png", Converted(Bmp(8), dir / "made8.png")},
            {"lines.png", Converted(lines, dir / "made1.png")},
            {"rgb.tif", Converted(rgb, dir / "made.tif")},
            {"lines.tif", Converted(lines, dir / "made1.tif")},
            {"rgb.pcx", Converted(rgb, dir / "made.pcx")},
            {"palette.pcx", Converted(Bmp(8), dir / "made8.pcx")},
            {"lines.pcx", Converted(lines, dir / "made1.pcx")},
            // Decoded whole by their readers, then averaged.
            {"palette.gif", Converted(Bmp(8), dir / "made8.gif")},
            {"lines.gif", Converted(lines, dir / "made1.gif")},
            {"rgb.webp", LosslessWebp(), 1, 0.5, true},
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
        {"fit into 100 x 75 (an eighth, exactly)", Fit(100, 75), 100, 75},
        {"fit into 200 x 200 (200 x 150 shown: a quarter, exactly)", Fit(200, 200), 200, 150},
        {"fixed 15 % (120 x 90 shown: a third held, twice that)", Fixed(0.15), 267, 200},
        {"fit into 150 x 150 (150 x 113 shown: a half held)", Fit(150, 150), 400, 300},
        {"fit into 300 x 300 (300 x 225 shown: the whole held)", Fit(300, 300), kWidth, kHeight},
        {"fixed 60 % (480 x 360 shown: the whole held)", Fixed(0.6), kWidth, kHeight},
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
            if (picture->width == kWidth ||
                (c.onlyWholeBlocks && (kWidth % picture->width != 0 || kHeight % picture->height != 0)))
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

// The view as the user drives it: a large PNG of one-pixel lines shown fitted holds fewer
// pixels than the file; 100 % (the key 1) decodes it at full size, whose lines the screen
// then shows pixel for pixel.
class FullSizeFormatsWindowTest : public MainWindowTest {};

TEST_F(FullSizeFormatsWindowTest, FittedThePictureIsHeldReducedAndOneHundredPercentShowsItsOwnPixels)
{
    constexpr int kCx = 2400;
    constexpr int kCy = 1800;
    testing_bmp::BmpRecipe recipe;
    recipe.width = kCx;
    recipe.height = kCy;
    recipe.pixel = [](int x, int y) { return x % 4 == 0 || y % 3 == 0 ? 0x000000u : 0xFFFFFFu; };
    const std::string path = pics + "/lines.png";
    ASSERT_FALSE(Converted(testing_bmp::MakeBmp(recipe), path).empty());
    WriteIni("SortMode=0\nShowStreched=1\n");
    ASSERT_NE(Start(pics), nullptr);
    ASSERT_GT(Mosaic().GetCount(), 0);
    SendMessage(main, WM_KEYDOWN, VK_RETURN, 0);
    PumpMessages();
    ASSERT_TRUE(App().fullSizePicture);
    const ThumbnailPicture& fitted = *App().fullSizePicture;
    EXPECT_LT(fitted.width, kCx);
    EXPECT_EQ(fitted.FullWidth(), kCx);
    EXPECT_EQ(fitted.FullHeight(), kCy);

    SendMessage(main, WM_KEYDOWN, '1', 0);
    PumpMessages();
    ASSERT_TRUE(App().fullSizePicture);
    EXPECT_EQ(App().fullSizePicture->width, kCx);
    EXPECT_EQ(App().fullSizePicture->height, kCy);
    // Centred or not, the top-left part shown repeats the file's pixels: a line every fourth
    // column and every third row.
    const ZoomPlacement placed = App().zoom.Place(FullSizeZoomSizes(main));
    EXPECT_DOUBLE_EQ(placed.scale, 1.0);
    WindowDc dc(main);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const int px = std::max(0, placed.x) + x;
            const int py = std::max(0, placed.y) + y;
            const int fx = px - placed.x;
            const int fy = py - placed.y;
            const COLORREF expected = fx % 4 == 0 || fy % 3 == 0 ? RGB(0, 0, 0) : RGB(255, 255, 255);
            EXPECT_EQ(GetPixel(dc, px, py), expected) << px << ", " << py;
        }
}

} // namespace
