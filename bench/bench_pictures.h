// Pictures the codec benchmarks work on: a photo-like 24-bit DIB made in memory, the same
// pixels as a binary PPM for the command-line tools that run beside our codecs, and a JPEG
// written by libjpeg from rows the caller hands over.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dib/dib_header.h"
#include "picture/jpeg_library.h"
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

// Writes a baseline JPEG of three-byte pixels in the colour space's order (JCS_RGB,
// JCS_EXT_BGR); rowAt(y) gives the row y from the top.
template <class RowAt>
void WriteJpegFile(const std::string& path, int width, int height, J_COLOR_SPACE colourSpace, int quality, RowAt rowAt)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = colourSpace;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<std::uint8_t*>(rowAt(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
}
