// Thumbnails reduced while their pictures are decoded are the same files as thumbnails shrunk
// from the whole decoded picture: pictures of every reducing format built here (sizes, depths,
// palettes, transparency, interlacing, orientations) and every picture of the test data and
// the samples, at several stored sizes.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <png.h>
#include <webp/encode.h>
#include <string>
#include <utility>
#include <vector>
#include <zlib.h>

#include "codecs/colour_profile.h"
#include "codecs/tiff_writer.h"
#include "mosaic/shared_thumbnails.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/decode_budget.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"
#include "tests/picture/bmp_builder.h"
#include "tests/picture/gif_builder.h"
#include "tests/picture/qlb_builder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Box {
    int cx;
    int cy;
};
constexpr Box kBoxes[] = {{80, 60}, {256, 192}, {31, 17}};

// The .TMB of the picture for the box, made the given way into its own cache root, and the
// desktop's shared thumbnail written beside it when a shared root is given.
struct Made {
    Bytes tmb;
    Bytes shared;
    bool rowsReduced = false;
    bool decodedScaled = false;
    bool valid = false;
    bool webp = false; // decoded scaled by libwebp: not the same pixels
    // A JPEG decoded at a DCT scale: with the shared thumbnail written the scale serves it
    // too, so the .TMB is that of another scale.
    bool dctScaled = false;
};
Made MakeThumbnail(const std::string& picture, const std::string& cacheRoot, Box box, ThumbnailDecode way,
                   const std::string& sharedRoot = {})
{
    std::int16_t fromCache = 0;
    const auto thumbnail = ThumbnailPicture::MakeDetached(
        picture.c_str(), cacheRoot.c_str(), static_cast<std::int16_t>(box.cx), static_cast<std::int16_t>(box.cy), 0,
        &fromCache, sharedRoot.empty() ? nullptr : sharedRoot.c_str(), 1.0, way);
    Made made;
    if (!thumbnail)
        return made;
    made.valid = thumbnail->valid != 0;
    made.rowsReduced = thumbnail->rowsReduced;
    made.decodedScaled = thumbnail->decodedScaled;
    made.webp = thumbnail->readFormat && thumbnail->readFormat->name == "WebP";
    const PictureFormat* format = FormatToRead(picture);
    made.dctScaled = format && format->type == PictureType::kJpeg;
    if (const auto bytes = ReadWholeFile(CachePathFor(cacheRoot, picture)))
        made.tmb = *bytes;
    if (!sharedRoot.empty()) {
        const char* directory = SharedThumbnailSizeFor(box.cx, box.cy) > 128 ? "large" : "normal";
        if (const auto bytes = ReadWholeFile(SharedThumbnailPath(sharedRoot, directory, picture)))
            made.shared = *bytes;
    }
    return made;
}

// The width and height of a PNG file (from its header); 0 × 0 when it has none.
std::pair<std::uint32_t, std::uint32_t> PngSize(const Bytes& png)
{
    if (png.size() < 24)
        return {0, 0};
    return {LoadU32BE(png.data() + 16), LoadU32BE(png.data() + 20)};
}

constexpr std::size_t kTmbHeaders = 54; // file and info header; 24-bit pixels follow

// The largest and the mean difference of the samples of two .TMB files of the same size.
struct Difference {
    int most = 0;
    double mean = 0;
};
Difference DifferenceOf(const Bytes& a, const Bytes& b)
{
    Difference d;
    if (a.size() != b.size() || a.size() <= kTmbHeaders)
        return {256, 256};
    long total = 0;
    for (std::size_t i = kTmbHeaders; i < a.size(); ++i) {
        const int step = std::abs(int{a[i]} - int{b[i]});
        d.most = std::max(d.most, step);
        total += step;
    }
    d.mean = static_cast<double>(total) / static_cast<double>(a.size() - kTmbHeaders);
    return d;
}

// A WebP thumbnail from libwebp's scaled decode: the same file as the whole decode's up to
// its pixels, which differ by at most `most` and `mean` levels. Returns how many of the
// thumbnails made with the shared thumbnail were decoded scaled.
int ExpectCloseWebpThumbnails(const ScratchDir& dir, const std::string& picture, const std::string& what, int most,
                              double mean)
{
    int scaledWithShared = 0;
    int n = 0;
    for (const Box box : kBoxes) {
        const std::string tag = std::to_string(n++);
        const Made whole = MakeThumbnail(picture, dir / ("whole" + tag), box, ThumbnailDecode::kWhole,
                                         dir / ("whole shared" + tag));
        // Without and with the shared thumbnail written, which the scaled decode serves too.
        for (const bool sharing : {false, true}) {
            const std::string sharedRoot = sharing ? dir / ("rows shared" + tag) : std::string();
            const Made scaled = MakeThumbnail(picture, dir / ("rows" + tag + (sharing ? "s" : "")), box,
                                              ThumbnailDecode::kReduced, sharedRoot);
            const std::string at = what + " at " + std::to_string(box.cx) + " x " + std::to_string(box.cy) +
                                   (sharing ? " with the shared thumbnail" : "");
            EXPECT_TRUE(whole.valid && scaled.valid) << at;
            EXPECT_EQ(whole.tmb.size(), scaled.tmb.size()) << at;
            // A picture not larger than the box is shown as it is, without a .TMB.
            if (whole.tmb.empty() || whole.tmb.size() != scaled.tmb.size())
                continue;
            EXPECT_TRUE(std::equal(whole.tmb.begin(), whole.tmb.begin() + kTmbHeaders, scaled.tmb.begin())) << at;
            const Difference d = DifferenceOf(whole.tmb, scaled.tmb);
            EXPECT_LE(d.most, most) << at;
            EXPECT_LE(d.mean, mean) << at;
            if (sharing) {
                EXPECT_EQ(PngSize(scaled.shared), PngSize(whole.shared)) << at;
                scaledWithShared += scaled.decodedScaled ? 1 : 0;
            }
        }
    }
    return scaledWithShared;
}

