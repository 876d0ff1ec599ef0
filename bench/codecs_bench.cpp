// Reading and writing a 1024 × 768 picture in each codec and mode, and beside each the same
// conversion by netpbm or libtiff on the same file (a separate process per run, so the
// tools' start-up is included). The ratio tool / ours is printed at the end of the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_pictures.h"
#include "bench/bench_support.h"
#include "bench/tool_process.h"
#include "codecs/gif_codec.h"
#include "codecs/gif_lzw_encoder.h"
#include "codecs/pcx_codec.h"
#include "codecs/photo_cd.h"
#include "codecs/tiff_reader.h"
#include "codecs/tiff_writer.h"
#include "dib/color_reduction.h"
#include "dib/dib_header.h"
#include "dib/packed_dib.h"
#include "platform/kernel/file_io.h"
#include "platform/user/dialogs/message_box.h"

namespace {

// Times reads and writes of one picture in this process and runs of command-line tools on the same
// picture, then prints a ratio for each pair. The first call of Files() makes the picture and
// writes the input files, which the benchmarks then find by name in the scratch folder. Register
// ties names to functions, RatioReporter collects times under those names, and PrintRatios joins
// them through kPairs, so a name must be spelt alike in Register and kPairs. The folder goes after
// the ratios are printed.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The writers take their source from these blocks in memory, while the readers and the tools use
// the files made from them. The folder has no clean-up of its own: RunBenchmarksWithRatios removes
// it.
struct Fixture : BenchFiles {
    using BenchFiles::BenchFiles;
    GlobalBlock rgb;     // 24 bits
    GlobalBlock indexed; // 8 bits, its quantised form
};

// Built once, by whichever caller comes first, and shared by reference from then on. The benchmark
// bodies call it ahead of their loops, so that making the files is not timed.
Fixture& Files()
{
    static Fixture f = [] {
        Fixture fx("vellumi-codecs-bench-");
        fx.rgb = MakePhotoLikeDib(kWidth, kHeight, 4, 3, 7);
        fx.indexed = QuantizeDib(fx.rgb);
        WriteDibAsPpm(fx.rgb, fx.Path("rgb.ppm"));
        // The quantised picture has at most 256 colours, so pamtogif can take it as it is and both
        // GIF writers start from the same pixels.
        WriteDibAsPpm(fx.indexed, fx.Path("indexed.ppm"));
        WriteGifFile(fx.Path("indexed.gif"), fx.indexed, GifExportSettings{});
        PcxExportSettings pcx;
        WritePcxFile(fx.Path("rgb.pcx"), fx.rgb, pcx);
        TiffExportSettings tiff;
        // The numbers are TIFF compression tags: 1 is uncompressed, 5 LZW and 32773 PackBits. The
        // names become part of the file names, such as rgb-lzw.tif, which Register builds again in
        // the same way.
        for (auto [name, compression] : {std::pair<const char*, int>{"none", 1}, {"lzw", 5}, {"packbits", 32773}}) {
            tiff.compression = compression;
            WriteTiffFile(fx.Path(std::string("rgb-") + name + ".tif"), fx.rgb, tiff);
        }
        // The loop left PackBits in the settings, so the compression goes back to 1 to give tiffcp
        // an uncompressed source.
        tiff.compression = 1;
        WriteTiffFile(fx.Path("indexed.tif"), fx.indexed, tiff);
        // tiffcp makes this file because "lzw:2" asks for LZW with horizontal differencing, which
        // the settings used above do not select.
        RunTool({"tiffcp", "-c", "lzw:2", fx.Path("indexed.tif"), fx.Path("indexed-pred2.tif")}, "");
        // A made-up Photo CD file just long enough for its 768 × 512 image: one luma byte per
        // pixel plus two chroma planes of a quarter size each, 589824 bytes in all, starting at
        // 0x30000.
        std::vector<std::uint8_t> pcd(0x30000 + 768 * 512 * 3 / 2);
        std::memcpy(&pcd[2048], "PCD_IPI", 7);
        // Fills the image with a repeating ramp of values from 0 to 250, so that the decoder gets
        // varied samples; the first byte is 196608 * 7 % 251 = 23 and the next 30.
        for (std::size_t i = 0x30000; i < pcd.size(); ++i)
            pcd[i] = static_cast<std::uint8_t>(i * 7 % 251);
        WriteWholeFile(fx.Path("base.pcd"), pcd);
        return fx;
    }();
    return f;
}

// The handler is static, so it is installed on the first call and stays until the process ends. It
// answers a message box with its default button, so that a benchmark does not wait for a user.
void Quiet()
{
    static ScopedMessageBoxHandler quiet([](const MessageBoxRequest& r) { return DefaultMessageBoxButton(r.flags); });
}

// Needs a read that returns a block testing false on failure. The path is worked out before the
// loop, which leaves only the read, the check and the release of the block in the measured time.
template <typename Read>
void ReadBench(benchmark::State& state, const std::string& file, Read read)
{
    Quiet();
    const std::string path = Files().Path(file);
    for (auto _ : state) {
        GlobalBlock dib = read(path);
        if (!dib)
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(dib.data());
    }
}

// The write must return 1 for success; another value marks the benchmark as failed. Each iteration
// writes to the same path, so from the second one on the file already exists.
template <typename Write>
void WriteBench(benchmark::State& state, const GlobalBlock& dib, const std::string& file, Write write)
{
    Quiet();
    const std::string path = Files().Path(file);
    for (auto _ : state)
        if (write(path, dib) != 1)
            state.SkipWithError("not written");
}

// The arguments come by value because those starting with "@" are rewritten in place: "@rgb.pcx"
// becomes the path of rgb.pcx in the scratch folder. A non-empty input names a file there for the
// tool's standard input; an empty one gives the tool no input file.
void ToolBench(benchmark::State& state, std::vector<std::string> argv, const std::string& input)
{
    Files();
    for (auto& a : argv)
        if (a.rfind("@", 0) == 0)
            a = Files().Path(a.substr(1));
    const std::string in = input.empty() ? "" : Files().Path(input);
    // One variable serves all iterations, and the division below treats it as their sum in
    // seconds: 0.5 s over 10 iterations gives 50 ms per run.
    double cpu = 0;
    for (auto _ : state)
        if (RunTool(argv, in, &cpu) != 0)
            state.SkipWithError("tool failed");
    // The tool's own CPU time per run, in ms (the CPU column shows only this process's).
    state.counters["tool_cpu_ms"] = benchmark::Counter(cpu * 1000 / static_cast<double>(state.iterations()));
}

void GifRead(benchmark::State& s) { ReadBench(s, "indexed.gif", ReadGifFile); }
void GifWrite(benchmark::State& s)
{
    WriteBench(s, Files().indexed, "out.gif",
               [](const std::string& path, const GlobalBlock& dib) { return WriteGifFile(path, dib, {}); });
}
// The GIF writer's LZW coder alone on 1024 × 768 indices: the photo-like picture's, and
// noise, whose codes each get many extensions.
void GifLzwEncode(benchmark::State& state, bool noise)
{
    std::vector<std::uint8_t> indices(kWidth * kHeight);
    if (noise) {
        // The fixed seed gives the same noise in every run, so times and sizes can be compared.
        // The top byte is used because the low bits of such a generator repeat after short
        // periods; the first index is 61.
        std::uint32_t seed = 7;
        for (auto& v : indices) {
            seed = seed * 1664525 + 1013904223;
            v = static_cast<std::uint8_t>(seed >> 24);
        }
    } else {
        // A plain copy works only because rows of 1024 one-byte pixels are already a multiple of
        // four bytes. With a width such as 1023 the row padding would get in among the indices.
        const auto pixels = DibPixelData(Files().indexed.bytes());
        std::copy_n(pixels.begin(), indices.size(), indices.begin());
    }
    std::vector<std::uint8_t> data;
    for (auto _ : state) {
        // Clearing keeps the vector's capacity, so later iterations measure the coding and not the
        // growth of the buffer.
        data.clear();
        EncodeGifImageData(8, indices, data);
        benchmark::DoNotOptimize(data.data());
    }
    // The size after the last iteration stands for all of them, since the input does not change.
    state.counters["bytes"] = static_cast<double>(data.size());
}
void PcxRead(benchmark::State& s)
{
    ReadBench(s, "rgb.pcx", [](const std::string& p) { return ReadPcxFile(p); });
}
void PcxWrite(benchmark::State& s)
{
    WriteBench(s, Files().rgb, "out.pcx",
               [options = PcxExportSettings{}](const std::string& path, const GlobalBlock& dib) mutable {
                   return WritePcxFile(path, dib, options);
               });
}
void TiffRead(benchmark::State& s, const char* file)
{
    ReadBench(s, file, [](const std::string& p) { return ReadTiffFile(p); });
}
void TiffWrite(benchmark::State& s, int compression)
{
    TiffExportSettings options;
    // The lambda below holds the options by reference, which is enough because WriteBench finishes
    // before they go out of scope.
    options.compression = compression;
    WriteBench(s, Files().rgb, "out.tif", [&options](const std::string& path, const GlobalBlock& dib) {
        return WriteTiffFile(path, dib, options);
    });
}
void PhotoCdRead(benchmark::State& s)
{
    ReadBench(s, "base.pcd", [](const std::string& p) { return ReadPhotoCdFile(p, kPhotoCdLargest); });
}

// Pairs of (ours, tool) by name, for the ratios.
const std::vector<std::pair<std::string, std::string>> kPairs = {
    {"read/gif8", "tool/giftopnm"},
    {"write/gif8", "tool/pamtogif"},
    {"read/pcx24-rle", "tool/pcxtoppm"},
    {"write/pcx24-rle", "tool/ppmtopcx-24bit"},
    {"read/tif24-none", "tool/tifftopnm-none"},
    {"read/tif24-lzw", "tool/tifftopnm-lzw"},
    {"read/tif24-packbits", "tool/tifftopnm-packbits"},
    {"read/tif8-lzw-predictor2", "tool/tifftopnm-lzw-predictor2"},
    {"write/tif24-none", "tool/pnmtotiff-none"},
    {"write/tif24-lzw", "tool/pnmtotiff-lzw"},
    {"write/tif24-lzw", "tool/tiffcp-lzw"},
    {"write/tif24-packbits", "tool/pnmtotiff-packbits"},
};

void Register()
{
    // Real time decides how many iterations run. A tool works in a process of its own, so this
    // process's CPU time stays small and would call for far too many runs to reach half a second.
    auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime(); };
    ms(benchmark::RegisterBenchmark("read/gif8", GifRead));
    ms(benchmark::RegisterBenchmark("tool/giftopnm", ToolBench, std::vector<std::string>{"giftopnm", "@indexed.gif"},
                                    ""));
    ms(benchmark::RegisterBenchmark("write/gif8", GifWrite));
    ms(benchmark::RegisterBenchmark("encode/gif8-lzw", GifLzwEncode, false));
    ms(benchmark::RegisterBenchmark("encode/gif8-lzw-noise", GifLzwEncode, true));
    ms(benchmark::RegisterBenchmark("tool/pamtogif", ToolBench, std::vector<std::string>{"pamtogif"}, "indexed.ppm"));
    ms(benchmark::RegisterBenchmark("read/pcx24-rle", PcxRead));
    ms(benchmark::RegisterBenchmark("tool/pcxtoppm", ToolBench, std::vector<std::string>{"pcxtoppm", "@rgb.pcx"}, ""));
    ms(benchmark::RegisterBenchmark("write/pcx24-rle", PcxWrite));
    ms(benchmark::RegisterBenchmark("tool/ppmtopcx-24bit", ToolBench, std::vector<std::string>{"ppmtopcx", "-24bit"},
                                    "rgb.ppm"));
    for (const char* mode : {"none", "lzw", "packbits"}) {
        // Captured by value below, because the benchmark runs after this loop and its strings are
        // gone.
        const std::string file = std::string("rgb-") + mode + ".tif";
        ms(benchmark::RegisterBenchmark(("read/tif24-" + std::string(mode)).c_str(),
                                        [file](benchmark::State& s) { TiffRead(s, file.c_str()); }));
        ms(benchmark::RegisterBenchmark(("tool/tifftopnm-" + std::string(mode)).c_str(), ToolBench,
                                        std::vector<std::string>{"tifftopnm", "@" + file}, ""));
    }
    ms(benchmark::RegisterBenchmark("read/tif8-lzw-predictor2",
                                    [](benchmark::State& s) { TiffRead(s, "indexed-pred2.tif"); }));
    ms(benchmark::RegisterBenchmark("tool/tifftopnm-lzw-predictor2", ToolBench,
                                    std::vector<std::string>{"tifftopnm", "@indexed-pred2.tif"}, ""));
    for (auto [mode, compression] : {std::pair<const char*, int>{"none", 1}, {"lzw", 5}, {"packbits", 32773}}) {
        // A plain copy, since a lambda cannot capture a structured binding before C++20.
        const int c = compression;
        ms(benchmark::RegisterBenchmark(("write/tif24-" + std::string(mode)).c_str(),
                                        [c](benchmark::State& s) { TiffWrite(s, c); }));
        ms(benchmark::RegisterBenchmark(("tool/pnmtotiff-" + std::string(mode)).c_str(), ToolBench,
                                        std::vector<std::string>{"pnmtotiff", std::string("-") + mode}, "rgb.ppm"));
    }
    // libtiff's own LZW encoder on the same pixels, from the uncompressed file.
    ms(benchmark::RegisterBenchmark("tool/tiffcp-lzw", ToolBench,
                                    std::vector<std::string>{"tiffcp", "-c", "lzw", "@rgb-none.tif", "@out-tiffcp.tif"},
                                    ""));
    ms(benchmark::RegisterBenchmark("read/pcd-base", PhotoCdRead));
}

