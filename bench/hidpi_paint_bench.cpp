// The paint of a whole mosaic window (800 x 600 units, its thumbnails loaded) on a screen of
// device pixel ratio 1 and of ratio 2, where the surface holds four times the pixels and every
// thumbnail is made at twice the stored size, and on ratio 1 with the cache of ratio 2 (every
// thumbnail reduced smoothly as it is painted); compare them in one run:
//   bench_hidpi_paint_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "mosaic/mosaic_wnd.h"
#include "mosaic/slide_file.h"
#include "mosaic/thumbnail_maker.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/file_io.h"
#include "platform/user/message_loop.h"
#include "platform/user/window.h"
#include "platform/user/window_paint.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPictures = 60;
constexpr int kPictureCx = 400;
constexpr int kPictureCy = 300;

// A 24-bit BMP of 400 x 300 with a pattern of its own per index.
std::vector<std::uint8_t> Picture(int index)
{
    const std::uint32_t stride = (kPictureCx * 3 + 3) & ~3u;
    std::vector<std::uint8_t> file(54 + static_cast<std::size_t>(stride) * kPictureCy);
    file[0] = 'B';
    file[1] = 'M';
    StoreU32LE(file.data() + 2, static_cast<std::uint32_t>(file.size()));
    StoreU32LE(file.data() + 10, 54);
    StoreU32LE(file.data() + 14, 40);
    StoreU32LE(file.data() + 18, kPictureCx);
    StoreU32LE(file.data() + 22, kPictureCy);
    StoreU16LE(file.data() + 26, 1);
    StoreU16LE(file.data() + 28, 24);
    for (int y = 0; y < kPictureCy; ++y)
        for (int x = 0; x < kPictureCx; ++x) {
            std::uint8_t* p = file.data() + 54 + static_cast<std::size_t>(y) * stride + 3 * x;
            p[0] = static_cast<std::uint8_t>(x + index * 11);
            p[1] = static_cast<std::uint8_t>(y * 2 + index);
            p[2] = static_cast<std::uint8_t>((x ^ y) + index * 5);
        }
    return file;
}

std::string Directory()
{
    static const std::string dir = [] {
        const fs::path d = fs::temp_directory_path() / "vellumi-hidpi-paint-bench";
        fs::create_directories(d / "pictures");
        for (int i = 0; i < kPictures; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "p%03d.bmp", i);
            const fs::path path = d / "pictures" / name;
            if (!fs::exists(path))
                WriteWholeFile(path.string(), Picture(i));
        }
        return d.string();
    }();
    return dir;
}

LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The thumbnails of every picture in the cache, made for a screen of the ratio.
void MakeCache(const std::string& cacheRoot, double ratio)
{
    for (int i = 0; i < kPictures; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/pictures/p%03d.bmp", i);
        ThumbnailRequest request;
        request.path = Directory() + name;
        request.cacheRoot = cacheRoot;
        request.storedCx = 80;
        request.storedCy = 60;
        request.boxCx = 80;
        request.boxCy = 60;
        request.pixelRatio = ratio;
        std::int16_t fromCache = 0;
        MakeThumbnail(request, &fromCache);
    }
}

void PaintTheMosaic(benchmark::State& state)
{
    const double ratio = static_cast<double>(state.range(0));
    const std::string cacheRoot = Directory() + "/TEMP" + std::to_string(state.range(1));
    if (state.range(1) != state.range(0)) // the cache of that ratio, made first
        MakeCache(cacheRoot, static_cast<double>(state.range(1)));
    const ScopedPixelRatio screen(ratio);
    WNDCLASS parentClass;
    parentClass.lpfnWndProc = ParentProc;
    parentClass.lpszClassName = "HiDpiBenchParent";
    RegisterClass(parentClass);
    HWND parent = CreateWindow("HiDpiBenchParent", "bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 820, 640, nullptr,
                               nullptr, nullptr, nullptr);
    {
        auto mosaic = std::make_unique<MosaicWnd>();
        mosaic->Create(parent, WS_CHILD | WS_CLIPSIBLINGS | WS_GROUP, 0, 0, 0, 0);
        mosaic->ApplyMainMosaicSettings(80, 60, 80, 60, 1);
        mosaic->SetCacheRoot(cacheRoot.c_str());
        mosaic->Show();
        mosaic->Move(0, 0, 800, 600);
        mosaic->ShowFiles(Directory() + "/pictures/*.bmp", true);
        for (int tick = 0; tick < 100000 && mosaic->Loader().timerRunning; ++tick)
            SendMessage(mosaic->GetGridWindow(), WM_TIMER, kLoaderTimer, 0);
        PumpMessages();
        const HWND grid = mosaic->GetGridWindow();
        for (auto _ : state) {
            InvalidateRect(grid, nullptr, TRUE);
            UpdateWindow(grid);
        }
        state.counters["surface_pixels"] = static_cast<double>(800 * 600) * ratio * ratio;
    }
    DestroyWindow(parent);
    PumpMessages();
    UnregisterClass("HiDpiBenchParent", nullptr);
}

} // namespace

// The screen's ratio and the ratio the cache was made for.
BENCHMARK(PaintTheMosaic)->Args({1, 1})->Args({2, 2})->Args({1, 2})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarksOffscreen(argc, argv); }
