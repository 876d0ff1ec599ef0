// The mosaic on a directory of small pictures with a warm thumbnail cache: the time from
// loading the file pattern to the first screen painted (every visible cell with its
// thumbnail), for 100, 1,000, 10,000 and 100,000 pictures, the directory scan alone, and the
// peak memory of a whole loading run at each size up to 10,000 (the cache window must bound
// it). The ...OneByOne runs do the same with the scan that adds every file to the sorted
// master list at once (one AddItem after another), the way the scan did it before its items
// joined the list together; compare them in one run. The pictures and their cache stay in
// the temporary directory between runs (about 3.7 GB for all sizes). The ...AgainstStatFloor
// runs put the first screen beside a stat of every file of the directory:
//   bench_mosaic_bench --benchmark_filter=AgainstStatFloor --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/tool_process.h"
#include "mosaic/mosaic_wnd.h"
#include "mosaic/slide_file.h"
#include "mosaic/thumbnail_maker.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/kernel/dib_stride.h"
#include "platform/kernel/dir_search.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/paths.h"
#include "platform/shell/application.h"
#include "platform/user/cursor.h"
#include "platform/user/message_loop.h"
#include "platform/user/window.h"
#include "platform/user/window_paint.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPictureCx = 100;
constexpr int kPictureCy = 75;

std::string Root()
{
    static const std::string root = [] {
        const auto d = fs::temp_directory_path() / "vellumi-mosaic-bench";
        fs::create_directories(d / "TEMP");
        return d.string();
    }();
    return root;
}

std::string CacheRoot() { return Root() + "/TEMP"; }

// A 24-bit BMP of 100 x 75 with a pattern of its own per index.
std::vector<std::uint8_t> Picture(int index)
{
    const std::size_t stride = DibStride(kPictureCx, 24);
    const std::size_t pixels = stride * kPictureCy;
    std::vector<std::uint8_t> bmp(54 + pixels);
    bmp[0] = 'B';
    bmp[1] = 'M';
    StoreU32LE(&bmp[2], static_cast<std::uint32_t>(bmp.size()));
    StoreU32LE(&bmp[10], 54);
    StoreU32LE(&bmp[14], 40);
    StoreU32LE(&bmp[18], kPictureCx);
    StoreU32LE(&bmp[22], kPictureCy);
    StoreU16LE(&bmp[26], 1);
    StoreU16LE(&bmp[28], 24);
    StoreU32LE(&bmp[34], static_cast<std::uint32_t>(pixels));
    for (int y = 0; y < kPictureCy; ++y)
        for (int x = 0; x < kPictureCx; ++x) {
            std::uint8_t* p = &bmp[54 + stride * y + 3 * x];
            p[0] = static_cast<std::uint8_t>(x * 2 + index);
            p[1] = static_cast<std::uint8_t>(y * 3 + index / 7);
            p[2] = static_cast<std::uint8_t>((x + y) ^ index);
        }
    return bmp;
}

// The directory of n pictures, made once, and its thumbnails in the cache.
std::string Pictures(int n)
{
    const std::string dir = Root() + "/pictures-" + std::to_string(n);
    const std::string done = dir + "/.complete";
    if (fs::exists(done))
        return dir;
    fs::create_directories(dir);
    for (int i = 0; i < n; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/img%05d.bmp", i);
        WriteWholeFile(dir + name, Picture(i));
        ThumbnailRequest request;
        request.path = dir + name;
        request.cacheRoot = CacheRoot();
        request.storedCx = 80;
        request.storedCy = 60;
        request.boxCx = 80;
        request.boxCy = 60;
        std::int16_t fromCache = 0;
        MakeThumbnail(request, &fromCache);
    }
    std::ofstream(done) << "complete\n";
    return dir;
}

LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The main window's part: a frame with the main mosaic in it, 800 x 600.
struct Screen {
    Screen()
    {
        WNDCLASS known;
        if (!GetClassInfo(nullptr, "MosaicBenchFrame", &known)) {
            WNDCLASS frameClass;
            frameClass.lpfnWndProc = FrameProc;
            frameClass.lpszClassName = "MosaicBenchFrame";
            RegisterClass(frameClass);
        }
        frame = CreateWindow("MosaicBenchFrame", "bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 820, 640, nullptr,
                             nullptr, nullptr, nullptr);
        mosaic = std::make_unique<MosaicWnd>();
        mosaic->Create(frame, WS_CHILD | WS_CLIPSIBLINGS | WS_GROUP, 0, 0, 0, 0);
        mosaic->ApplyMainMosaicSettings(80, 60, 80, 60, 1);
        font = CreateCaptionFont();
        mosaic->SetCaptionFont(font);
        mosaic->SetCacheRoot(CacheRoot().c_str());
        mosaic->Move(0, 0, 800, 600);
        mosaic->Show();
        PumpMessages();
    }
    ~Screen()
    {
        mosaic.reset();
        DestroyWindow(frame);
        PumpMessages();
    }