void ExpectSameBytes(const Bytes& a, const Bytes& b, const std::string& what)
{
    const auto differ = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    EXPECT_TRUE(a == b) << what << ": " << a.size() << " and " << b.size() << " bytes, first difference at "
                        << (differ.first - a.begin());
}

// Compares both ways for every box, each without and with the shared thumbnail written (which
// a reduced decode serves too); returns how many of the boxes were reduced while decoding.
int ExpectSameThumbnails(const ScratchDir& dir, const std::string& picture, const std::string& what)
{
    int reduced = 0;
    int n = 0;
    for (const Box box : kBoxes) {
        const std::string tag = std::to_string(n++);
        const std::string at = what + " at " + std::to_string(box.cx) + " x " + std::to_string(box.cy);
        const Made whole = MakeThumbnail(picture, dir / ("whole" + tag), box, ThumbnailDecode::kWhole);
        const Made rows = MakeThumbnail(picture, dir / ("rows" + tag), box, ThumbnailDecode::kReduced);
        const Made wholeShared = MakeThumbnail(picture, dir / ("whole shared" + tag), box, ThumbnailDecode::kWhole,
                                               dir / ("whole thumbnails" + tag));
        const Made rowsShared = MakeThumbnail(picture, dir / ("rows shared" + tag), box, ThumbnailDecode::kReduced,
                                              dir / ("rows thumbnails" + tag));
        EXPECT_EQ(whole.valid, rows.valid) << at;
        EXPECT_EQ(whole.valid, rowsShared.valid) << at;
        EXPECT_FALSE(whole.rowsReduced || wholeShared.rowsReduced) << at;
        EXPECT_EQ(rows.rowsReduced, rowsShared.rowsReduced) << at << ": reduced with the shared thumbnail too";
        ExpectSameBytes(whole.tmb, rows.tmb, at);
        ExpectSameBytes(wholeShared.tmb, rowsShared.tmb, at + " with the shared thumbnail");
        if (!whole.dctScaled)
            ExpectSameBytes(whole.tmb, rowsShared.tmb, at + " with and without the shared thumbnail");
        // The shared thumbnail, written for each picture that is shrunk, is the same from the
        // reduced decode as from the whole one.
        EXPECT_EQ(rowsShared.shared.empty(), rowsShared.tmb.empty()) << at;
        ExpectSameBytes(wholeShared.shared, rowsShared.shared, at + ": the shared thumbnail");
        reduced += rows.rowsReduced ? 1 : 0;
    }
    return reduced;
}

// A file of the table, named by what it shows.
struct FileCase {
    std::string what;
    Bytes file;
};

// Writes each file with the extension and compares both ways; returns how many were reduced.
int ExpectSameThumbnailsOfAll(const ScratchDir& dir, std::span<const FileCase> cases, const std::string& extension)
{
    int reduced = 0;
    for (const FileCase& c : cases) {
        const std::string path = dir / (c.what + extension);
        EXPECT_TRUE(WriteWholeFile(path, c.file)) << c.what;
        reduced += ExpectSameThumbnails(dir, path, c.what);
    }
    return reduced;
}

void AppendChunk(Bytes& out, const char* type, const Bytes& data)
{
    Bytes chunk(type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    std::uint8_t word[4];
    StoreU32BE(word, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), word, word + 4);
    out.insert(out.end(), chunk.begin(), chunk.end());
    StoreU32BE(word, static_cast<std::uint32_t>(::crc32(0, chunk.data(), static_cast<uInt>(chunk.size()))));
    out.insert(out.end(), word, word + 4);
}

// An EXIF block (big-endian TIFF structure) holding only the orientation.
Bytes ExifOrientation(int orientation)
{
    Bytes exif = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    exif[19] = static_cast<std::uint8_t>(orientation);
    return exif;
}

struct PngRecipe {
    int width = 0;
    int height = 0;
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    int paletteSize = 0;               // palette pictures: entries; indices run beyond a short palette
    int transparent = 0;               // palette entries with alpha (tRNS)
    int orientation = 1;               // 1: no eXIf chunk
    std::vector<std::uint8_t> profile; // an iCCP chunk when not empty
};

