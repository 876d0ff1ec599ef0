// The sample pictures a first start opens on: one of every format the program reads and one
// text file, each loading without a message and each thumbnail unlike the others.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "codecs/photo_cd.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/kernel/dib_stride.h"
#include "platform/kernel/endian.h"
#include "platform/user/dialogs/message_box.h"
#include "tests/support/dib_pixels.h"
#include "tests/support/scratch_dir.h"

namespace {

const std::string kDataDir = std::string(VELLUMI_BINARY_DIR) + "/share/vellumi";

struct Sample {
    const char* name;
    PictureType type;
    int width; // at full size
    int height;
};

// Sizes at full size: Photo CD at its largest resolution. A metafile has no size of its own:
// it is drawn into the client area of its window.
constexpr std::array<Sample, 15> kPictures = {{
    {"mountain-lake.pcd", PictureType::kByDispatcher, 768, 512},
    {"lighthouse.jpg", PictureType::kJpeg, 240, 360},
    {"night-street.gif", PictureType::kGif, 320, 240},
    {"sales-chart.pcx", PictureType::kByDispatcher, 320, 240},
    {"azulejos.tif", PictureType::kByDispatcher, 320, 240},
    {"aquarium.bmp", PictureType::kBmp, 320, 240},
    {"bicycle.wmf", PictureType::kMetafile, 0, 0},
    {"ladybird.qlb", PictureType::kQlb, 48, 36},
    {"flower.ico", PictureType::kIcon, 32, 32},
    {"balloons.png", PictureType::kByDispatcher, 240, 180},
    {"desert.webp", PictureType::kByDispatcher, 320, 240},
    {"autumn-tree.heic", PictureType::kByDispatcher, 240, 320},
    {"snowman.avif", PictureType::kByDispatcher, 320, 240},
    {"sunflowers.jxl", PictureType::kByDispatcher, 400, 300},
    {"sailboat.dng", PictureType::kByDispatcher, 320, 240},
}};
constexpr const char* kTextSample = "about-the-samples.txt";

// Fails the test on any message box a load shows.
class NoMessages {
public:
    NoMessages()
        : boxes_([](const MessageBoxRequest& r) {
              ADD_FAILURE() << r.caption << ": " << r.text;
              return IDOK;
          })
    {
    }

private:
    ScopedMessageBoxHandler boxes_;
};

// Calls visit(x, y, 0x00RRGGBB) for every pixel of a picture, top row first.
template <typename Visit>
void ForEachPixel(ThumbnailPicture& picture, Visit visit)
{
    const int bitCount = LoadU16LE(picture.info + 14);
    const std::uint8_t* table = picture.info + kBitmapInfoHeaderSize;
    const std::size_t stride = DibStride(static_cast<std::size_t>(picture.width), static_cast<unsigned>(bitCount));
    const std::uint8_t* pixels = picture.PixelBytes().data();
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = pixels + static_cast<std::size_t>(picture.height - 1 - y) * stride;
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t v = dib_pixels::ReadPixel(row, x, bitCount);
            visit(x, y, bitCount <= 8 ? LoadU32LE(table + 4 * v) : v); // a table entry is 0x00RRGGBB too
        }
    }
}

// The standard deviation of the pixels' brightness.
double BrightnessDeviation(ThumbnailPicture& picture)
{
    double sum = 0, squares = 0;
    ForEachPixel(picture, [&](int, int, std::uint32_t v) {
        const double brightness = 0.3 * ((v >> 16) & 0xFF) + 0.59 * ((v >> 8) & 0xFF) + 0.11 * (v & 0xFF);
        sum += brightness;
        squares += brightness * brightness;
    });
    const double n = std::max(1, picture.width * picture.height);
    return std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n)));
}

// The average colour of each cell of a 4 x 3 grid over a picture, as r, g, b.
using Signature = std::array<std::array<double, 3>, 12>;

Signature SignatureOf(ThumbnailPicture& picture)
{
    Signature cells{};
    std::array<int, 12> counts{};
    ForEachPixel(picture, [&](int x, int y, std::uint32_t v) {
        const int cell = (y * 3 / picture.height) * 4 + x * 4 / picture.width;
        cells[cell][0] += (v >> 16) & 0xFF;
        cells[cell][1] += (v >> 8) & 0xFF;
        cells[cell][2] += v & 0xFF;
        ++counts[cell];
    });
    for (std::size_t i = 0; i < cells.size(); ++i)
        for (double& channel : cells[i])
            channel /= std::max(1, counts[i]);
    return cells;
}

