// Filling a sorted list box the way the path dialog fills its file list: one LB_ADDSTRING
// per name in directory order, then every text read back, for 1,000 and 10,000 names
// (10,000 names took seconds while every message copied all entries).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/shell/application.h"
#include "platform/user/dialogs/dialog_messages.h"
#include "platform/user/dialogs/dialog_template.h"
#include "platform/user/message_loop.h"
#include "platform/user/window.h"

namespace {

LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Names in no particular order, as a directory gives them.
std::vector<std::string> Names(int n)
{
    // The numbers are a fixed permutation of 0 to n - 1, so every run inserts the same names in
    // the same scattered order and LBS_SORT has to find a place for each one.
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        char name[32];
        // 7919 is prime and divides neither 1,000 nor 10,000, so no number comes twice: with n =
        // 1000, i = 1 gives img00919.bmp and i = 2 gives img00838.bmp. A multiple of 7919 as n
        // would break this.
        std::snprintf(name, sizeof name, "img%05d.bmp", static_cast<int>((i * 7919LL) % n));
        names.emplace_back(name);
    }
    return names;
}

void BM_SortedListBoxFill(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<std::string> names = Names(n);
    WNDCLASS known;
    // The library enters this function several times in one process, for both sizes and while it
    // settles the iteration count, so the class is registered only when it is not yet known.
    if (!GetClassInfo(nullptr, "ListBenchFrame", &known)) {
        WNDCLASS frameClass;
        frameClass.lpfnWndProc = FrameProc;
        frameClass.lpszClassName = "ListBenchFrame";
        RegisterClass(frameClass);
    }
    const HWND frame = CreateWindow("ListBenchFrame", "bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300,
                                    nullptr, nullptr, nullptr, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        const HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_SORT, 0, 0, 200, 200, frame, nullptr,
                                       nullptr, nullptr);
        state.ResumeTiming();
        for (const std::string& name : names)
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        const int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
        // LB_GETTEXT is given no buffer size, so this must hold the longest name with its
        // terminating null; names such as img00919.bmp take 13 bytes.
        char text[32];
        for (int i = 0; i < count; ++i)
            SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        state.PauseTiming();
        if (count != n)
            state.SkipWithError("not every name was added");
        // Every iteration fills a new, empty list; its creation and removal stay outside the
        // timing.
        DestroyWindow(list);
        PumpMessages();
        state.ResumeTiming();
    }
    DestroyWindow(frame);
    PumpMessages();
    state.counters["names"] = n;
}

BENCHMARK(BM_SortedListBoxFill)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const ApplicationSession application(argc, argv, ApplicationSession::Display::Offscreen);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
