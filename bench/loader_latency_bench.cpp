// How long a key waits while the main mosaic loads a directory of 100 PNGs of 4000 x 3000
// with an empty thumbnail cache: a key is pressed every 50 ms (queued like typing during a
// freeze) and counted from the moment it was pressed to the moment the mosaic's notify window
// handles it (median and maximum; the goal is a maximum under 100 ms). Each run also reports
// the resident size at the start, its peak, after the directory, and after going back to a
// directory of 40 small pictures (the goal is at most twice the start), and how long the
// mosaic takes to go (as at Quit) while the large directory loads again with an empty cache.
//
// Three runs, each in a process of its own so that their memory figures stand apart:
//   WindowThread  the loader alone, decoding one picture per tick on the window thread, with
//                 the heap as it comes (the program before its decoder pool);
//   PoolPlainHeap the decoder pool, the heap as it comes;
//   Pool          the decoder pool with large blocks kept out of the heap (the program).
// The pictures stay in the temporary directory between runs (about 2 GB).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_pictures.h"
#include "codecs/png_codec.h"
#include "mosaic/decoder_pool.h"
#include "mosaic/mosaic_messages.h"
#include "mosaic/mosaic_wnd.h"
#include "mosaic/thumbnail_workers.h"
#include "platform/kernel/memory_trim.h"
#include "platform/shell/application.h"
#include "platform/user/input.h"
#include "platform/user/message_loop.h"
#include "platform/user/timer.h"
#include "platform/user/window.h"
#include "platform/user/window_paint.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kLargePictures = 100;
constexpr int kSmallPictures = 40;
constexpr auto kKeyEvery = std::chrono::milliseconds(50);
constexpr std::uintptr_t kKeyTimer = 7;

std::string Root()
{
    static const std::string root = [] {
        const auto d = fs::temp_directory_path() / "vellumi-loader-bench";
        fs::create_directories(d);
        return d.string();
    }();
    return root;
}

std::string CacheRoot() { return Root() + "/TEMP"; }

// A directory of n copies of one photo-like PNG of w x h, made once.
std::string Pictures(const std::string& name, int n, int w, int h)
{
    const std::string dir = Root() + "/" + name;
    const std::string done = dir + "/.complete";
    if (fs::exists(done))
        return dir;
    fs::create_directories(dir);
    const std::string first = dir + "/pic000.png";
    if (WritePngFile(first, MakePhotoLikeDib(w, h, 16, 12, 24)) != 1)
        return {};
    for (int i = 1; i < n; ++i) {
        char file[32];
        std::snprintf(file, sizeof file, "/pic%03d.png", i);
        fs::copy_file(first, dir + file, fs::copy_options::overwrite_existing);
    }
    std::ofstream(done) << "complete\n";
    return dir;
}

long StatusKB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + key.size());
    return 0;
}

// The keys pressed and not yet handled (their press times), and the waits of those handled.
struct Keys {
    std::deque<Clock::time_point> pending;
    std::vector<double> waitsMs;
    Clock::time_point nextPress;
    HWND grid = nullptr;
    bool pressing = false;
};
Keys keys;

LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == kKeyTimer && keys.pressing) {
        // Every key due since the last look is pressed now, each with the time it was due.
        for (const auto now = Clock::now(); keys.nextPress <= now; keys.nextPress += kKeyEvery) {
            keys.pending.push_back(keys.nextPress);
            PostMessage(keys.grid, WM_KEYDOWN, VK_RIGHT, 0);
        }
        return 0;
    }
    if (message == UM_KEY && !keys.pending.empty()) {
        const auto waited = Clock::now() - keys.pending.front();
        keys.pending.pop_front();
        keys.waitsMs.push_back(std::chrono::duration<double, std::milli>(waited).count());
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// One run in this process; prints its figures on one line.
int LatencyRun(const std::string& mode)
{
    const std::string large = Pictures("large", kLargePictures, 4000, 3000);
    const std::string small = Pictures("small", kSmallPictures, 200, 150);
    if (large.empty() || small.empty())
        return 1;
    fs::remove_all(CacheRoot());
    fs::create_directories(CacheRoot());
    if (mode == "Pool")
        KeepLargeBlocksOutOfTheHeap();

    WNDCLASS frameClass;
    frameClass.lpfnWndProc = FrameProc;
    frameClass.lpszClassName = "LoaderBenchFrame";
    RegisterClass(frameClass);
    const HWND frame = CreateWindow("LoaderBenchFrame", "bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 820, 640,
                                    nullptr, nullptr, nullptr, nullptr);
    auto mosaic = std::make_unique<MosaicWnd>();
    mosaic->Create(frame, WS_CHILD | WS_CLIPSIBLINGS | WS_GROUP, 0, 0, 0, 0);
    mosaic->ApplyMainMosaicSettings(80, 60, 80, 60, 1);
    const OwnedFont font = CreateCaptionFont();
    mosaic->SetCaptionFont(font);
    mosaic->SetCacheRoot(CacheRoot().c_str());
    mosaic->SetNotifyWindow(frame);
    if (mode != "WindowThread")
        mosaic->SetBackgroundDecoders(std::make_unique<ThumbnailWorkers>(SharedDecoderPool()));
    mosaic->Move(0, 0, 800, 600);
    mosaic->Show();
    PumpMessages();
    const long atStart = StatusKB("VmRSS");

    keys.grid = mosaic->GetGridWindow();
    const auto began = Clock::now();
    mosaic->ShowFiles(large + "/*.png", true);
    keys.nextPress = Clock::now() + kKeyEvery;
    keys.pressing = true;
    SetTimer(frame, kKeyTimer, 1);
    PumpMessagesUntil([&] { return !mosaic->Loader().timerRunning; }, std::chrono::minutes(10));
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    keys.pressing = false;
    PumpMessagesUntil([&] { return keys.pending.empty(); }, std::chrono::seconds(10));
    KillTimer(frame, kKeyTimer);
    const long loaded = StatusKB("VmRSS");

    mosaic->ShowFiles(small + "/*.png", true);
    PumpMessagesUntil([&] { return !mosaic->Loader().timerRunning; }, std::chrono::minutes(1));
    PumpMessages();
    const long final = StatusKB("VmRSS");
    const long peak = StatusKB("VmHWM");
    const int items = mosaic->GetCount();

    // Quit while the large directory loads again with an empty cache: the mosaic goes.
    fs::remove_all(CacheRoot());
    fs::create_directories(CacheRoot());
    mosaic->ShowFiles(large + "/*.png", true);
    PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(400));
    const auto quitting = Clock::now();
    mosaic.reset();
    DestroyWindow(frame);
    const double quitMs = std::chrono::duration<double, std::milli>(Clock::now() - quitting).count();
    SharedDecoderPool()->WaitForRunningJobs();

    std::vector<double> waits = keys.waitsMs;
    std::sort(waits.begin(), waits.end());
    const double median = waits.empty() ? 0 : waits[waits.size() / 2];
    const double most = waits.empty() ? 0 : waits.back();
    std::printf("%zu %.1f %.1f %ld %ld %ld %ld %.2f %d %.1f\n", waits.size(), median, most, atStart, peak, loaded,
                final, seconds, items, quitMs);
    std::fflush(stdout);
    return 0;
}

void BM_KeyLatencyWhileLoading(benchmark::State& state, const char* mode)
{
    for (auto _ : state) {
        char self[4096] = {};
        const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (length <= 0) {
            state.SkipWithError("no executable path");
            return;
        }
        const std::string command = std::string(self) + " --latency-run " + mode;
        FILE* pipe = ::popen(command.c_str(), "r");
        std::size_t handled = 0;
        double median = 0, most = 0, seconds = 0;
        long atStart = 0, peak = 0, loaded = 0, final = 0;
        int items = 0;
        double quitMs = 0;
        const int read = pipe ? std::fscanf(pipe, "%zu %lf %lf %ld %ld %ld %ld %lf %d %lf", &handled, &median, &most,
                                            &atStart, &peak, &loaded, &final, &seconds, &items, &quitMs)
                              : 0;
        if (pipe)
            ::pclose(pipe);
        if (read != 10) {
            state.SkipWithError("the loading run failed");
            return;
        }
        state.counters["keys"] = static_cast<double>(handled);
        state.counters["key_median_ms"] = median;
        state.counters["key_max_ms"] = most;
        state.counters["load_s"] = seconds;
        state.counters["rss_start_MB"] = atStart / 1024.0;
        state.counters["rss_peak_MB"] = peak / 1024.0;
        state.counters["rss_loaded_MB"] = loaded / 1024.0;
        state.counters["rss_final_MB"] = final / 1024.0;
        state.counters["final_per_start"] = atStart > 0 ? static_cast<double>(final) / atStart : 0;
        state.counters["items"] = items;
        state.counters["quit_ms"] = quitMs;
    }
}

BENCHMARK_CAPTURE(BM_KeyLatencyWhileLoading, WindowThread, "WindowThread")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_KeyLatencyWhileLoading, PoolPlainHeap, "PoolPlainHeap")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_KeyLatencyWhileLoading, Pool, "Pool")->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    const ApplicationSession application(argc, argv, ApplicationSession::Display::Offscreen);
    if (argc == 3 && std::string(argv[1]) == "--latency-run")
        return LatencyRun(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
