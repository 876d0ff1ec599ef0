// Thumbnails made on several threads at once share one memory budget: pictures whose decodes
// together need more than the budget are made one after the other instead of all at once,
// however many threads there are, and what the libraries hold for a decode counts as well.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include <webp/encode.h>

#include "mosaic/thumbnail_picture.h"
#include "platform/kernel/decode_budget.h"
#include "tests/mosaic/budget_measure.h"
#include "tests/mosaic/mosaic_test_support.h"
#include "tests/picture/jpeg_test_support.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr const char* kMeasuredRun = "VELLUMI_THUMBNAIL_MEMORY_DIR";
constexpr int kPictures = 4;

// The pictures of a case, and how their thumbnails are decoded.
struct MemoryCase {
    const char* what;
    const char* extension;
    ThumbnailDecode way;
    int threads;
};

// Pictures whose memory is mostly their decoded pixels, in the whole decode; a lossless WebP
// and a progressive JPEG, whose libraries hold the whole picture in their own form even while
// they give out rows scaled down for a thumbnail; an uncompressed TIFF, whose file is held
// whole while its rows are reduced.
const MemoryCase kCases[] = {
    {"BMP, 2 threads", ".bmp", ThumbnailDecode::kWhole, 2},
    {"BMP, more threads than fit", ".bmp", ThumbnailDecode::kWhole, 4},
    {"lossless WebP scaled", ".webp", ThumbnailDecode::kReduced, 3},
    {"progressive JPEG scaled", ".jpg", ThumbnailDecode::kReduced, 3},
    {"uncompressed TIFF reduced", ".tif", ThumbnailDecode::kReduced, 3},
};

bool Make(const std::string& path, ThumbnailDecode way)
{
    std::int16_t fromCache = 0;
    const auto thumbnail = ThumbnailPicture::MakeDetached(path.c_str(), nullptr, 80, 60, 0, &fromCache, nullptr, 1.0,
                                                          way);
    return thumbnail && thumbnail->valid;
}

// Noise, so that no coding makes the pictures small in the libraries' own buffers.
std::vector<std::uint8_t> Noise(std::size_t bytes)
{
    std::mt19937 random(26);
    std::vector<std::uint8_t> samples(bytes);
    for (auto& sample : samples)
        sample = static_cast<std::uint8_t>(random());
    return samples;
}

