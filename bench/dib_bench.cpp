// Speed of the DIB toolkit on 1024 × 768 pictures: colour reduction, RLE8 expansion and
// reading a 24-bit BMP file, with one read call of the same file as the bound for the reader.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "dib/bmp_file.h"
#include "dib/color_reduction.h"
#include "dib/dib_header.h"
#include "dib/packed_dib.h"
#include "dib/rle_expand.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/file_io.h"

namespace {

// Makes one synthetic photograph and times the DIB functions on it. Photo() holds the picture,
// Rle8Dib derives the compressed input for the expansion, and PhotoFile() writes the same picture
// as a BMP for the two file benchmarks. Photo() and PhotoFile() build their result on first use
// and share it afterwards, so the benchmarks work in any order or alone.
constexpr LONG kWidth = 1024;
constexpr LONG kHeight = 768;

// Smooth colour gradients with soft shapes and a little noise, like a photograph.
GlobalBlock PhotoLikeDib()
{
    const std::size_t stride = *DibRowStride(kWidth, 24);
    const DWORD size = *DibImageSize(kWidth, kHeight, 24);
    GlobalBlock dib = GlobalBlock::Allocate(kBitmapInfoHeaderSize + size);
    StoreInfoHeader(dib.bytes(), MakeInfoHeader(kWidth, kHeight, 24, size, 0));
    std::uint32_t seed = 12345;
    for (LONG y = 0; y < kHeight; ++y) {
        std::uint8_t* p = dib.data() + kBitmapInfoHeaderSize + std::size_t(y) * stride;
        for (LONG x = 0; x < kWidth; ++x, p += 3) {
            // A generator with a fixed seed, so each run measures the same picture.
            seed = seed * 1664525u + 1013904223u;
            // The top four bits give 0 to 15, shifted to -8 to 7. One value serves all three
            // channels of a pixel, so the noise changes its brightness more than its hue.
            const int noise = int(seed >> 28) - 8;
            const double sky = 0.5 + 0.5 * std::sin(x / 97.0 + y / 211.0);
            const double hill = 0.5 + 0.5 * std::cos(std::hypot(x - 600.0, y - 200.0) / 60.0);
            // Clamping guards the conversion to a byte, which would wrap round. With the present
            // factors the values stay between 22 and 237, so it matters only if those are changed.
            auto channel = [&](double v) { return std::uint8_t(std::clamp(int(v) + noise, 0, 255)); };
            p[0] = channel(60 + 150 * sky);
            p[1] = channel(40 + 120 * hill + 40 * sky);
            p[2] = channel(30 + 200 * hill * (1 - sky / 2));
        }
    }
    return dib;
}

// The photo-like picture as grey levels posterised to 32 steps and RLE8-encoded row by row:
// encoded runs where pixels repeat, absolute runs elsewhere.
GlobalBlock Rle8Dib(const GlobalBlock& photo)
{
    const GlobalBlock grey = GreyDib(photo);
    const std::size_t stride = *DibRowStride(kWidth, 8);
    std::vector<std::uint8_t> data;
    for (LONG y = 0; y < kHeight; ++y) {
        // The pixels follow the 40-byte header and a full table of 256 four-byte colours, hence
        // the 1024.
        const std::uint8_t* row = grey.data() + kBitmapInfoHeaderSize + 1024 + std::size_t(y) * stride;
        std::vector<std::uint8_t> pixels(row, row + kWidth);
        // Clearing the low three bits leaves 32 levels, 0x87 becoming 0x80, so that neighbours
        // differing slightly fall together into runs. The values still index the same 256-entry
        // table.
        for (auto& v : pixels)
            v &= 0xF8;
        std::size_t x = 0;
        while (x < pixels.size()) {
            std::size_t run = 1;
            while (x + run < pixels.size() && run < 255 && pixels[x + run] == pixels[x])
                ++run;
            // A run is a count byte and a value byte, so four pixels of 8 become 4, 8. The count
            // must fit a byte, hence the limit of 255.
            if (run >= 3) {
                data.insert(data.end(), {std::uint8_t(run), pixels[x]});
                x += run;
                continue;
            }
            // Counts the pixels up to the next three equal ones, which the following round takes
            // as a run: 5 6 7 9 9 9 gives a literal of 3. It is at least 1 here, because three
            // equal pixels at x would have been taken above, so x always moves on.
            std::size_t literal = 0;
            while (x + literal < pixels.size() && literal < 255 &&
                   !(x + literal + 2 < pixels.size() && pixels[x + literal] == pixels[x + literal + 1] &&
                     pixels[x + literal] == pixels[x + literal + 2]))
                ++literal;
            // After a zero byte, the values 0, 1 and 2 are escape codes in RLE8, so an absolute
            // run needs at least three pixels. One or two are written as runs of length 1 instead.
            if (literal < 3) {
                for (std::size_t i = 0; i < literal; ++i)
                    data.insert(data.end(), {1, pixels[x + i]});
            } else {
                data.insert(data.end(), {0, std::uint8_t(literal)});
                data.insert(data.end(), pixels.begin() + std::ptrdiff_t(x),
                            pixels.begin() + std::ptrdiff_t(x + literal));
                // Absolute runs are padded to an even number of bytes; without the extra zero the
                // decoder would read the next code one byte off.
                if (literal % 2)
                    data.push_back(0);
            }
            x += literal;
        }
        // Zero, zero ends the row; the zero, one after the last row ends the bitmap.
        data.insert(data.end(), {0, 0});
    }
    data.insert(data.end(), {0, 1});
    GlobalBlock dib = GlobalBlock::Allocate(kBitmapInfoHeaderSize + 1024 + data.size());
    // A compressed DIB must state its data size, as it cannot be worked out from width and height.
    BITMAPINFOHEADER header = MakeInfoHeader(kWidth, kHeight, 8, DWORD(data.size()), 256);
    header.biCompression = BI_RLE8;
    StoreInfoHeader(dib.bytes(), header);
    std::copy(grey.data() + kBitmapInfoHeaderSize, grey.data() + kBitmapInfoHeaderSize + 1024,
              dib.data() + kBitmapInfoHeaderSize);
    std::copy(data.begin(), data.end(), dib.data() + kBitmapInfoHeaderSize + 1024);
    return dib;
}

const GlobalBlock& Photo()
{
    static const GlobalBlock photo = PhotoLikeDib();
    return photo;
}

// The photo as a BMP file in the temporary directory.
const std::string& PhotoFile()
{
    static const std::string path = [] {
        const std::string p = "/tmp/vellumi-dib-bench-" + std::to_string(::getpid()) + ".bmp";
        // The header starts as zeros, so its reserved fields need no further writing.
        std::vector<std::uint8_t> file(kBitmapFileHeaderSize);
        StoreU16LE(file.data(), 0x4D42);
        StoreU32LE(file.data() + 2, std::uint32_t(kBitmapFileHeaderSize + Photo().size()));
        // The pixels begin at 14 + 40 = 54, since a 24-bit picture has no colour table.
        StoreU32LE(file.data() + 10, std::uint32_t(kBitmapFileHeaderSize + kBitmapInfoHeaderSize));
        file.insert(file.end(), Photo().data(), Photo().data() + Photo().size());
        WriteWholeFile(p, file);
        std::atexit([] { ::unlink(PhotoFile().c_str()); });
        return p;
    }();
    return path;
}

void BM_QuantizeDib(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QuantizeDib(Photo()));
}
BENCHMARK(BM_QuantizeDib)->Unit(benchmark::kMillisecond);

