// The text view on a long log: indexing the lines of 50 MB of text when it opens, and
// drawing one window of lines from its middle, as a paint or a scroll step does.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/text_view.h"
#include "app/text_window.h"
#include "bench/bench_support.h"
#include "platform/gdi/gdi_bitmap.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_owners.h"
#include "platform/gdi/gdi_text.h"

namespace {

constexpr std::size_t kLogBytes = 50u * 1024 * 1024;

std::vector<char> MakeLog()
{
    std::vector<char> text;
    text.reserve(kLogBytes + 100);
    for (int line = 0; text.size() < kLogBytes; ++line) {
        const std::string row = "2026-12-24 17:00:00 worker[" + std::to_string(line % 97) + "]\tline " +
                                std::to_string(line) + " of the log, with some words after it\r\n";
        text.insert(text.end(), row.begin(), row.end());
    }
    return text;
}

void IndexFiftyMegabytes(benchmark::State& state)
{
    const std::vector<char> log = MakeLog();
    for (auto _ : state) {
        TextView view;
        view.SetText(log, log.size());
        benchmark::DoNotOptimize(view.lineCount);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.size()));
}

void DrawOnePageAtTheMiddle(benchmark::State& state)
{
    TextView view;
    std::vector<char> log = MakeLog();
    view.SetText(std::move(log), kLogBytes);
    OwnedDc screen(CreateIC("DISPLAY", nullptr, nullptr, nullptr));
    OwnedBitmap surface(CreateCompatibleBitmap(screen, 630, 310));
    OwnedDc dc(CreateCompatibleDC(screen));
    SelectedObject selected(dc, surface);
    SelectedObject font(dc, GetStockObject(SYSTEM_FIXED_FONT));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    view.lineHeight = tm.tmHeight + tm.tmExternalLeading;
    view.clientCy = 310;
    view.UpdateScrollRange();
    view.topLine = view.lineCount / 2;
    view.margin = tm.tmAveCharWidth;
    for (auto _ : state)
        DrawTextLines(dc, view);
}

} // namespace

BENCHMARK(IndexFiftyMegabytes)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawOnePageAtTheMiddle)->Unit(benchmark::kMillisecond);

// Text needs the Qt application (fonts); it runs on the offscreen platform.
int main(int argc, char** argv) { return RunBenchmarksOffscreen(argc, argv); }
