// Decoding a 1600 × 1200 picture from PNG and from WebP (lossy and lossless) into a packed
// DIB, and beside each the library's own command-line decoder on the same file (pngtopnm,
// dwebp; a separate process per run, so their start-up is included). The ratio tool / ours
// is printed at the end of the run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_pictures.h"
#include "bench/bench_support.h"
#include "bench/tool_process.h"
#include "codecs/png_codec.h"
#include "codecs/webp_codec.h"
#include "dib/dib_header.h"
#include "platform/kernel/file_io.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

BenchFiles& Files()
{
    static BenchFiles f = [] {
        BenchFiles fx("vellumi-png-webp-bench-");
        const GlobalBlock rgb = MakePhotoLikeDib(kWidth, kHeight, 6, 5, 11);
        WriteDibAsPpm(rgb, fx.Path("rgb.ppm"));
        // The PNG by netpbm, the WebP files by libwebp's encoder: files as other programs write them.
        RunTool({"sh", "-c", "pnmtopng < '" + fx.Path("rgb.ppm") + "' > '" + fx.Path("rgb.png") + "'"}, "");
        RunTool({"cwebp", "-quiet", "-q", "80", fx.Path("rgb.ppm"), "-o", fx.Path("lossy.webp")}, "");
        RunTool({"cwebp", "-quiet", "-lossless", fx.Path("rgb.ppm"), "-o", fx.Path("lossless.webp")}, "");
        return fx;
    }();
    return f;
}

// A reader of the whole picture (the readers also have a thumbnail's form).
template <GlobalBlock (*Read)(std::string_view)>
GlobalBlock WholePicture(std::string_view path)
{
    return Read(path);
}

template <typename Read>
void ReadBench(benchmark::State& state, const std::string& file, Read read)
{
    ReadFileBench(state, Files().Path(file), read);
}

void ToolBench(benchmark::State& state, std::vector<std::string> argv)
{
    ToolOnFilesBench(state, Files(), std::move(argv));
}

// The names must match those given in Register exactly; a pair with a missing result gets no ratio
// line.
const std::vector<std::pair<std::string, std::string>> kPairs = {
    {"read/png24", "tool/pngtopnm"},
    {"read/webp-lossy", "tool/dwebp-lossy"},
    {"read/webp-lossless", "tool/dwebp-lossless"},
};

void Register()
{
    auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime(); };
    ms(benchmark::RegisterBenchmark("read/png24",
                                    [](benchmark::State& s) { ReadBench(s, "rgb.png", WholePicture<ReadPngFile>); }));
    ms(benchmark::RegisterBenchmark("tool/pngtopnm", ToolBench, std::vector<std::string>{"pngtopnm", "@rgb.png"}));
    for (const char* kind : {"lossy", "lossless"}) {
        const std::string file = std::string(kind) + ".webp";
        ms(benchmark::RegisterBenchmark(("read/webp-" + std::string(kind)).c_str(), [file](benchmark::State& s) {
            ReadBench(s, file, WholePicture<ReadWebpFile>);
        }));
        ms(benchmark::RegisterBenchmark(("tool/dwebp-" + std::string(kind)).c_str(), ToolBench,
                                        std::vector<std::string>{"dwebp", "-quiet", "@" + file, "-ppm", "-o", "-"}));
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // function_name is the registered name alone; the full run name also carries settings such
        // as the real-time mark and would not be found through kPairs.
        for (const auto& r : runs)
            if (!r.error_occurred)
                ms_[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const
    {
        std::printf("\nms per %d x %d picture, ours and the tool (process start-up included), ratio tool / ours:\n",
                    kWidth, kHeight);
        // A ratio above 1 means ours is faster: 30 ms for the tool and 20 ms for ours print 1.50.
        for (const auto& [ours, tool] : kPairs) {
            const auto a = ms_.find(ours);
            const auto b = ms_.find(tool);
            if (a != ms_.end() && b != ms_.end())
                std::printf("  %-22s %8.2f   %-22s %8.2f   %6.2f\n", ours.c_str(), a->second, tool.c_str(), b->second,
                            b->second / a->second);
        }
    }

private:
    std::map<std::string, double> ms_;
};

} // namespace

int main(int argc, char** argv) { return RunBenchmarksWithRatios<RatioReporter>(argc, argv, Register, Files); }
