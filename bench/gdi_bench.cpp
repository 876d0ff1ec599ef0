// The device bitmaps on the thumbnail path: CreateDIBitmap of a 1024 x 768 picture and its
// StretchBlt to an 80 x 60 thumbnail, for a 24-bit and for an 8-bit DIB.
#include <benchmark/benchmark.h>
#include <vector>

#include "platform/endian.h"
#include "platform/gdi_bitmap.h"
#include "platform/gdi_blit.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_owners.h"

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
        const std::size_t stride = ((static_cast<std::size_t>(kWidth) * bitCount + 31) / 32) * 4;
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

} // namespace

BENCHMARK(CreateDIBitmapOf)->Arg(24)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(StretchBltToThumbnail)->Arg(24)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