// The samples of row y: varying with position and channel.
Bytes PngRow(const PngRecipe& recipe, int channels, std::size_t rowBytes, int y)
{
    Bytes row(rowBytes);
    const int levels = recipe.colourType == PNG_COLOR_TYPE_PALETTE ? 256 : 1 << recipe.bitDepth;
    for (int x = 0; x < recipe.width; ++x)
        for (int c = 0; c < channels; ++c) {
            const int v = (x * (3 + 2 * c) + y * (7 - c) + x * y * c) % std::min(levels, 1 << recipe.bitDepth);
            const std::size_t sample = static_cast<std::size_t>(x) * static_cast<std::size_t>(channels) + c;
            if (recipe.bitDepth == 16) {
                row[2 * sample] = static_cast<std::uint8_t>(v >> 8);
                row[2 * sample + 1] = static_cast<std::uint8_t>(v);
            } else if (recipe.bitDepth == 8) {
                row[sample] = static_cast<std::uint8_t>(v);
            } else {
                const std::size_t bit = sample * static_cast<std::size_t>(recipe.bitDepth);
                row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | v << (8 - recipe.bitDepth - bit % 8));
            }
        }
    return row;
}

void ReportPngError(png_structp png, png_const_charp message)
{
    ADD_FAILURE() << "libpng: " << message;
    png_longjmp(png, 1);
}

// A PNG file of the recipe made through libpng. Everything is made before libpng runs: an error
// leaves through longjmp, past any destructor.
Bytes MakePng(const PngRecipe& recipe)
{
    const bool palette = recipe.colourType == PNG_COLOR_TYPE_PALETTE;
    const int channels = palette || recipe.colourType == PNG_COLOR_TYPE_GRAY ? 1
                         : recipe.colourType == PNG_COLOR_TYPE_GRAY_ALPHA    ? 2
                         : recipe.colourType == PNG_COLOR_TYPE_RGB           ? 3
                                                                             : 4;
    const std::size_t rowBytes =
        (static_cast<std::size_t>(recipe.width) * static_cast<std::size_t>(channels * recipe.bitDepth) + 7) / 8;
    std::vector<Bytes> storage;
    std::vector<png_bytep> rows;
    for (int y = 0; y < recipe.height; ++y)
        storage.push_back(PngRow(recipe, channels, rowBytes, y));
    for (Bytes& row : storage)
        rows.push_back(row.data());
    std::vector<png_color> colours;
    for (int i = 0; i < recipe.paletteSize; ++i)
        colours.push_back(
            {static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i * 11), static_cast<png_byte>(i * 5)});
    std::vector<png_byte> alpha;
    for (int i = 0; i < recipe.transparent; ++i)
        alpha.push_back(static_cast<png_byte>(i * 60));
    Bytes out;
    out.reserve(rowBytes * rows.size() + 4096);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ReportPngError,
                                              [](png_structp, png_const_charp) {});
    png_infop info = png_create_info_struct(png);
    // Indices beyond a short palette are written on purpose.
    png_set_benign_errors(png, 1);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(recipe.width), static_cast<png_uint_32>(recipe.height),
                 recipe.bitDepth, recipe.colourType, recipe.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette)
        png_set_PLTE(png, info, colours.data(), recipe.paletteSize);
    if (!alpha.empty())
        png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
    if (!recipe.profile.empty())
        png_set_iCCP(png, info, "profile", PNG_COMPRESSION_TYPE_BASE, recipe.profile.data(),
                     static_cast<png_uint_32>(recipe.profile.size()));
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (recipe.orientation != 1 && out.size() > 12) {
        // eXIf before IEND: the last 12 bytes.
        Bytes tail(out.end() - 12, out.end());
        out.erase(out.end() - 12, out.end());
        AppendChunk(out, "eXIf", ExifOrientation(recipe.orientation));
        out.insert(out.end(), tail.begin(), tail.end());
    }
    return out;
}

constexpr const char* kMeasuredRun = "VELLUMI_REDUCED_PEAK_PICTURE";
constexpr int kSmallPeak = 10;

// The measured run: kSmallPeak, or the step that failed. The reduced thumbnail first, with
// its budget peak and the process's resident peak, then the same with the shared thumbnail
// written (128 x 128 from the same reduced decode); then the whole decode, whose budget peak
// shows that the measurement sees a picture of full size.
int MeasureLargePng(const std::string& picture)
{
    DecodeBudget& budget = DecodeBudget::Process();
    const std::string sharedRoot = std::filesystem::path(picture).parent_path() / "thumbnails";
    const char* roots[] = {nullptr, sharedRoot.c_str()};
    for (int run = 0; run < 2; ++run) {
        budget.ResetPeak();
        if (!child_process::ResetPeakResident())
            return 99;
        const std::uint64_t before = child_process::ResidentBytes();
        std::int16_t fromCache = 0;
        const auto reduced = ThumbnailPicture::MakeDetached(picture.c_str(), nullptr, 80, 60, 0, &fromCache,
                                                            roots[run]);
        if (!reduced || !reduced->valid || !reduced->rowsReduced || reduced->height != 60 ||
            reduced->width != ReducedSizeFor(16383, 16383, 80, 60).width)
            return 20 + 10 * run;
        const std::uint64_t resident = child_process::PeakResidentBytes() - before;
        if (budget.Peak() > (std::uint64_t{4} << 20))
            return 21 + 10 * run;
        if (resident > (std::uint64_t{48} << 20))
            return 22 + 10 * run;
        if (run == 1) {
            const auto shared = ReadWholeFile(SharedThumbnailPath(sharedRoot, "normal", picture));
            if (!reduced->sharedWritten || !shared || PngSize(*shared) != std::pair{128u, 128u})
                return 33;
        }
    }
    budget.ResetPeak();
    std::int16_t fromCache = 0;
    const auto whole = ThumbnailPicture::MakeDetached(picture.c_str(), nullptr, 80, 60, 0, &fromCache, nullptr, 1.0,
                                                      ThumbnailDecode::kWhole);
    if (!whole || !whole->valid || budget.Peak() < (std::uint64_t{256} << 20))
        return 23;
    return kSmallPeak;
}

