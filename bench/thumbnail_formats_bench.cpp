// Thumbnails of 80 × 60 per format, side by side in one run: the thumbnail as the mosaic makes
// it (reduced while decoding), the same with the shared thumbnail written as by default, the
// same thumbnail from the whole decode, and the library's own
// decode of the file alone (libpng's rows, libwebp's scaled decode, the BMP file's bytes; for
// TIFF, PCX and GIF our own reader's whole decode), each from a file of 1600 × 1200. CPU per picture on one thread and
// on every core, the memory budget's peak per picture as a counter. At the end: thumbnail / library decode, per format,
// with the core count and the load.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <png.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <webp/decode.h>

#include "bench/bench_pictures.h"
#include "bench/bench_support.h"
#include "bench/tool_process.h"
#include "codecs/png_codec.h"
#include "dib/dib_header.h"
#include "mosaic/shared_thumbnails.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/kernel/decode_budget.h"
#include "picture/formats.h"
#include "platform/kernel/file_io.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

BenchFiles& Files()
{
    static BenchFiles f = [] {
        BenchFiles fx("vellumi-thumbnail-formats-");
        const GlobalBlock rgb = MakePhotoLikeDib(kWidth, kHeight, 6, 5, 11);
        WriteDibAsPpm(rgb, fx.Path("rgb.ppm"));
        RunTool({"sh", "-c", "pnmtopng < '" + fx.Path("rgb.ppm") + "' > '" + fx.Path("rgb.png") + "'"}, "");
        RunTool(
            {"sh", "-c", "pnmtopng -interlace < '" + fx.Path("rgb.ppm") + "' > '" + fx.Path("interlaced.png") + "'"},
            "");
        RunTool({"cwebp", "-quiet", "-q", "80", fx.Path("rgb.ppm"), "-o", fx.Path("lossy.webp")}, "");
        RunTool({"sh", "-c", "ppmtobmp < '" + fx.Path("rgb.ppm") + "' > '" + fx.Path("rgb.bmp") + "' 2>/dev/null"}, "");
        RunTool(
            {"sh", "-c", "pnmtotiff -lzw < '" + fx.Path("rgb.ppm") + "' > '" + fx.Path("rgb.tif") + "' 2>/dev/null"},
            "");
        RunTool({"sh", "-c", "ppmtopcx < '" + fx.Path("rgb.ppm") + "' > '" + fx.Path("rgb.pcx") + "' 2>/dev/null"}, "");
        RunTool({"sh", "-c",
                 "pnmquant 256 < '" + fx.Path("rgb.ppm") + "' 2>/dev/null | ppmtogif -interlace > '" +
                     fx.Path("interlaced.gif") + "' 2>/dev/null"},
                "");
        return fx;
    }();
    return f;
}

std::vector<std::uint8_t> Bytes(const std::string& name)
{
    auto bytes = ReadWholeFile(Files().Path(name));
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}

// With `shared`, as by default: the desktop's shared thumbnail (128 pixels) is written too,
// into a directory of the thread's own, and removed again so that the next one is made anew.
void Thumbnail(benchmark::State& state, const std::string& file, ThumbnailDecode way, bool shared = false)
{
    const std::string path = Files().Path(file);
    const std::string sharedRoot = Files().Path("thumbnails-" + std::to_string(state.thread_index()));
    const std::string sharedFile = SharedThumbnailPath(sharedRoot, "normal", path);
    DecodeBudget::Process().ResetPeak();
    for (auto _ : state) {
        std::int16_t fromCache = 0;
        const auto thumbnail = ThumbnailPicture::MakeDetached(path.c_str(), nullptr, 80, 60, 0, &fromCache,
                                                              shared ? sharedRoot.c_str() : nullptr, 1.0, way);
        if (!thumbnail || !thumbnail->valid || thumbnail->width > 80 || thumbnail->height > 60 ||
            (shared && (!thumbnail->sharedWritten || ::unlink(sharedFile.c_str()) != 0)))
            state.SkipWithError("no thumbnail");
    }
    // Blocks of 1 MB and more; the threads of a run share the budget, so this is per worker
    // only for one thread.
    state.counters["budget_peak_MB"] = static_cast<double>(DecodeBudget::Process().Peak()) / (1 << 20);
}

// libpng's decode of every row, from the file read into memory, with the transformations the
// reader asks for (blue-green-red), into one row: the floor of any PNG thumbnail.
void LibpngRows(benchmark::State& state, const std::string& file)
{
    const std::vector<std::uint8_t> bytes = Bytes(file);
    for (auto _ : state) {
        const auto source = ReadWholeFile(Files().Path(file));
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!source || !png_image_begin_read_from_memory(&image, source->data(), source->size())) {
            state.SkipWithError("libpng");
            continue;
        }
        image.format = PNG_FORMAT_BGR;
        std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            state.SkipWithError("libpng");
        benchmark::DoNotOptimize(pixels.data());
    }
}