    void Tick() const { SendMessage(mosaic->GetGridWindow(), WM_TIMER, kLoaderTimer, 0); }

    bool VisibleCellsLoaded() const
    {
        const int last = std::min(mosaic->Geometry().lastVisible, mosaic->GetCount() - 1);
        for (int i = std::max(mosaic->Geometry().firstVisible, 0); i <= last; ++i)
            if (mosaic->GetItem(i)->thumbnail() == nullptr)
                return false;
        return true;
    }

    HWND frame = nullptr;
    OwnedFont font;
    std::unique_ptr<MosaicWnd> mosaic;
};

// Times `work` on the directory of state.range(0) pictures, each run on a fresh screen made
// and destroyed outside the timing.
template <class Work>
void TimeOnFreshScreens(benchmark::State& state, Work work)
{
    const int n = static_cast<int>(state.range(0));
    const std::string filePattern = Pictures(n) + "/*.bmp";
    for (auto _ : state) {
        state.PauseTiming();
        auto screen = std::make_unique<Screen>();
        state.ResumeTiming();
        work(*screen, filePattern);
        state.PauseTiming();
        if (screen->mosaic->GetCount() != n)
            state.SkipWithError("not every picture was added");
        screen.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = n;
}

// LoadFiles(filePattern, 0, 1, 1) on an empty mosaic with every file added to the master list at
// once: AddItem, Layout and the rebuild while the visible cells fill, file by file.
void LoadFilesOneByOne(MosaicWnd& mosaic, const std::string& filePattern)
{
    std::string drive;
    std::string directory;
    _splitpath(filePattern, &drive, &directory, nullptr, nullptr);
    MArray& scan = mosaic.NewScan(); // the mosaic is empty: so is its new scan list
    int position = 0;
    {
        const WaitCursor wait;
        find_t found;
        for (unsigned end = _dos_findfirst(filePattern, 0, &found); end == 0; end = _dos_findnext(&found)) {
            const std::string path = drive + directory + found.name;
            SlideFile* item = mosaic.AddItem(path.c_str(), found.name.c_str(), position, scan);
            mosaic.Layout();
            if (item == nullptr)
                continue;
            if (position >= mosaic.Geometry().firstVisible && position <= mosaic.Geometry().lastVisible)
                mosaic.RebuildDisplay(scan);
            ++position;
        }
    }
    mosaic.Layout();
    mosaic.RebuildDisplay(scan);
}

// What ShowFiles does on an empty mosaic, with the scan of LoadFilesOneByOne.
void ShowFilesOneByOne(MosaicWnd& mosaic, const std::string& filePattern)
{
    LoadFilesOneByOne(mosaic, filePattern);
    if (mosaic.GetCurrent() < 0 && mosaic.GetCount() > 0)
        mosaic.RepaintFocus(mosaic.SetCurrent(0));
    mosaic.Refresh();
    mosaic.SetCacheSize(mosaic.GetColumns() * mosaic.GetVisibleRows() * 8);
    mosaic.StartLoading(0);
}

void LoadFirstScreen(Screen& screen)
{
    while (!screen.VisibleCellsLoaded() && screen.mosaic->Loader().timerRunning)
        screen.Tick();
    UpdateWindow(screen.mosaic->GetGridWindow());
}

// What the main window does with a directory, up to the first screen with every visible
// thumbnail painted.
void BM_FirstScreenWarm(benchmark::State& state)
{
    TimeOnFreshScreens(state, [](Screen& screen, const std::string& filePattern) {
        screen.mosaic->ShowFiles(filePattern, true);
        LoadFirstScreen(screen);
    });
}

void BM_FirstScreenWarmOneByOne(benchmark::State& state)
{
    TimeOnFreshScreens(state, [](Screen& screen, const std::string& filePattern) {
        ShowFilesOneByOne(*screen.mosaic, filePattern);
        LoadFirstScreen(screen);
    });
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The first screen side by side with its floor, a stat of every file of the directory
// (`find DIR -printf '%T@ %s %p\n'`, its output thrown away), alternating in one run. The
// time reported is the first screen's; the counters give both, their ratio, the online
// cores and the load average at the end.
void BM_FirstScreenAgainstStatFloor(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::string dir = Pictures(n);
    const std::string filePattern = dir + "/*.bmp";
    double floorSeconds = 0;
    double screenSeconds = 0;
    for (auto _ : state) {
        const auto floorStart = std::chrono::steady_clock::now();
        if (RunTool({"find", dir, "-printf", "%T@ %s %p\n"}, "") != 0) {
            state.SkipWithError("find failed");
            return;
        }
        floorSeconds += SecondsSince(floorStart);

        auto screen = std::make_unique<Screen>();
        const auto screenStart = std::chrono::steady_clock::now();
        screen->mosaic->ShowFiles(filePattern, true);
        LoadFirstScreen(*screen);
        const double seconds = SecondsSince(screenStart);
        screenSeconds += seconds;
        state.SetIterationTime(seconds);
        if (screen->mosaic->GetCount() != n || !screen->VisibleCellsLoaded())
            state.SkipWithError("the first screen is not complete");
    }
    const double runs = static_cast<double>(state.iterations());
    double load[1] = {0};
    getloadavg(load, 1);
    state.counters["items"] = n;
    state.counters["first_screen_ms"] = 1000 * screenSeconds / runs;
    state.counters["stat_floor_ms"] = 1000 * floorSeconds / runs;
    state.counters["ratio"] = floorSeconds > 0 ? screenSeconds / floorSeconds : 0;
    state.counters["cores"] = static_cast<double>(::sysconf(_SC_NPROCESSORS_ONLN));
    state.counters["load1"] = load[0];
}

// The directory scan alone (LoadFiles with its final rebuild of the display order).
void BM_ScanWarm(benchmark::State& state)
{
    TimeOnFreshScreens(
        state, [](Screen& screen, const std::string& filePattern) { screen.mosaic->LoadFiles(filePattern, 0, 1, 1); });
}

void BM_ScanWarmOneByOne(benchmark::State& state)
{
    TimeOnFreshScreens(
        state, [](Screen& screen, const std::string& filePattern) { LoadFilesOneByOne(*screen.mosaic, filePattern); });
}

std::uint64_t StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == field) {
            std::uint64_t kb = 0;
            status >> kb;
            return kb;
        }
        std::getline(status, key);
    }
    return 0;
}