// How far apart two signatures are: the mean over the cells of the largest channel difference.
double Distance(const Signature& a, const Signature& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        double largest = 0;
        for (std::size_t k = 0; k < 3; ++k)
            largest = std::max(largest, std::abs(a[i][k] - b[i][k]));
        sum += largest;
    }
    return sum / static_cast<double>(a.size());
}

} // namespace

TEST(BundledSamples, OneFileOfEveryFormatAndNothingElse)
{
    std::vector<std::string> expected;
    for (const Sample& s : kPictures) {
        EXPECT_EQ(PictureTypeOf(s.name), s.type) << s.name;
        expected.emplace_back(s.name);
    }
    expected.emplace_back(kTextSample);
    std::vector<std::string> shipped;
    // The data directory is what a first start shows: the samples and nothing else (no help
    // file, no directory).
    for (const auto& entry : std::filesystem::directory_iterator(kDataDir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(entry.is_regular_file()) << name;
        shipped.push_back(name);
    }
    std::sort(expected.begin(), expected.end());
    std::sort(shipped.begin(), shipped.end());
    EXPECT_EQ(shipped, expected);
    // Every sample has a base name of its own, so no two share a thumbnail cache file.
    std::map<std::string, std::string> stems;
    for (const std::string& name : shipped)
        EXPECT_TRUE(stems.emplace(std::filesystem::path(name).stem().string(), name).second) << name;
}

TEST(BundledSamples, EveryPictureLoadsAtFullSize)
{
    NoMessages noMessages;
    for (const Sample& s : kPictures) {
        const std::string path = kDataDir + "/" + s.name;
        ThumbnailPicture picture(nullptr, path.c_str(), nullptr, -1, -1, -1, -1, SRCCOPY, 0, 0, nullptr, nullptr, 1.0,
                                 kPhotoCdLargest);
        if (s.type == PictureType::kMetafile)
            continue;
        ASSERT_TRUE(picture.valid) << s.name;
        EXPECT_EQ(picture.width, s.width) << s.name;
        EXPECT_EQ(picture.height, s.height) << s.name;
    }
}

TEST(BundledSamples, EveryPictureMakesAThumbnailUnlikeTheOthers)
{
    NoMessages noMessages;
    ScratchDir cache;
    std::vector<std::pair<std::string, Signature>> signatures;
    for (const Sample& s : kPictures) {
        const std::string path = kDataDir + "/" + s.name;
        // The main mosaic's box of 80 x 60 and stored size of 79 x 59.
        ThumbnailPicture picture(nullptr, path.c_str(), cache.path().c_str(), 79, 59, 80, 60, SRCCOPY, 1, 0);
        ASSERT_TRUE(picture.valid) << s.name;
        EXPECT_LE(picture.width, 80) << s.name;
        EXPECT_LE(picture.height, 60) << s.name;
        EXPECT_GT(picture.width, 0) << s.name;
        // A picture larger than the stored size is shrunk into it and cached; a smaller one
        // is shown as it is.
        const bool large = s.type == PictureType::kMetafile || (s.width > 79 && s.height > 59);
        if (s.type != PictureType::kMetafile && s.type != PictureType::kIcon) {
            EXPECT_EQ(picture.shrunk, large) << s.name;
        }
        // Something is drawn: the pixels are not all of one colour, as in an empty box.
        EXPECT_GT(BrightnessDeviation(picture), 25.0) << s.name << " shows an empty box";
        signatures.emplace_back(s.name, SignatureOf(picture));
    }
    // The thumbnails differ in their layout of colours, not just a little.
    for (std::size_t i = 0; i < signatures.size(); ++i)
        for (std::size_t j = i + 1; j < signatures.size(); ++j)
            EXPECT_GT(Distance(signatures[i].second, signatures[j].second), 20.0)
                << signatures[i].first << " and " << signatures[j].first << " look alike";
}

TEST(BundledSamples, TheTextSampleIsPlainText)
{
    const std::string path = kDataDir + "/" + kTextSample;
    EXPECT_EQ(PictureTypeOf(path), PictureType::kOther);
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    ASSERT_FALSE(error);
    EXPECT_GT(size, 200u);
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(std::all_of(text.begin(), text.end(),
                            [](char c) { return c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F); }));
    for (const Sample& s : kPictures)
        EXPECT_NE(text.find(s.name), std::string::npos) << s.name << " is not described";
}

TEST(BundledSamples, StaySmall)
{
    std::uintmax_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kDataDir))
        if (entry.is_regular_file())
            total += entry.file_size();
    // The Photo CD image alone is 788 KB: its three resolutions at fixed offsets.
    EXPECT_LT(total, 1'100'000u);
}