struct PngCase {
    const char* what;
    PngRecipe recipe;
};

} // namespace

TEST(ReducedThumbnail, PngThumbnailsAreTheFilesOfTheWholeDecode)
{
    ScratchDir dir;
    const PngCase kCases[] = {
        {"RGB 640 x 480", {640, 480}},
        {"RGB 333 x 211 interlaced", {333, 211, PNG_COLOR_TYPE_RGB, 8, true}},
        {"RGB 16 bits 301 x 99", {301, 99, PNG_COLOR_TYPE_RGB, 16}},
        {"RGBA 257 x 193", {257, 193, PNG_COLOR_TYPE_RGBA}},
        {"RGBA interlaced 199 x 411", {199, 411, PNG_COLOR_TYPE_RGBA, 8, true}},
        {"grey 2 bits 123 x 77", {123, 77, PNG_COLOR_TYPE_GRAY, 2}},
        {"grey interlaced 1 bit 97 x 65", {97, 65, PNG_COLOR_TYPE_GRAY, 1, true}},
        {"grey alpha 16 bits 150 x 100", {150, 100, PNG_COLOR_TYPE_GRAY_ALPHA, 16}},
        {"short palette 4 bits 91 x 300", {91, 300, PNG_COLOR_TYPE_PALETTE, 4, false, 5, 3}},
        {"palette interlaced 8 bits 401 x 203", {401, 203, PNG_COLOR_TYPE_PALETTE, 8, true, 256, 256}},
        {"tall 81 x 1201", {81, 1201}},
        {"wide 1201 x 61", {1201, 61}},
        {"just larger 81 x 61", {81, 61}},
        {"not larger 80 x 900", {80, 900}},
    };
    int reduced = 0;
    for (const PngCase& c : kCases) {
        const std::string path = dir / (std::string(c.what) + ".png");
        ASSERT_TRUE(WriteWholeFile(path, MakePng(c.recipe))) << c.what;
        reduced += ExpectSameThumbnails(dir, path, c.what);
    }
    // Colour profiles: the reduced picture is converted as the whole one is.
    const std::vector<std::uint8_t> wide = MakeRgbProfile({0.3127, 0.3290, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060},
                                                          TransferCurve::Srgb());
    const std::vector<std::uint8_t> grey = MakeGreyProfile(TransferCurve::Power(1.8));
    ASSERT_FALSE(wide.empty() || grey.empty());
    const PngCase kProfiled[] = {
        {"wide gamut RGBA interlaced 333 x 211", {333, 211, PNG_COLOR_TYPE_RGBA, 8, true, 0, 0, 1, wide}},
        {"wide gamut palette 201 x 150", {201, 150, PNG_COLOR_TYPE_PALETTE, 8, false, 200, 0, 1, wide}},
        {"grey gamma 1.8 16 bits 150 x 100", {150, 100, PNG_COLOR_TYPE_GRAY, 16, false, 0, 0, 1, grey}},
    };
    for (const PngCase& c : kProfiled) {
        const std::string path = dir / (std::string(c.what) + ".png");
        ASSERT_TRUE(WriteWholeFile(path, MakePng(c.recipe))) << c.what;
        reduced += ExpectSameThumbnails(dir, path, c.what);
    }
    // Every orientation, on a picture with alpha and interlacing and on a plain one.
    for (int orientation = 2; orientation <= 8; ++orientation)
        for (const bool interlaced : {false, true}) {
            PngRecipe recipe{241, 163, interlaced ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, 8, interlaced};
            recipe.orientation = orientation;
            const std::string what = "orientation " + std::to_string(orientation) + (interlaced ? " interlaced" : "");
            const std::string path = dir / (what + ".png");
            ASSERT_TRUE(WriteWholeFile(path, MakePng(recipe)));
            reduced += ExpectSameThumbnails(dir, path, what);
            // The shared thumbnail stands upright too: 163 x 241 turned, fitted into 128.
            const auto shared = ReadWholeFile(SharedThumbnailPath(dir / "rows thumbnails0", "normal", path));
            ASSERT_TRUE(shared) << what;
            const std::pair<std::uint32_t, std::uint32_t> upright = orientation >= 5 ? std::pair{86u, 128u}
                                                                                     : std::pair{128u, 86u};
            EXPECT_EQ(PngSize(*shared), upright) << what;
        }
    // The reduced path was taken where the picture is larger than the box (not for the box of
    // 31 x 17 turned to under 8 pixels, nor the picture of 80 pixels' width).
    EXPECT_GE(reduced, 40);
}