// Keeps the time per iteration of every run for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Failed runs are left out of the maps, so their pairs drop out of the ratios, but the console
    // table still gets every run.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& r : runs)
            if (!r.error_occurred) {
                // The key is the bare registered name; the full run name also carries suffixes
                // such as "/real_time" and would not match kPairs. The time is per iteration in
                // the benchmark's unit, milliseconds here.
                ms_[r.run_name.function_name] = r.GetAdjustedRealTime();
                const auto tool = r.counters.find("tool_cpu_ms");
                cpu_[r.run_name.function_name] = tool != r.counters.end() ? tool->second.value : r.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
    // A pair is printed only when both sides were measured, so a filtered run gives a shorter
    // list. With 10 ms for ours and 25 ms for the tool the ratio is 2.50; above 1 means ours is
    // faster.
    void PrintRatios() const
    {
        std::printf("\nms per picture, ours and the tool (process start-up included), ratio tool / ours; the same in "
                    "CPU ms:\n");
        for (const auto& [ours, tool] : kPairs) {
            // Checking ms_ is enough for the at() calls on cpu_, because ReportRuns fills both
            // maps under the same key.
            const auto a = ms_.find(ours);
            const auto b = ms_.find(tool);
            if (a != ms_.end() && b != ms_.end())
                std::printf("  %-26s %8.2f   %-30s %8.2f   %6.2f   CPU ms %7.2f / %7.2f = %5.2f\n", ours.c_str(),
                            a->second, tool.c_str(), b->second, b->second / a->second, cpu_.at(ours), cpu_.at(tool),
                            cpu_.at(tool) / cpu_.at(ours));
        }
        const auto pcd = ms_.find("read/pcd-base");
        if (pcd != ms_.end())
            std::printf("  %-26s %8.2f   (no Photo CD decoder in netpbm or libtiff)\n", "read/pcd-base", pcd->second);
    }

private:
    std::map<std::string, double> ms_;
    std::map<std::string, double> cpu_; // CPU ms per picture: ours, or the tool process's
};

} // namespace

// Files is passed as a function, not called here, so the fixture is not built before the
// benchmarks start.
int main(int argc, char** argv) { return RunBenchmarksWithRatios<RatioReporter>(argc, argv, Register, Files); }
