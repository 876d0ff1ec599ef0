// Thumbnails made on several threads at once share one memory budget: pictures whose decodes
// together need more than the budget are made one after the other instead of all at once,
// however many threads there are, and what the libraries hold for a decode counts as well.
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
// they give out rows scaled down for a thumbnail.
const MemoryCase kCases[] = {
    {"BMP, 2 threads", ".bmp", ThumbnailDecode::kWhole, 2},
    {"BMP, more threads than fit", ".bmp", ThumbnailDecode::kWhole, 4},
    {"lossless WebP scaled", ".webp", ThumbnailDecode::kReduced, 3},
    {"progressive JPEG scaled", ".jpg", ThumbnailDecode::kReduced, 3},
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

// The pictures of a case: kPictures copies of one file. libwebp holds 24 MB for the WebP and
// libjpeg 32 MB of coefficients for the JPEG, while their thumbnails are below a megabyte.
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
