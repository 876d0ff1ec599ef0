// Thumbnails made on several threads at once share one memory budget: pictures whose decodes
// together need more than the budget are made one after the other instead of all at once.
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "mosaic/thumbnail_picture.h"
#include "platform/kernel/decode_budget.h"
#include "tests/mosaic/mosaic_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr const char* kMeasuredRun = "VELLUMI_THUMBNAIL_MEMORY_DIR";
constexpr int kWithinBudget = 10;

bool Make(const std::string& path)
{
    std::int16_t fromCache = 0;
    // The whole decode: a thumbnail reduced while it is decoded needs too little to fill a budget.
    const auto thumbnail = ThumbnailPicture::MakeDetached(path.c_str(), nullptr, 80, 60, 0, &fromCache, nullptr, 1.0,
                                                          ThumbnailDecode::kWhole);
    return thumbnail && thumbnail->valid;
}

// The measured run: kWithinBudget, or the step that failed.
int MeasureTwoThreads(const std::string& dir)
{
    std::vector<std::string> pictures;
    for (int i = 0; i < 4; ++i)
        pictures.push_back(dir + "/big" + std::to_string(i) + ".bmp");
    DecodeBudget& budget = DecodeBudget::Process();
    // What one decode takes at its most, alone.
    budget.ResetPeak();
    if (!Make(pictures[0]))
        return 20;
    const std::uint64_t one = budget.Peak();
    if (one < (std::uint64_t{20} << 20))
        return 21; // the pictures' memory is not counted at all
    // Room for one decode and a half: two at once would need twice as much.
    const std::uint64_t limit = one + one / 2;
    budget.SetLimit(limit);
    budget.ResetPeak();
    if (!child_process::ResetPeakResident())
        return 99;
    const std::uint64_t before = child_process::ResidentBytes();
    std::atomic<int> made{0};
    {
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < 2; ++t)
            threads.emplace_back([&, t] {
                for (std::size_t i = t; i < pictures.size(); i += 2)
                    made += Make(pictures[i]) ? 1 : 0;
            });
    }
    if (made != 4)
        return 22;
    if (budget.Peak() > limit)
        return 23;
    // The process itself: the budget and a little for the rest.
    return child_process::PeakResidentBytes() - before < limit + (std::uint64_t{24} << 20) ? kWithinBudget : 24;
}

} // namespace

TEST(ThumbnailMemory, TwoThreadsDecodingMoreThanTheBudgetStayWithinIt)
{
    if (const char* dir = std::getenv(kMeasuredRun))
        std::_Exit(MeasureTwoThreads(dir));
    ScratchDir dir;
    // Four pictures of 3000 x 3000 at 24 bits: 27 MB of pixels each.
    for (int i = 0; i < 4; ++i)
        testing_mosaic::WriteBmp(dir / ("big" + std::to_string(i) + ".bmp"), 3000, 3000);
    // The measured run is a fresh process of this test.
    EXPECT_EQ(child_process::RerunMeasured(kMeasuredRun, dir.path(),
                                           "ThumbnailMemory.TwoThreadsDecodingMoreThanTheBudgetStayWithinIt"),
              kWithinBudget);
}