TEST(ReducedThumbnail, TheTestDataAndTheSamplesGiveTheFilesOfTheWholeDecode)
{
    ScratchDir dir;
    int pictures = 0;
    for (const char* folder : {"samples", "tests/codecs/data", "tests/mosaic/data", "tests/picture/data"}) {
        const std::filesystem::path root = std::filesystem::path(VELLUMI_SOURCE_DIR) / folder;
        std::error_code ec;
        if (!std::filesystem::is_directory(root, ec))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ec)) {
            const std::string path = entry.path().string();
            if (!entry.is_regular_file() || !MakesWithoutWindow(PictureTypeOf(path)))
                continue;
            ++pictures;
            // A lossy photo: its scaled thumbnail averages what the whole one picks.
            if (entry.path().extension() == ".webp")
                ExpectCloseWebpThumbnails(dir, path, path, 255, 12.0);
            else
                ExpectSameThumbnails(dir, path, path);
        }
    }
    EXPECT_GE(pictures, 20);
}

TEST(ReducedThumbnail, TheThumbnailOfA16383SquarePngIsMadeWithinASmallPeak)
{
    if (const char* picture = std::getenv(kMeasuredRun))
        std::_Exit(MeasureLargePng(picture));
    ScratchDir dir;
    // 2-bit palette indices: a small file, and 268 MB of 8-bit pixels decoded whole.
    const std::string path = dir / "large.png";
    ASSERT_TRUE(WriteWholeFile(path, MakePng({16383, 16383, PNG_COLOR_TYPE_PALETTE, 2, false, 4})));
    // The measured run is a fresh process of this test.
    EXPECT_EQ(child_process::RerunMeasured(kMeasuredRun, path,
                                           "ReducedThumbnail.TheThumbnailOfA16383SquarePngIsMadeWithinASmallPeak"),
              kSmallPeak);
}

// WebP pictures are decoded scaled: on a smooth picture (every channel a ramp) the average of
// a block of k × k pixels lies within a few blocks' slope of the pixel the whole decode picks.
TEST(ReducedThumbnail, WebpThumbnailsOfScaledDecodesStayCloseToTheWholeDecode)
{
    ScratchDir dir;
    struct Case {
        const char* what;
        int width;
        int height;
        bool alpha;
    };
    const Case kCases[] = {{"640 x 480", 640, 480, false},
                           {"1001 x 333 with alpha", 1001, 333, true},
                           {"300 x 1300", 300, 1300, false},
                           {"81 x 61", 81, 61, false}};
    int scaledWithShared = 0;
    for (const Case& c : kCases) {
        const int channels = c.alpha ? 4 : 3;
        Bytes pixels(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height) * channels);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * c.width + x) * channels;
                p[0] = static_cast<std::uint8_t>(x * 255 / c.width);
                p[1] = static_cast<std::uint8_t>(y * 255 / c.height);
                p[2] = static_cast<std::uint8_t>((x + y) * 255 / (c.width + c.height));
                if (c.alpha)
                    p[3] = 255;
            }
        std::uint8_t* encoded = nullptr;
        const std::size_t size = c.alpha
                                     ? WebPEncodeLosslessBGRA(pixels.data(), c.width, c.height, c.width * 4, &encoded)
                                     : WebPEncodeLosslessBGR(pixels.data(), c.width, c.height, c.width * 3, &encoded);
        ASSERT_GT(size, 0u) << c.what;
        const std::string path = dir / (std::string(c.what) + ".webp");
        const bool written = WriteWholeFile(path, std::span<const std::uint8_t>(encoded, size));
        WebPFree(encoded);
        ASSERT_TRUE(written);
        // Of the boxes, the one with the largest factor k counts; a block of k pixels spans
        // k × slope levels, and the pixel picked from the scaled picture may lie a block and
        // a half from the one the whole decode picks.
        double k = 1;
        for (const Box box : kBoxes)
            if (const auto scaled = ScaledDecodeSize(c.width, c.height, {box.cx, box.cy, 1}))
                k = std::max(k, static_cast<double>(c.width) / scaled->width);
        const double slope = 255.0 / std::min(c.width, c.height);
        scaledWithShared += ExpectCloseWebpThumbnails(dir, path, c.what, static_cast<int>(2 + 2 * k * slope),
                                                      1 + k * slope / 2);
    }
    // Scaled with the shared thumbnail too where a whole factor leaves both sizes covered: all
    // three boxes of 640 x 480, two of 1001 x 333 and one of 300 x 1300 (not for the shared
    // size of 256, nor the box of 31 x 17 that makes it under 8 pixels wide), none of 81 x 61.
    EXPECT_GE(scaledWithShared, 6);
}

