// Loading a 1024 × 768 picture and reducing it to 80 × 60, the work of one thumbnail: a
// colour JPEG (baseline, quality 90), a 24-bit BMP and an 8-bit GIF. For the JPEG, the bare
// library decode and the distribution's djpeg -bmp on the same file give the floor.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "bench/bench_pictures.h"
#include "bench/bench_support.h"
#include "codecs/gif_codec.h"
#include "picture/format_picture.h"
#include "picture/gif_picture.h"
#include "picture/jpeg_library.h"
#include "platform/kernel/dib_stride.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/file_io.h"

// Times loading one generated picture from three file formats and shrinking it, next to two
// baselines for the JPEG. Photo makes the pixels, PackedDib packs them for the BMP and GIF
// writers, and Fixtures writes all three files when Files is first called. The three load
// benchmarks hand LoadAndReduce a factory that builds a new picture object per iteration, so no
// pass reuses an earlier one. The library and djpeg benchmarks read the same JPEG but skip the
// resize.
extern char** environ;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

std::string Dir()
{
    // The static runs this once per process; create_directories accepts a directory left by an
    // earlier run.
    static const std::string dir = [] {
        const auto d = std::filesystem::temp_directory_path() / "vellumi-picture-bench";
        std::filesystem::create_directories(d);
        return d.string();
    }();
    return dir;
}

// A photo-like picture: smooth gradients with a little texture, as RGB rows from the top.
std::vector<std::uint8_t> Photo()
{
    std::vector<std::uint8_t> rgb(std::size_t{kWidth} * kHeight * 3);
    // A fixed seed gives the same pixels on every run, so timings stay comparable; the unsigned
    // arithmetic below wraps modulo 2^32.
    std::uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top four bits give noise from 0 to 15.
            const int noise = static_cast<int>(seed >> 28);
            std::uint8_t* p = &rgb[(std::size_t{static_cast<std::size_t>(y)} * kWidth + x) * 3];
            // The mask wraps sums above 255: at x = 1023 the gradient is 254, so noise 15 gives
            // 269, stored as 13. Blue peaks at 127 + 64 + 15 = 206 and does not wrap.
            p[0] = static_cast<std::uint8_t>((x * 255 / kWidth + noise) & 255);
            p[1] = static_cast<std::uint8_t>((y * 255 / kHeight + noise) & 255);
            p[2] = static_cast<std::uint8_t>(((x + y) * 128 / (kWidth + kHeight) + 64 + noise) & 255);
        }
    return rgb;
}

void WriteJpeg(const std::string& path, const std::vector<std::uint8_t>& rgb)
{
    WriteJpegFile(path, kWidth, kHeight, JCS_RGB, 90,
                  [&](int y) { return rgb.data() + static_cast<std::size_t>(y) * kWidth * 3; });
}

// A packed DIB of the picture at 24 bits, or at 8 bits with a 6 × 6 × 6 colour cube.
GlobalBlock PackedDib(const std::vector<std::uint8_t>& rgb, int bits)
{
    const std::size_t stride = DibStride(std::size_t{kWidth}, static_cast<unsigned>(bits));
    const std::size_t colours = bits == 8 ? 256 : 0;
    GlobalBlock dib = GlobalBlock::Allocate(40 + 4 * colours + stride * kHeight);
    std::uint8_t* d = dib.data();
    StoreU32LE(d, 40);
    StoreI32LE(d + 4, kWidth);
    StoreI32LE(d + 8, kHeight);
    StoreU16LE(d + 12, 1);
    StoreU16LE(d + 14, static_cast<std::uint16_t>(bits));
    StoreU32LE(d + 32, static_cast<std::uint32_t>(colours));
    // Blue varies fastest, then green, then red, in steps of 51. At 24 bits colours is 0 and the
    // loop does not run.
    for (std::size_t i = 0; i < 216 && colours; ++i) {
        d[40 + 4 * i] = static_cast<std::uint8_t>(i % 6 * 51);
        d[41 + 4 * i] = static_cast<std::uint8_t>(i / 6 % 6 * 51);
        d[42 + 4 * i] = static_cast<std::uint8_t>(i / 36 * 51);
    }
    std::uint8_t* rows = d + 40 + 4 * colours;
    for (int y = 0; y < kHeight; ++y) {
        // A positive height means bottom-up rows, so y = 0 lands in row 767, the last in memory.
        std::uint8_t* row = rows + stride * static_cast<std::size_t>(kHeight - 1 - y);
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = &rgb[(std::size_t{static_cast<std::size_t>(y)} * kWidth + x) * 3];
            if (bits == 24) {
                row[3 * x] = p[2];
                row[3 * x + 1] = p[1];
                row[3 * x + 2] = p[0];
            } else {
                // Truncation puts each channel on one of six levels, combined in the palette's
                // order: RGB 200, 100, 60 gives 1 + 1 × 6 + 3 × 36 = 115, whose entry is RGB 153,
                // 51, 51. The highest index is 215.
                row[x] = static_cast<std::uint8_t>(p[2] / 51 + p[1] / 51 * 6 + p[0] / 51 * 36);
            }
        }
    }
    return dib;
}

