// Pictures the codec benchmarks work on: a photo-like 24-bit DIB made in memory, and the
// same pixels as a binary PPM for the command-line tools that run beside our codecs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dib/dib_header.h"
#include "platform/kernel/dib_stride.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/global_block.h"

// Smooth gradients with a little noise; the steps set how fast each channel changes along x,
// along y and along the diagonal.
inline GlobalBlock MakePhotoLikeDib(int width, int height, int xStep, int yStep, int diagonalStep)
{
    const std::size_t stride = DibStride(static_cast<std::size_t>(width), 24);
    GlobalBlock dib = GlobalBlock::Allocate(40 + stride * height);
    StoreInfoHeader(dib.bytes(), MakeInfoHeader(width, height, 24, static_cast<DWORD>(stride * height), 0));
    std::uint32_t seed = 1;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = dib.data() + 40 + y * stride;
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245 + 12345;
            const int noise = static_cast<int>((seed >> 16) & 7);
            row[3 * x + 0] = static_cast<std::uint8_t>((x / xStep + noise) & 0xFF);
            row[3 * x + 1] = static_cast<std::uint8_t>((y / yStep + noise) & 0xFF);
            row[3 * x + 2] = static_cast<std::uint8_t>(((x + y) / diagonalStep + noise) & 0xFF);
        }
    }
    return dib;
}

// Writes an 8-bit (with its 256-entry table) or 24-bit bottom-up DIB as a binary PPM.
inline void WriteDibAsPpm(const GlobalBlock& dib, const std::string& path)
{
    const auto header = *LoadInfoHeader(dib.bytes());
    const unsigned bits = header.biBitCount;
    const std::size_t colours = bits == 8 ? 256 : 0;
    const std::size_t stride = DibStride(static_cast<std::size_t>(header.biWidth), bits);
    std::string text = "P6\n" + std::to_string(header.biWidth) + " " + std::to_string(header.biHeight) + "\n255\n";
    std::vector<std::uint8_t> out(text.begin(), text.end());
    for (int y = header.biHeight - 1; y >= 0; --y) {
        const std::uint8_t* row = dib.data() + 40 + 4 * colours + y * stride;
        for (int x = 0; x < header.biWidth; ++x) {
            const std::uint8_t* bgr = bits == 8 ? dib.data() + 40 + 4 * row[x] : row + 3 * x;
            out.insert(out.end(), {bgr[2], bgr[1], bgr[0]});
        }
    }
    WriteWholeFile(path, out);
}