namespace {

// The value of pixel (x, y) of the BMP cases: a palette index below 2^bits, or 0xRRGGBB.
std::uint32_t BmpPixel(int x, int y, int bits)
{
    const auto v = static_cast<std::uint32_t>(x * 7 + y * 3 + (x * y) / 5);
    return bits >= 16 ? (v * 2654435761u) & 0xFFFFFF : v % (1u << bits);
}

// A run-length file (RLE8 at 8 bits, RLE4 at 4): each row as runs of equal pixels and
// absolute runs, a delta over part of one row, and the end of the bitmap before the top rows.
Bytes MakeRleBmp(int width, int height, int bits)
{
    Bytes data;
    auto value = [&](int x, int y) {
        // Runs of four equal pixels on even rows, changing pixels on odd ones.
        return static_cast<std::uint8_t>(BmpPixel(y % 2 == 0 ? x / 4 * 4 : x, y, bits));
    };
    const int lastRow = height - 3; // the top two rows stay 0
    for (int fromBottom = 0; fromBottom < lastRow; ++fromBottom) {
        const int y = height - 1 - fromBottom;
        int x = 0;
        if (fromBottom == 5) {
            data.insert(data.end(), {0, 2, 9, 0}); // delta: 9 pixels to the right
            x = 9;
        }
        while (x < width) {
            const int n = std::min(width - x, fromBottom % 2 == 0 ? 4 : 6);
            if (fromBottom % 2 == 0 || n < 3) {
                const std::uint8_t v = value(x, y);
                data.push_back(static_cast<std::uint8_t>(n));
                data.push_back(bits == 8 ? v : static_cast<std::uint8_t>(v << 4 | v));
            } else {
                data.push_back(0);
                data.push_back(static_cast<std::uint8_t>(n));
                Bytes packed;
                for (int i = 0; i < n; ++i) {
                    const std::uint8_t v = value(x + i, y);
                    if (bits == 8)
                        packed.push_back(v);
                    else if (i % 2 == 0)
                        packed.push_back(static_cast<std::uint8_t>(v << 4));
                    else
                        packed.back() = static_cast<std::uint8_t>(packed.back() | v);
                }
                if (packed.size() % 2 != 0)
                    packed.push_back(0);
                data.insert(data.end(), packed.begin(), packed.end());
            }
            x += n;
        }
        data.insert(data.end(), {0, 0});
    }
    data.insert(data.end(), {0, 1});
    testing_bmp::BmpRecipe recipe;
    recipe.width = width;
    recipe.height = 1;
    recipe.bitCount = bits;
    recipe.palette = testing_bmp::GreyPalette(1 << bits);
    Bytes file = testing_bmp::MakeBmp(recipe);
    const std::uint32_t offBits = LoadU32LE(&file[10]);
    file.resize(offBits);
    file.insert(file.end(), data.begin(), data.end());
    StoreU32LE(&file[2], static_cast<std::uint32_t>(file.size()));
    StoreI32LE(&file[22], height);
    StoreU32LE(&file[30], bits == 8 ? 1 : 2);
    StoreU32LE(&file[34], static_cast<std::uint32_t>(data.size()));
    return file;
}

// A 16-bit file of 5-5-5 pixels, rows bottom up, or top down (a negative height).
Bytes Make16BitBmp(int width, int height, bool topDown)
{
    const std::uint32_t stride = testing_bmp::Stride(width, 16);
    Bytes file(54 + stride * static_cast<std::uint32_t>(height));
    file[0] = 'B';
    file[1] = 'M';
    StoreU32LE(&file[2], static_cast<std::uint32_t>(file.size()));
    StoreU32LE(&file[10], 54);
    StoreU32LE(&file[14], 40);
    StoreI32LE(&file[18], width);
    StoreI32LE(&file[22], topDown ? -height : height);
    StoreU16LE(&file[26], 1);
    StoreU16LE(&file[28], 16);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int row = topDown ? y : height - 1 - y;
            StoreU16LE(&file[54 + stride * static_cast<std::uint32_t>(row) + 2 * static_cast<std::uint32_t>(x)],
                       static_cast<std::uint16_t>(BmpPixel(x, y, 16) & 0x7FFF));
        }
    return file;
}

// An uncompressed file, its rows turned top down when asked.
Bytes MakePlainBmp(int width, int height, int bits, bool topDown)
{
    testing_bmp::BmpRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.bitCount = bits;
    if (bits <= 8)
        recipe.palette = testing_bmp::GreyPalette(1 << bits);
    recipe.pixel = [bits](int x, int y) { return BmpPixel(x, y, bits); };
    Bytes file = testing_bmp::MakeBmp(recipe);
    if (topDown) {
        const std::uint32_t stride = testing_bmp::Stride(width, bits);
        const std::uint32_t offBits = LoadU32LE(&file[10]);
        Bytes flipped(file.begin(), file.begin() + offBits);
        for (int row = height - 1; row >= 0; --row)
            flipped.insert(flipped.end(), file.begin() + offBits + stride * static_cast<std::uint32_t>(row),
                           file.begin() + offBits + stride * static_cast<std::uint32_t>(row + 1));
        StoreI32LE(&flipped[22], -height);
        file = flipped;
    }
    return file;
}

} // namespace