void BM_GreyDib(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GreyDib(Photo()));
}
BENCHMARK(BM_GreyDib)->Unit(benchmark::kMillisecond);

void BM_ExpandRleDib(benchmark::State& state)
{
    // Encoded before the loop, so only the expansion is timed.
    const GlobalBlock rle = Rle8Dib(Photo());
    state.counters["rle_bytes"] = double(rle.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(ExpandRleDib(rle));
}
BENCHMARK(BM_ExpandRleDib)->Unit(benchmark::kMillisecond);

void BM_ReadBmpFile(benchmark::State& state)
{
    const std::string& path = PhotoFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadBmpFile(path));
}
BENCHMARK(BM_ReadBmpFile)->Unit(benchmark::kMillisecond);

// The bound for the reader: the same file into a fresh buffer with one read call.
void BM_ReadFileOneCall(benchmark::State& state)
{
    const std::string& path = PhotoFile();
    const std::size_t size = kBitmapFileHeaderSize + Photo().size();
    for (auto _ : state) {
        // Allocated without being cleared; a vector would first fill the buffer with zeros and
        // raise the bound. Allocation, open and close are inside the loop because a reader has to
        // do them too.
        std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[size]);
        const int fd = ::open(path.c_str(), O_RDONLY);
        benchmark::DoNotOptimize(::read(fd, buffer.get(), size));
        ::close(fd);
        benchmark::DoNotOptimize(buffer.get());
    }
}
BENCHMARK(BM_ReadFileOneCall)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
