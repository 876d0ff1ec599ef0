// What a colour profile costs: a 4000 × 3000 photo-like JPEG (quality 90) decoded at full
// size without a profile, with a Display P3 profile and with an sRGB profile (as most cameras
// embed), and the conversion alone on the same 24-bit picture; jpgicc on the P3 file (which
// decodes, converts and encodes again) runs beside them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_pictures.h"
#include "bench/bench_support.h"
#include "bench/tool_process.h"
#include "codecs/colour_profile.h"
#include "picture/jpeg_library.h"
#include "picture/jpeg_picture.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

struct Fixtures {
    std::string plain, p3, srgb;
    GlobalBlock dib;
    std::vector<std::uint8_t> p3Profile;

    Fixtures()
    {
        const auto dir = std::filesystem::temp_directory_path() / "vellumi-colour-bench";
        std::filesystem::create_directories(dir);
        plain = (dir / "plain.jpg").string();
        p3 = (dir / "p3.jpg").string();
        srgb = (dir / "srgb.jpg").string();
        dib = MakePhotoLikeDib(kWidth, kHeight, 16, 12, 28);
        WriteJpeg(plain);
        p3Profile = MakeRgbProfile({0.3127, 0.3290, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060}, TransferCurve::Srgb());
        WriteWholeFile(p3, WithProfile(p3Profile));
        WriteWholeFile(srgb, WithProfile(MakeRgbProfile(kSrgbChromaticities, TransferCurve::Srgb())));
    }

    // The DIB's rows, top first, as a quality-90 JPEG.
    void WriteJpeg(const std::string& path) const
    {
        const std::size_t stride = DibStride(kWidth, 24);
        WriteJpegFile(path, kWidth, kHeight, JCS_EXT_BGR, 90,
                      [&](int y) { return dib.data() + 40 + static_cast<std::size_t>(kHeight - 1 - y) * stride; });
    }

    // The plain file with the profile in an APP2 marker after SOI.
    std::vector<std::uint8_t> WithProfile(const std::vector<std::uint8_t>& profile) const
    {
        std::vector<std::uint8_t> jpeg = *ReadWholeFile(plain);
        const std::size_t length = 2 + 14 + profile.size();
        // APP2, its length, "ICC_PROFILE" with its NUL, then chunk 1 of 1.
        const std::uint8_t head[] = {0xFF,
                                     0xE2,
                                     static_cast<std::uint8_t>(length >> 8),
                                     static_cast<std::uint8_t>(length),
                                     'I',
                                     'C',
                                     'C',
                                     '_',
                                     'P',
                                     'R',
                                     'O',
                                     'F',
                                     'I',
                                     'L',
                                     'E',
                                     0,
                                     1,
                                     1};
        std::vector<std::uint8_t> marker(std::begin(head), std::end(head));
        marker.insert(marker.end(), profile.begin(), profile.end());
        jpeg.insert(jpeg.begin() + 2, marker.begin(), marker.end());
        return jpeg;
    }
};

const Fixtures& Files()
{
    static const Fixtures fixtures;
    return fixtures;
}

void Decode(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        CJpegGroup2Bmp picture(nullptr, nullptr, path.c_str(), SRCCOPY);
        if (picture.valid != 1) {
            state.SkipWithError("the picture did not load");
            return;
        }
        benchmark::DoNotOptimize(picture.bits);
    }
}

void BM_JpegWithoutProfile(benchmark::State& state) { Decode(state, Files().plain); }

void BM_JpegWithP3Profile(benchmark::State& state) { Decode(state, Files().p3); }

void BM_JpegWithSrgbProfile(benchmark::State& state) { Decode(state, Files().srgb); }

// The conversion alone, on a copy of the picture each time.
void BM_ConvertP3Picture(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        GlobalBlock copy = Files().dib.Copy();
        state.ResumeTiming();
        ConvertDibToSrgb(copy, Files().p3Profile);
        benchmark::DoNotOptimize(copy.data());
    }
}

void BM_JpgiccP3(benchmark::State& state)
{
    const std::string out = Files().p3 + ".out.jpg";
    for (auto _ : state)
        if (RunTool({"jpgicc", Files().p3, out}, {}) != 0) {
            state.SkipWithError("jpgicc did not run (liblcms2-utils)");
            return;
        }
}

BENCHMARK(BM_JpegWithoutProfile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegWithP3Profile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegWithSrgbProfile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertP3Picture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpgiccP3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunBenchmarksOffscreen(argc, argv); }
