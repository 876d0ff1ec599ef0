// The paint of a full-size picture of 4000 x 3000 pixels fitted into a 630 x 310 window:
// stretch mode 3 (whole pixels picked, lines dropped) against HALFTONE (the source area
// averaged, kept for the next paint of the same picture), and HALFTONE with a changed
// picture each time (averaged afresh); and a zoomed-out pan step (at 79 %, the visible part
// only, a new area each time).
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "platform/gdi/gdi_bitmap.h"
#include "platform/gdi/gdi_blit.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/gdi/gdi_owners.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kFitCx = 413;
constexpr int kFitCy = 310;

struct Canvas {
    Canvas()
        : screen(CreateIC("DISPLAY", nullptr, nullptr, nullptr)),
          picture(CreateCompatibleBitmap(screen, kWidth, kHeight)), window(CreateCompatibleBitmap(screen, 630, 310)),
          source(CreateCompatibleDC(screen)), target(CreateCompatibleDC(screen)), selectedPicture(source, picture),
          selectedWindow(target, window)
    {
        // Stripes of one pixel, so dropped lines would show.
        for (int x = 0; x < kWidth; x += 2)
            PatBlt(source, x, 0, 1, kHeight, BLACKNESS);
    }
    OwnedDc screen;
    OwnedBitmap picture;
    OwnedBitmap window;
    OwnedDc source;
    OwnedDc target;
    SelectedObject selectedPicture;
    SelectedObject selectedWindow;
};

void FitIntoTheWindow(benchmark::State& state)
{
    Canvas canvas;
    SetStretchBltMode(canvas.target, static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            StretchBlt(canvas.target, 0, 0, kFitCx, kFitCy, canvas.source, 0, 0, kWidth, kHeight, SRCCOPY));
}

void FitAChangedPicture(benchmark::State& state)
{
    Canvas canvas;
    SetStretchBltMode(canvas.target, HALFTONE);
    int x = 0;
    for (auto _ : state) {
        SetPixel(canvas.source, x++ % kWidth, 0, RGB(255, 0, 0));
        benchmark::DoNotOptimize(
            StretchBlt(canvas.target, 0, 0, kFitCx, kFitCy, canvas.source, 0, 0, kWidth, kHeight, SRCCOPY));
    }
}

void PanAtSeventyNinePercent(benchmark::State& state)
{
    Canvas canvas;
    SetStretchBltMode(canvas.target, HALFTONE);
    // The source part that a 630 x 310 window shows at 2^(-1/3).
    constexpr int kSourceCx = 794;
    constexpr int kSourceCy = 391;
    int step = 0;
    for (auto _ : state) {
        const int at = 1000 + step++ % 100;
        benchmark::DoNotOptimize(
            StretchBlt(canvas.target, 0, 0, 630, 310, canvas.source, at, 1000, kSourceCx, kSourceCy, SRCCOPY));
    }
}

} // namespace

BENCHMARK(FitIntoTheWindow)->Arg(COLORONCOLOR)->Arg(HALFTONE)->Unit(benchmark::kMillisecond);
BENCHMARK(FitAChangedPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(PanAtSeventyNinePercent)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarksOffscreen(argc, argv); }