TEST(ReducedThumbnail, BmpThumbnailsAreTheFilesOfTheWholeDecode)
{
    ScratchDir dir;
    const FileCase kCases[] = {
        {"24 bits 640 x 480", MakePlainBmp(640, 480, 24, false)},
        {"8 bits 333 x 211", MakePlainBmp(333, 211, 8, false)},
        {"4 bits 123 x 77", MakePlainBmp(123, 77, 4, false)},
        {"1 bit 97 x 65", MakePlainBmp(97, 65, 1, false)},
        {"24 bits top down 301 x 99", MakePlainBmp(301, 99, 24, true)},
        {"8 bits top down 81 x 1201", MakePlainBmp(81, 1201, 8, true)},
        {"16 bits 257 x 193", Make16BitBmp(257, 193, false)},
        {"16 bits top down 150 x 100", Make16BitBmp(150, 100, true)},
        {"RLE8 331 x 203", MakeRleBmp(331, 203, 8)},
        {"RLE4 199 x 411", MakeRleBmp(199, 411, 4)},
        {"RLE8 81 x 61", MakeRleBmp(81, 61, 8)},
    };
    int reduced = ExpectSameThumbnailsOfAll(dir, kCases, ".bmp");
    EXPECT_GE(reduced, 20);
}

TEST(ReducedThumbnail, GifThumbnailsAreTheFilesOfTheWholeDecode)
{
    ScratchDir dir;
    struct Case {
        std::string what;
        int width;
        int height;
        int globalBits;
        int localBits;
        bool interlaced;
    };
    const Case kCases[] = {
        {"8 bits 640 x 480", 640, 480, 8, 0, false},
        {"8 bits interlaced 333 x 211", 333, 211, 8, 0, true},
        {"4 bits local table interlaced 123 x 77", 123, 77, 0, 4, true},
        {"1 bit 97 x 65", 97, 65, 1, 0, false},
        {"1 bit interlaced 81 x 61", 81, 61, 1, 0, true},
        {"3 bits interlaced tall 90 x 1203", 90, 1203, 3, 0, true},
        {"2 bits wide 1201 x 63", 1201, 63, 2, 0, false},
    };
    int reduced = 0;
    for (const Case& c : kCases) {
        testing_gif::GifRecipe recipe;
        recipe.screenWidth = recipe.width = c.width;
        recipe.screenHeight = recipe.height = c.height;
        recipe.globalBits = c.globalBits;
        recipe.localBits = c.localBits;
        recipe.interlaced = c.interlaced;
        const int bits = c.localBits ? c.localBits : c.globalBits;
        // The stream order of the rows does not matter for the comparison: both decodes
        // place them the same way.
        for (int i = 0; i < c.width * c.height; ++i)
            recipe.pixels.push_back(static_cast<std::uint8_t>(BmpPixel(i % c.width, i / c.width, bits)));
        const std::string path = dir / (c.what + ".gif");
        ASSERT_TRUE(WriteWholeFile(path, testing_gif::MakeGif(recipe))) << c.what;
        reduced += ExpectSameThumbnails(dir, path, c.what);
    }
    EXPECT_GE(reduced, 12);
}

TEST(ReducedThumbnail, QlbThumbnailsAreTheFilesOfTheWholeDecode)
{
    ScratchDir dir;
    const FileCase kCases[] = {
        {"8 bits 640 x 480", testing_qlb::MakeQlb(640, 480, 8, testing_qlb::QlbPattern(640, 480, 256))},
        {"3 bits 333 x 211", testing_qlb::MakeQlb(333, 211, 3, testing_qlb::QlbPattern(333, 211, 8))},
        {"1 bit 97 x 65", testing_qlb::MakeQlb(97, 65, 1, testing_qlb::QlbPattern(97, 65, 2))},
        {"4 bits tall 81 x 1201", testing_qlb::MakeQlb(81, 1201, 4, testing_qlb::QlbPattern(81, 1201, 16))},
        {"8 bits wide 1201 x 61", testing_qlb::MakeQlb(1201, 61, 8, testing_qlb::QlbPattern(1201, 61, 256))},
    };
    EXPECT_GE(ExpectSameThumbnailsOfAll(dir, kCases, ".qlb"), 10);
}