// libwebp's decode scaled to the size the thumbnail asks for (the file read first).
void LibwebpScaled(benchmark::State& state, const std::string& file)
{
    const auto scaled = ScaledDecodeSize(kWidth, kHeight, {80, 60, 1});
    for (auto _ : state) {
        const auto source = ReadWholeFile(Files().Path(file));
        WebPDecoderConfig config;
        if (!source || !scaled || !WebPInitDecoderConfig(&config)) {
            state.SkipWithError("libwebp");
            continue;
        }
        config.options.use_scaling = 1;
        config.options.scaled_width = scaled->width;
        config.options.scaled_height = scaled->height;
        config.output.colorspace = MODE_BGR;
        if (WebPDecode(source->data(), source->size(), &config) != VP8_STATUS_OK)
            state.SkipWithError("libwebp");
        WebPFreeDecBuffer(&config.output);
    }
}

// The BMP file's bytes: the least any BMP reader does.
void FileBytes(benchmark::State& state, const std::string& file)
{
    for (auto _ : state) {
        const auto source = ReadWholeFile(Files().Path(file));
        if (!source)
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(source->data());
    }
}

// Our own readers are the floor of the formats without a library: the reader's decode of the
// whole picture into its packed DIB, without a thumbnail.
void OwnReader(benchmark::State& state, const std::string& file)
{
    const std::string path = Files().Path(file);
    const PictureFormat* format = FormatToRead(path);
    for (auto _ : state) {
        const GlobalBlock dib = format && format->read ? format->read(path, ReadRequest{}) : GlobalBlock{};
        if (!dib)
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(dib.data());
    }
}

struct Format {
    std::string name;
    std::string file;
    void (*floor)(benchmark::State&, const std::string&);
};
const std::vector<Format> kFormats = {
    {"png", "rgb.png", LibpngRows},
    {"png-interlaced", "interlaced.png", LibpngRows},
    {"webp-lossy", "lossy.webp", LibwebpScaled},
    {"bmp", "rgb.bmp", FileBytes},
    {"tiff-lzw", "rgb.tif", OwnReader},
    {"pcx", "rgb.pcx", OwnReader},
    {"gif-interlaced", "interlaced.gif", OwnReader},
};

int Cores()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}

void Register()
{
    for (const int threads : {1, Cores()}) {
        auto setup = [threads](benchmark::internal::Benchmark* b) {
            b->Unit(benchmark::kMillisecond)->MinTime(0.5)->Threads(threads)->UseRealTime()->MeasureProcessCPUTime();
        };
        for (const Format& f : kFormats) {
            const std::string file = f.file;
            const auto floor = f.floor;
            setup(benchmark::RegisterBenchmark(("thumbnail/" + f.name).c_str(), [file](benchmark::State& s) {
                Thumbnail(s, file, ThumbnailDecode::kReduced);
            }));
            setup(benchmark::RegisterBenchmark(("shared/" + f.name).c_str(), [file](benchmark::State& s) {
                Thumbnail(s, file, ThumbnailDecode::kReduced, true);
            }));
            setup(benchmark::RegisterBenchmark(("whole/" + f.name).c_str(), [file](benchmark::State& s) {
                Thumbnail(s, file, ThumbnailDecode::kWhole);
            }));
            setup(benchmark::RegisterBenchmark(("library/" + f.name).c_str(),
                                               [file, floor](benchmark::State& s) { floor(s, file); }));
        }
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& r : runs)
            if (!r.error_occurred)
                cpu_[r.benchmark_name()] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const
    {
        double load[3] = {0, 0, 0};
        if (::getloadavg(load, 3) < 1)
            load[0] = -1;
        std::printf("\n%d cores, load average %.2f; CPU per picture (process CPU over the iterations):\n", Cores(),
                    load[0]);
        std::printf("%-22s %8s %18s %18s %18s\n", "format", "threads", "thumbnail/library", "shared/library",
                    "whole/library");
        for (const int threads : {1, Cores()}) {
            const std::string suffix = "/min_time:0.500/process_time/real_time/threads:" + std::to_string(threads);
            for (const Format& f : kFormats) {
                const auto at = [&](const std::string& what) {
                    const auto it = cpu_.find(what + "/" + f.name + suffix);
                    return it == cpu_.end() ? 0.0 : it->second;
                };
                const double library = at("library");
                if (library <= 0)
                    continue;
                std::printf("%-22s %8d %18.2f %18.2f %18.2f\n", f.name.c_str(), threads, at("thumbnail") / library,
                            at("shared") / library, at("whole") / library);
            }
        }
    }

private:
    std::map<std::string, double> cpu_;
};

} // namespace

int main(int argc, char** argv) { return RunBenchmarksWithRatios<RatioReporter>(argc, argv, Register, Files); }