// A whole loading run: the directory loaded, scrolled to the middle and to the end with the
// loader finished each time. Prints the resident size at the start and the peak, in KB.
int PeakMemoryRun(int n)
{
    const std::string filePattern = Pictures(n) + "/*.bmp";
    const std::uint64_t atStart = StatusKilobytes("VmRSS:");
    int loadedMost = 0;
    {
        Screen screen;
        screen.mosaic->ShowFiles(filePattern, true);
        const HWND grid = screen.mosaic->GetGridWindow();
        for (int target : {0, screen.mosaic->Geometry().scrollMax / 2, screen.mosaic->Geometry().scrollMax}) {
            SendMessage(grid, WM_VSCROLL, MAKELPARAM(SB_THUMBTRACK, target), 0);
            while (screen.mosaic->Loader().timerRunning)
                screen.Tick();
            int loaded = 0;
            for (int i = 0; i < screen.mosaic->GetCount(); ++i)
                loaded += screen.mosaic->GetItem(i)->thumbnail() != nullptr;
            loadedMost = std::max(loadedMost, loaded);
        }
    }
    std::printf("%llu %llu %d\n", static_cast<unsigned long long>(atStart),
                static_cast<unsigned long long>(StatusKilobytes("VmHWM:")), loadedMost);
    return 0;
}

// The peak memory of a loading run, in a process of its own (this program run again), so
// that every size starts from the same state.
void BM_PeakMemory(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Pictures(n);
    for (auto _ : state) {
        const std::string command = "/proc/" + std::to_string(::getpid()) + "/exe --peak-memory-run " +
                                    std::to_string(n);
        FILE* pipe = ::popen(command.c_str(), "r");
        unsigned long long atStart = 0;
        unsigned long long peak = 0;
        int loaded = 0;
        const bool read = pipe != nullptr && std::fscanf(pipe, "%llu %llu %d", &atStart, &peak, &loaded) == 3;
        if (pipe != nullptr)
            ::pclose(pipe);
        if (!read) {
            state.SkipWithError("the loading run failed");
            return;
        }
        state.counters["rss_at_start_KB"] = static_cast<double>(atStart);
        state.counters["peak_rss_KB"] = static_cast<double>(peak);
        state.counters["thumbnails_loaded_at_most"] = loaded;
    }
    state.counters["items"] = n;
}

BENCHMARK(BM_FirstScreenWarm)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstScreenWarmOneByOne)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstScreenAgainstStatFloor)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanWarm)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanWarmOneByOne)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemory)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const ApplicationSession application(argc, argv, ApplicationSession::Display::Offscreen);
    if (argc == 3 && std::string(argv[1]) == "--peak-memory-run")
        return PeakMemoryRun(std::atoi(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
