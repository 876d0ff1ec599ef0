// Thumbnails of the formats read through libraries: a 1600 × 1200 photo-like picture as a
// HEIC file with a stored 320 × 240 thumbnail (as phones write them), an AVIF file without
// one, a JPEG XL file and a camera RAW (DNG) file with a full-size JPEG preview. Ours is the
// reader asked for a 79 × 59 thumbnail; beside it the libraries' own tools on the same file
// (heif-thumbnailer -s 80, djxl, simple_dcraw -e, which only extracts the preview; a
// separate process per run, so their start-up is included). The ratio tool / ours is printed
// at the end of the run.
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
#include "codecs/heif_codec.h"
#include "codecs/jxl_codec.h"
#include "picture/raw_picture.h"
#include "platform/kernel/file_io.h"
#include "tests/support/dng_builder.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;
constexpr std::int16_t kBoxCx = 79;
// The 4:3 picture keeps its shape in this box: 79 wide gives 79 * 1200 / 1600 = 59.25, so 59 high.
constexpr std::int16_t kBoxCy = 59;

// The files are made on the first call and shared by all later ones. The order inside matters: the
// PPM comes first, the PNG is made from it, the HEIC, AVIF and JPEG XL encoders read the PNG, and
// the DNG needs the JPEG made from the PPM.
BenchFiles& Files()
{
    static BenchFiles f = [] {
        BenchFiles fx("vellumi-new-formats-bench-");
        WriteDibAsPpm(MakePhotoLikeDib(kWidth, kHeight, 6, 5, 11), fx.Path("rgb.ppm"));
        // The tool reads and writes standard streams, so a shell is needed for the redirections;
        // the single quotes keep a path with spaces in one piece.
        RunTool({"sh", "-c", "pnmtopng < '" + fx.Path("rgb.ppm") + "' > '" + fx.Path("rgb.png") + "'"}, "");
        // Each file written by its library's own encoder.
        RunTool({"heif-enc", "-q", "80", "-t", "320", fx.Path("rgb.png"), "-o", fx.Path("photo.heic")}, "");
        RunTool({"heif-enc", "-q", "80", fx.Path("rgb.png"), "-o", fx.Path("photo.avif")}, "");
        RunTool({"cjxl", "-d", "1", fx.Path("rgb.png"), fx.Path("photo.jxl")}, "");
        RunTool({"sh", "-c", "cjpeg -quality 90 '" + fx.Path("rgb.ppm") + "' > '" + fx.Path("preview.jpg") + "'"}, "");
        dng_test::RawFile raw;
        raw.width = kWidth;
        raw.height = kHeight;
        // The preview gets the same 1600 x 1200 as the raw picture, so both the reader and
        // simple_dcraw have a full-size JPEG to take out.
        raw.preview = dng_test::RawFile::Preview::kJpeg;
        raw.previewWidth = kWidth;
        raw.previewHeight = kHeight;
        if (const auto jpeg = ReadWholeFile(fx.Path("preview.jpg")))
            raw.previewBytes = *jpeg;
        WriteWholeFile(fx.Path("photo.dng"), dng_test::BuildRaw(raw));
        return fx;
    }();
    return f;
}

template <typename Read>
void ReadBench(benchmark::State& state, const std::string& file, Read read)
{
    ReadFileBench(state, Files().Path(file), read);
}

void ToolBench(benchmark::State& state, std::vector<std::string> argv)
{
    // The vector is this call's own copy of the registered arguments, so moving it away leaves the
    // next call of the same benchmark intact.
    ToolOnFilesBench(state, Files(), std::move(argv));
}

GlobalBlock ReadHeifThumbnail(const std::string& path) { return ReadHeifFile(path, {kBoxCx, kBoxCy}); }
// Unlike the HEIF and RAW readers this one is called without a box; djxl, its counterpart, is
// given no size either.
GlobalBlock ReadJxl(const std::string& path) { return ReadJxlFile(path); }
GlobalBlock ReadRawThumbnail(const std::string& path)
{
    ReadRequest request;
    request.thumbnailCx = kBoxCx;
    request.thumbnailCy = kBoxCy;
    return ReadRawPicture(path, request);
}