// A little-endian TIFF of 8-bit grey rows, uncompressed, in strips of 16 rows.
std::vector<std::uint8_t> UncompressedTiff(std::uint32_t width, std::uint32_t height)
{
    constexpr std::uint32_t kRowsPerStrip = 16;
    const std::uint32_t strips = (height + kRowsPerStrip - 1) / kRowsPerStrip;
    std::vector<std::uint8_t> file = {'I', 'I', 42, 0, 0, 0, 0, 0};
    auto put16 = [&](std::uint32_t v) {
        file.push_back(static_cast<std::uint8_t>(v));
        file.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    // The offsets and byte counts of the strips, then the rows, then the directory.
    const auto offsetsAt = static_cast<std::uint32_t>(file.size());
    const std::uint32_t countsAt = offsetsAt + 4 * strips;
    const std::uint32_t rowsAt = countsAt + 4 * strips;
    for (std::uint32_t s = 0; s < strips; ++s)
        put32(rowsAt + s * kRowsPerStrip * width);
    for (std::uint32_t s = 0; s < strips; ++s)
        put32(std::min(kRowsPerStrip, height - s * kRowsPerStrip) * width);
    const auto rows = Noise(std::size_t{width} * height);
    file.insert(file.end(), rows.begin(), rows.end());
    const auto directoryAt = static_cast<std::uint32_t>(file.size());
    for (int i = 0; i < 4; ++i)
        file[4 + i] = static_cast<std::uint8_t>(directoryAt >> (8 * i));
    const std::uint32_t entries[][4] = {
        {256, 4, 1, width},
        {257, 4, 1, height},
        {258, 3, 1, 8},
        {259, 3, 1, 1},
        {262, 3, 1, 1},
        {273, 4, strips, offsetsAt},
        {277, 3, 1, 1},
        {278, 4, 1, kRowsPerStrip},
        {279, 4, strips, countsAt},
    };
    put16(static_cast<std::uint32_t>(std::size(entries)));
    for (const auto& e : entries) {
        put16(e[0]);
        put16(e[1]);
        put32(e[2]);
        put32(e[3]);
    }
    put32(0);
    return file;
}

// The pictures of a case: kPictures copies of one file. libwebp holds 24 MB for the WebP,
// libjpeg 32 MB of coefficients for the JPEG and the TIFF reader the 24 MB file, while their
// thumbnails are below a megabyte.
void WritePictures(const ScratchDir& dir, const MemoryCase& c)
{
    const std::string first = dir / (std::string("big0") + c.extension);
    if (std::string_view(c.extension) == ".bmp") {
        testing_mosaic::WriteBmp(first, 3000, 3000); // 27 MB of pixels
    } else if (std::string_view(c.extension) == ".webp") {
        constexpr int kWidth = 3000, kHeight = 2000;
        const auto pixels = Noise(std::size_t{3} * kWidth * kHeight);
        WebPConfig config;
        WebPPicture picture;
        ASSERT_TRUE(WebPConfigInit(&config) && WebPPictureInit(&picture));
        config.lossless = 1;
        config.method = 0;
        config.quality = 0;
        picture.use_argb = 1;
        picture.width = kWidth;
        picture.height = kHeight;
        ASSERT_TRUE(WebPPictureImportBGR(&picture, pixels.data(), 3 * kWidth));
        WebPMemoryWriter writer;
        WebPMemoryWriterInit(&writer);
        picture.writer = WebPMemoryWrite;
        picture.custom_ptr = &writer;
        const bool encoded = WebPEncode(&config, &picture) != 0;
        WebPPictureFree(&picture);
        ASSERT_TRUE(encoded);
        ASSERT_TRUE(WriteWholeFile(first, {writer.mem, writer.size}));
        WebPMemoryWriterClear(&writer);
    } else if (std::string_view(c.extension) == ".tif") {
        ASSERT_TRUE(WriteWholeFile(first, UncompressedTiff(6000, 4000)));
    } else {
        testing_jpeg::JpegImage image;
        image.width = image.height = 4000;
        image.components = 1;
        image.progressive = true;
        image.samples = Noise(std::size_t{4000} * 4000);
        testing_jpeg::WriteJpeg(first, image, 50);
    }
    const auto bytes = ReadWholeFile(first);
    ASSERT_TRUE(bytes && !bytes->empty());
    for (int i = 1; i < kPictures; ++i)
        ASSERT_TRUE(WriteWholeFile(dir / ("big" + std::to_string(i) + c.extension), *bytes));
}

// The measured run of "CASE:DIR": testing_budget::kWithinBudget, or the step that failed.
int MeasureCase(const std::string& run)
{
    const std::size_t colon = run.find(':');
    const MemoryCase& c = kCases[std::stoi(run.substr(0, colon))];
    const std::string dir = run.substr(colon + 1);
    const auto threadCount = static_cast<std::size_t>(c.threads);
    std::vector<std::string> pictures;
    for (int i = 0; i < kPictures; ++i)
        pictures.push_back(dir + "/big" + std::to_string(i) + c.extension);
    DecodeBudget& budget = DecodeBudget::Process();
    // What one decode takes at its most, alone.
    budget.ResetPeak();
    if (!Make(pictures[0], c.way))
        return 20;
    return testing_budget::WithinBudget(budget.Peak(), [&] {
        std::atomic<int> made{0};
        {
            std::vector<std::jthread> threads;
            for (std::size_t t = 0; t < threadCount; ++t)
                threads.emplace_back([&, t] {
                    for (std::size_t i = t; i < pictures.size(); i += threadCount)
                        made += Make(pictures[i], c.way) ? 1 : 0;
                });
        }
        return made == kPictures;
    });
}

} // namespace

TEST(ThumbnailMemory, ThreadsDecodingMoreThanTheBudgetStayWithinIt)
{
    if (const char* run = std::getenv(kMeasuredRun))
        std::_Exit(MeasureCase(run));
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        ScratchDir dir;
        WritePictures(dir, kCases[i]);
        // Each measured run is a fresh process of this test.
        EXPECT_EQ(child_process::RerunMeasured(kMeasuredRun, std::to_string(i) + ":" + dir.path(),
                                               "ThumbnailMemory.ThreadsDecodingMoreThanTheBudgetStayWithinIt"),
                  testing_budget::kWithinBudget)
            << kCases[i].what;
    }
}