namespace {

// A PCX file (version 5) of width × height at bits (1, 4 as four planes, 8 with the
// 256-colour tail, 24 as three planes), scan lines padded to an even length, run-length
// coded when asked; runs cross scan lines where the data allow it.
Bytes MakePcx(int width, int height, int bits, bool encoded)
{
    const int planes = bits == 4 ? 4 : bits == 24 ? 3 : 1;
    const int planeBits = bits == 8 || bits == 24 ? 8 : 1;
    const std::size_t lineBytes = (static_cast<std::size_t>(width) * planeBits + 7) / 8;
    const std::size_t bytesPerLine = lineBytes + lineBytes % 2;
    Bytes file(128, 0);
    file[0] = 10;
    file[1] = 5;
    file[2] = encoded ? 1 : 0;
    file[3] = static_cast<std::uint8_t>(planeBits);
    StoreU16LE(&file[8], static_cast<std::uint16_t>(width - 1));
    StoreU16LE(&file[10], static_cast<std::uint16_t>(height - 1));
    for (int i = 0; i < 48; ++i)
        file[16 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 5);
    file[65] = static_cast<std::uint8_t>(planes);
    StoreU16LE(&file[66], static_cast<std::uint16_t>(bytesPerLine));
    Bytes raw;
    for (int y = 0; y < height; ++y)
        for (int p = 0; p < planes; ++p) {
            Bytes line(bytesPerLine, 0);
            for (int x = 0; x < width; ++x) {
                // Runs of three equal pixels, so the coding has runs to make.
                const std::uint32_t v = BmpPixel(x / 3 * 3, y, bits);
                if (planeBits == 8)
                    line[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(bits == 24 ? v >> (8 * p) : v);
                else if ((v >> p) & 1)
                    line[static_cast<std::size_t>(x) / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
            raw.insert(raw.end(), line.begin(), line.end());
        }
    if (!encoded) {
        file.insert(file.end(), raw.begin(), raw.end());
    } else {
        for (std::size_t i = 0; i < raw.size();) {
            std::size_t n = 1;
            while (i + n < raw.size() && raw[i + n] == raw[i] && n < 63)
                ++n;
            if (n > 1 || raw[i] >= 0xC0)
                file.push_back(static_cast<std::uint8_t>(0xC0 | n));
            file.push_back(raw[i]);
            i += n;
        }
    }
    if (bits == 8) {
        file.push_back(12);
        for (int i = 0; i < 768; ++i)
            file.push_back(static_cast<std::uint8_t>(i * 7));
    }
    return file;
}

} // namespace

TEST(ReducedThumbnail, PcxThumbnailsAreTheFilesOfTheWholeDecode)
{
    ScratchDir dir;
    const FileCase kCases[] = {
        {"24 bits 640 x 480", MakePcx(640, 480, 24, true)},
        {"8 bits 333 x 211", MakePcx(333, 211, 8, true)},
        {"8 bits uncoded 301 x 99", MakePcx(301, 99, 8, false)},
        {"4 bits 123 x 77", MakePcx(123, 77, 4, true)},
        {"1 bit 97 x 65", MakePcx(97, 65, 1, true)},
        {"24 bits tall 81 x 1201", MakePcx(81, 1201, 24, true)},
    };
    int reduced = ExpectSameThumbnailsOfAll(dir, kCases, ".pcx");
    // A file cut short: the lines it does not reach stay 0 in both.
    Bytes cut = MakePcx(331, 203, 24, true);
    cut.resize(cut.size() / 2);
    const std::string path = dir / "cut.pcx";
    ASSERT_TRUE(WriteWholeFile(path, cut));
    reduced += ExpectSameThumbnails(dir, path, "cut short");
    EXPECT_GE(reduced, 12);
}

TEST(ReducedThumbnail, TiffThumbnailsAreTheFilesOfTheWholeDecode)
{
    ScratchDir dir;
    struct Case {
        std::string what;
        int width;
        int height;
        int bits;
        int compression;
        int stripKBytes;
    };
    const Case kCases[] = {
        {"24 bits LZW 640 x 480", 640, 480, 24, tiff::kLzw, 10},
        {"24 bits one strip 301 x 99", 301, 99, 24, tiff::kNone, 1000},
        {"8 bits PackBits 333 x 211", 333, 211, 8, tiff::kPackBits, 1},
        {"4 bits uncompressed 123 x 77", 123, 77, 4, tiff::kNone, 1},
        {"1 bit LZW 97 x 65", 97, 65, 1, tiff::kLzw, 1},
        {"8 bits tall PackBits 81 x 1201", 81, 1201, 8, tiff::kPackBits, 2},
        // One strip for the whole picture, decoded row by row as the rows are picked.
        {"24 bits LZW one strip 500 x 400", 500, 400, 24, tiff::kLzw, 1000},
        {"8 bits PackBits one strip 700 x 300", 700, 300, 8, tiff::kPackBits, 1000},
    };
    int reduced = 0;
    for (const Case& c : kCases) {
        // The packed DIB of a BMP file built here, written by the program's TIFF writer.
        const Bytes bmp = MakePlainBmp(c.width, c.height, c.bits, false);
        GlobalBlock dib = GlobalBlock::Allocate(bmp.size() - 14);
        ASSERT_TRUE(dib);
        std::copy(bmp.begin() + 14, bmp.end(), dib.data());
        TiffExportSettings options;
        options.compression = c.compression;
        options.stripSize = c.stripKBytes;
        const std::string path = dir / (c.what + ".tif");
        ASSERT_EQ(WriteTiffFile(path, dib, options), 1) << c.what;
        reduced += ExpectSameThumbnails(dir, path, c.what);
    }
    EXPECT_GE(reduced, 10);
}
