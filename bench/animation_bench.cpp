// One frame of a 640 x 480 animated GIF of full-screen frames: what the decoder pool does for
// it (decode, compose on the canvas, make the 24-bit DIB) against what the window thread does
// (take the DIB into the shown picture and make its device bitmap).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "codecs/gif_lzw_encoder.h"
#include "picture/bitmap_file.h"
#include "picture/gif_animation.h"
#include "platform/kernel/endian.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFrames = 50;

// Frames of diagonal bands in 256 colours, each shifted, all drawn whole.
std::vector<std::uint8_t> BandsGif()
{
    std::vector<std::uint8_t> f = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0xF7, 0, 0};
    StoreU16LE(f.data() + 6, kWidth);
    StoreU16LE(f.data() + 8, kHeight);
    for (int i = 0; i < 256; ++i)
        f.insert(f.end(),
                 {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7)});
    const char* netscape = "NETSCAPE2.0";
    f.insert(f.end(), {0x21, 0xFF, 11});
    f.insert(f.end(), netscape, netscape + 11);
    f.insert(f.end(), {3, 1, 0, 0, 0});
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth * kHeight));
    for (int frame = 0; frame < kFrames; ++frame) {
        f.insert(f.end(), {0x21, 0xF9, 4, 0x04, 4, 0, 0, 0});
        std::uint8_t descriptor[10] = {0x2C};
        StoreU16LE(descriptor + 5, kWidth);
        StoreU16LE(descriptor + 7, kHeight);
        f.insert(f.end(), descriptor, descriptor + 10);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels[static_cast<std::size_t>(y * kWidth + x)] = static_cast<std::uint8_t>((x + y + 3 * frame) / 4);
        f.push_back(8);
        EncodeGifImageData(8, pixels, f);
    }
    f.push_back(';');
    return f;
}

void DecodeOneFrameOnThePool(benchmark::State& state)
{
    auto decoder = OpenGifAnimation(BandsGif());
    for (auto _ : state) {
        benchmark::DoNotOptimize(decoder->Next());
        benchmark::DoNotOptimize(CanvasAsPackedDib(*decoder));
    }
}

void ShowOneFrameOnTheWindowThread(benchmark::State& state)
{
    auto decoder = OpenGifAnimation(BandsGif());
    decoder->Next();
    const GlobalBlock frame = CanvasAsPackedDib(*decoder);
    BitmapFile shown;
    for (auto _ : state) {
        state.PauseTiming();
        GlobalBlock dib = GlobalBlock::Allocate(frame.size());
        std::copy_n(frame.data(), frame.size(), dib.data());
        state.ResumeTiming();
        benchmark::DoNotOptimize(shown.AdoptPackedDib(std::move(dib)));
    }
}

} // namespace

BENCHMARK(DecodeOneFrameOnThePool)->Unit(benchmark::kMillisecond);
BENCHMARK(ShowOneFrameOnTheWindowThread)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarksOffscreen(argc, argv); }