void WriteBmp(const std::string& path, const GlobalBlock& dib)
{
    // The vector starts zeroed, which leaves the reserved bytes 6 to 9 at zero.
    std::vector<std::uint8_t> file(14);
    file[0] = 'B';
    file[1] = 'M';
    StoreU32LE(&file[2], static_cast<std::uint32_t>(14 + dib.size()));
    // Offset of the pixels from the start of the file, using the colour count PackedDib stored at
    // byte 32: with 0 colours it is 54.
    StoreU32LE(&file[10], 14 + 40 + 4 * LoadU32LE(dib.data() + 32));
    file.insert(file.end(), dib.data(), dib.data() + dib.size());
    WriteWholeFile(path, file);
}

struct Fixtures {
    std::string jpeg = Dir() + "/photo.jpg";
    std::string bmp = Dir() + "/photo.bmp";
    std::string gif = Dir() + "/photo.gif";
    // The paths are member initialisers, so they are set, and the directory exists, before this
    // body writes the files.
    Fixtures()
    {
        const auto rgb = Photo();
        WriteJpeg(jpeg, rgb);
        WriteBmp(bmp, PackedDib(rgb, 24));
        WriteGifFile(gif, PackedDib(rgb, 8), GifExportSettings{});
    }
};

const Fixtures& Files()
{
    static const Fixtures fixtures;
    return fixtures;
}

// The picture is destroyed at the end of each pass, inside the timed loop, so its clean-up counts
// too.
template <class Make>
void LoadAndReduce(benchmark::State& state, Make make)
{
    for (auto _ : state) {
        auto picture = make();
        if (!picture->valid) {
            state.SkipWithError("the picture did not load");
            return;
        }
        picture->Resize(80, 60, 0);
        benchmark::DoNotOptimize(picture->bits);
    }
}

void BM_JpegLoadResize(benchmark::State& state)
{
    LoadAndReduce(state,
                  [] { return std::make_unique<CTambFmt2Bmp>(nullptr, nullptr, Files().jpeg.c_str(), SRCCOPY, 1, 0); });
}

void BM_BmpLoadResize(benchmark::State& state)
{
    LoadAndReduce(state,
                  [] { return std::make_unique<CTambFmt2Bmp>(nullptr, nullptr, Files().bmp.c_str(), SRCCOPY, 1, 0); });
}

void BM_GifLoadResize(benchmark::State& state)
{
    LoadAndReduce(state, [] { return std::make_unique<CGif2Bmp>(nullptr, nullptr, Files().gif.c_str(), SRCCOPY); });
}

// The library alone: full-size decode into one reused row.
void BM_JpegLibraryDecode(benchmark::State& state)
{
    for (auto _ : state) {
        std::FILE* file = std::fopen(Files().jpeg.c_str(), "rb");
        jpeg_decompress_struct cinfo{};
        jpeg_error_mgr errors{};
        // The error manager must be in place before jpeg_create_decompress, which may already
        // report through it.
        cinfo.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&cinfo);
        jpeg_stdio_src(&cinfo, file);
        jpeg_read_header(&cinfo, TRUE);
        jpeg_start_decompress(&cinfo);
        // output_width is set by jpeg_start_decompress, so the row can be sized only after it.
        // Three bytes per pixel match the RGB the library puts out for a colour JPEG.
        std::vector<std::uint8_t> row(std::size_t{cinfo.output_width} * 3);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW r = row.data();
            jpeg_read_scanlines(&cinfo, &r, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        std::fclose(file);
        benchmark::DoNotOptimize(row.data());
    }
}

// djpeg -bmp on the same file, process start included.
void BM_DjpegBmp(benchmark::State& state)
{
    const std::string out = Dir() + "/djpeg.bmp";
    for (auto _ : state) {
        // The list must end with a null pointer; posix_spawnp looks djpeg up in PATH.
        const char* argv[] = {"djpeg", "-bmp", "-outfile", out.c_str(), Files().jpeg.c_str(), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            state.SkipWithError("djpeg not found (libjpeg-turbo-progs)");
            return;
        }
        int status = 0;
        // Waiting here makes the iteration cover djpeg's whole run and reaps the child before the
        // next one starts.
        waitpid(pid, &status, 0);
    }
}

BENCHMARK(BM_JpegLoadResize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpLoadResize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifLoadResize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLibraryDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DjpegBmp)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunBenchmarksOffscreen(argc, argv); }