// Each pair is our benchmark and the tool it is held against. Both strings must equal the names
// given in Register letter for letter, since they are the keys looked up in the reporter's
// results; a pair with a misspelt name drops out of the table without a message.
const std::vector<std::pair<std::string, std::string>> kPairs = {
    {"thumbnail/heic", "tool/heif-thumbnailer-heic"},
    {"thumbnail/avif", "tool/heif-thumbnailer-avif"},
    {"thumbnail/jxl", "tool/djxl"},
    {"thumbnail/raw", "tool/simple_dcraw-e"},
};

void Register()
{
    // Both sides of a pair get the same settings. Real time is essential here: the tools work in
    // child processes, whose work this process's own CPU time would not show. The millisecond unit
    // is also what the reporter's table relies on.
    auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime(); };
    ms(benchmark::RegisterBenchmark("thumbnail/heic",
                                    [](benchmark::State& s) { ReadBench(s, "photo.heic", ReadHeifThumbnail); }));
    ms(benchmark::RegisterBenchmark(
        "tool/heif-thumbnailer-heic", ToolBench,
        std::vector<std::string>{"heif-thumbnailer", "-s", "80", "@photo.heic", "@out-heic.png"}));
    ms(benchmark::RegisterBenchmark("thumbnail/avif",
                                    [](benchmark::State& s) { ReadBench(s, "photo.avif", ReadHeifThumbnail); }));
    ms(benchmark::RegisterBenchmark(
        "tool/heif-thumbnailer-avif", ToolBench,
        std::vector<std::string>{"heif-thumbnailer", "-s", "80", "@photo.avif", "@out-avif.png"}));
    ms(benchmark::RegisterBenchmark("thumbnail/jxl", [](benchmark::State& s) { ReadBench(s, "photo.jxl", ReadJxl); }));
    // One thread keeps djxl from spreading its decoding over the cores, which would make its real
    // time depend on the machine's core count.
    ms(benchmark::RegisterBenchmark("tool/djxl", ToolBench,
                                    std::vector<std::string>{"djxl", "@photo.jxl", "@out.ppm", "--num_threads=1"}));
    ms(benchmark::RegisterBenchmark("thumbnail/raw",
                                    [](benchmark::State& s) { ReadBench(s, "photo.dng", ReadRawThumbnail); }));
    ms(benchmark::RegisterBenchmark("tool/simple_dcraw-e", ToolBench,
                                    std::vector<std::string>{"simple_dcraw", "-e", "@photo.dng"}));
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The key is the bare registered name, without the suffixes for minimum time and real time
        // that the full run name carries. A failed run leaves no entry, and a later run of the
        // same name replaces the earlier figure. The adjusted time is per iteration in the
        // benchmark's own unit, thus milliseconds.
        for (const auto& r : runs)
            if (!r.error_occurred)
                ms_[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const
    {
        std::printf("\nms per thumbnail of a %d x %d picture, ours and the tool (process start-up included), "
                    "ratio tool / ours:\n",
                    kWidth, kHeight);
        for (const auto& [ours, tool] : kPairs) {
            const auto a = ms_.find(ours);
            const auto b = ms_.find(tool);
            // A ratio needs both sides, so a pair is left out when a filter or a failure has
            // removed one of them. With 4 ms for ours and 10 ms for the tool the last column shows
            // 2.50, and above 1 ours is the faster.
            if (a != ms_.end() && b != ms_.end())
                std::printf("  %-16s %8.2f   %-28s %8.2f   %6.2f\n", ours.c_str(), a->second, tool.c_str(), b->second,
                            b->second / a->second);
        }
    }

private:
    std::map<std::string, double> ms_;
};

} // namespace

// Files is handed over as a function and not called here, so no picture is encoded before
// something first asks for the set.
int main(int argc, char** argv) { return RunBenchmarksWithRatios<RatioReporter>(argc, argv, Register, Files); }
