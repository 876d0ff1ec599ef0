// The device bitmaps on the thumbnail path: CreateDIBitmap of a 1024 x 768 picture and its
// StretchBlt to an 80 x 60 thumbnail, for a 24-bit and for an 8-bit DIB; and the text view's
// DrawText of a long file; and FillRect of the whole picture with a solid, a hatched and a
// pattern brush.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/kernel/dib_stride.h"
#include "platform/kernel/endian.h"
#include "platform/gdi/gdi_bitmap.h"
#include "platform/gdi/gdi_blit.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/gdi_owners.h"
#include "platform/gdi/gdi_text.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// A DIB header with a grey ramp as colour table (8 bits) and rows of varied pixels.
struct Dib {
    explicit Dib(int bitCount)
    {
        const std::size_t colors = bitCount == 8 ? 256 : 0;
        info.resize(40 + 4 * colors);
        StoreU32LE(info.data(), 40);
        StoreU32LE(info.data() + 4, kWidth);
        StoreU32LE(info.data() + 8, kHeight);
        StoreU16LE(info.data() + 12, 1);
        StoreU16LE(info.data() + 14, static_cast<std::uint16_t>(bitCount));
        for (std::size_t i = 0; i < colors; ++i)
            info[40 + 4 * i] = info[41 + 4 * i] = info[42 + 4 * i] = static_cast<BYTE>(i);
        const std::size_t stride = DibStride(static_cast<std::size_t>(kWidth), static_cast<unsigned>(bitCount));
        bits.resize(stride * kHeight);
        for (std::size_t i = 0; i < bits.size(); ++i)
            bits[i] = static_cast<BYTE>((i * 7) ^ (i >> 9));
    }
    std::vector<BYTE> info;
    std::vector<BYTE> bits;
};

void CreateDIBitmapOf(benchmark::State& state)
{
    const Dib dib(static_cast<int>(state.range(0)));
    OwnedDc screen(CreateIC("DISPLAY", nullptr, nullptr, nullptr));
    for (auto _ : state) {
        OwnedBitmap bitmap(CreateDIBitmap(screen, dib.info, CBM_INIT, dib.bits, DIB_RGB_COLORS));
        benchmark::DoNotOptimize(bitmap.get());
    }
}

void StretchBltToThumbnail(benchmark::State& state)
{
    const Dib dib(static_cast<int>(state.range(0)));
    OwnedDc screen(CreateIC("DISPLAY", nullptr, nullptr, nullptr));
    OwnedBitmap picture(CreateDIBitmap(screen, dib.info, CBM_INIT, dib.bits, DIB_RGB_COLORS));
    OwnedBitmap thumbnail(CreateCompatibleBitmap(screen, 80, 60));
    OwnedDc source(CreateCompatibleDC(screen));
    OwnedDc target(CreateCompatibleDC(screen));
    SelectedObject selectedPicture(source, picture);
    SelectedObject selectedThumbnail(target, thumbnail);
    SetStretchBltMode(target, COLORONCOLOR);
    for (auto _ : state)
        benchmark::DoNotOptimize(StretchBlt(target, 0, 0, 80, 60, source, 0, 0, kWidth, kHeight, SRCCOPY));
}

// The text view's paint of a long text file: the whole text through DrawText with expanded
// tabs, the rectangle moved up so that lines near the end show in a 630 x 310 window.
void DrawTextOfALongFile(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "line " + std::to_string(i) + "\tof a text file with a tab and some words in it\r\n";
    OwnedDc screen(CreateIC("DISPLAY", nullptr, nullptr, nullptr));
    OwnedBitmap window(CreateCompatibleBitmap(screen, 630, 310));
    OwnedDc dc(CreateCompatibleDC(screen));
    SelectedObject selectedWindow(dc, window);
    SelectedObject font(dc, GetStockObject(SYSTEM_FIXED_FONT));
    SetBkMode(dc, TRANSPARENT);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    const int top = -(19000 * tm.tmHeight);
    for (auto _ : state) {
        RECT r{8, top, 630, 310};
        benchmark::DoNotOptimize(DrawText(dc, text.data(), static_cast<int>(text.size()) - 1, &r, 0x2C0));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// Arg 0: solid brush, 1: hatched brush (opaque), 2: hatched brush (transparent), 3: pattern brush.
void FillRectWith(benchmark::State& state)
{
    OwnedDc screen(CreateIC("DISPLAY", nullptr, nullptr, nullptr));
    OwnedBitmap picture(CreateCompatibleBitmap(screen, kWidth, kHeight));
    OwnedBitmap tile(CreateCompatibleBitmap(screen, 8, 8));
    OwnedDc dc(CreateCompatibleDC(screen));
    SelectedObject selected(dc, picture);
    const auto kind = state.range(0);
    OwnedBrush brush(kind == 0   ? CreateSolidBrush(RGB(10, 20, 30))
                     : kind == 3 ? CreatePatternBrush(tile)
                                 : CreateHatchBrush(HS_DIAGCROSS, RGB(10, 20, 30)));
    SetBkMode(dc, kind == 2 ? TRANSPARENT : OPAQUE);
    const RECT all{0, 0, kWidth, kHeight};
    for (auto _ : state)
        benchmark::DoNotOptimize(FillRect(dc, &all, brush));
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

} // namespace

BENCHMARK(FillRectWith)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawTextOfALongFile)->Unit(benchmark::kMillisecond);
BENCHMARK(CreateDIBitmapOf)->Arg(24)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(StretchBltToThumbnail)->Arg(24)->Arg(8)->Unit(benchmark::kMillisecond);

// Text needs the Qt application (fonts); it runs on the offscreen platform.
int main(int argc, char** argv) { return RunBenchmarksOffscreen(argc, argv); }
