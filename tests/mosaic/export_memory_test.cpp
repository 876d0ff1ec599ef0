// An export on several threads shares the process's memory budget with every decode: its
// workers wait for the memory of their pictures as the thumbnail decoders do.
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "mosaic/export_loop.h"
#include "picture/export_options.h"
#include "platform/kernel/decode_budget.h"
#include "tests/mosaic/budget_measure.h"
#include "tests/mosaic/mosaic_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr const char* kMeasuredRun = "VELLUMI_EXPORT_MEMORY_DIR";
constexpr int kPictures = 4;

class CountingReporter : public ExportReporter {
public:
    bool ContinueAfterFailure(const ExportSource&, const std::string&) override { return true; }
    void Written(const ExportSource&, const std::string&) override { ++written; }
    int written = 0;
};

std::vector<ExportJob> JobsFor(const std::string& dir, int first, int count)
{
    std::vector<ExportJob> jobs;
    for (int i = first; i < first + count; ++i) {
        const std::string name = "big" + std::to_string(i);
        jobs.push_back({{dir + "/" + name + ".bmp", name}, dir + "/out/" + name + ".bmp"});
    }
    return jobs;
}

// The measured run: testing_budget::kWithinBudget, or the step that failed.
int MeasureExport(const std::string& dir)
{
    DecodeBudget& budget = DecodeBudget::Process();
    const ExportOptions options;
    // What one export takes at its most, alone on this thread.
    budget.ResetPeak();
    CountingReporter alone;
    const auto first = JobsFor(dir, 0, 1);
    if (ExportJobs(first, {}, options, 1, alone).written != 1)
        return 20;
    return testing_budget::WithinBudget(budget.Peak(), [&] {
        CountingReporter reporter;
        const auto jobs = JobsFor(dir, 1, kPictures);
        return ExportJobs(jobs, {}, options, kPictures, reporter).written == kPictures;
    });
}

} // namespace

TEST(ExportMemory, WorkersExportingMoreThanTheBudgetStayWithinIt)
{
    if (const char* dir = std::getenv(kMeasuredRun))
        std::_Exit(MeasureExport(dir));
    ScratchDir dir;
    // 24-bit pictures of 3000 x 3000, 27 MB of pixels each, exported as BMP into out/.
    for (int i = 0; i <= kPictures; ++i)
        testing_mosaic::WriteBmp(dir / ("big" + std::to_string(i) + ".bmp"), 3000, 3000);
    ASSERT_TRUE(std::filesystem::create_directory(dir / "out"));
    EXPECT_EQ(child_process::RerunMeasured(kMeasuredRun, dir.path(),
                                           "ExportMemory.WorkersExportingMoreThanTheBudgetStayWithinIt"),
              testing_budget::kWithinBudget);
}
