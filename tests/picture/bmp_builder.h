// BMP files built byte by byte for the tests.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/kernel/dib_stride.h"
#include "platform/kernel/endian.h"
#include "tests/support/dib_pixels.h"

namespace testing_bmp {

// MakeBmp copies compression and sizeImage into the header as given and still lays out plain
// uncompressed rows, so a recipe can describe a header that disagrees with its data.
struct BmpRecipe {
    int width = 8;
    int height = 4;
    int bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;        // 0: left 0 in the header
    std::vector<std::uint32_t> palette; // 0x00RRGGBB; written as RGBQUADs
    // Pixel value at (x, y), y counted from the top: a palette index, or 0x00RRGGBB at 24 bits.
    std::function<std::uint32_t(int, int)> pixel = [](int x, int y) { return static_cast<std::uint32_t>(x + y); };
};

inline std::uint32_t Stride(int width, int bitCount)
{
    return static_cast<std::uint32_t>(DibStride(static_cast<std::uint64_t>(width), static_cast<unsigned>(bitCount)));
}

// Width and height must not be negative, because both are cast to unsigned for the sizes.
inline std::vector<std::uint8_t> MakeBmp(const BmpRecipe& filePattern)
{
    const std::uint32_t stride = Stride(filePattern.width, filePattern.bitCount);
    // The 14-byte file header and the 40-byte info header come before the palette, so 256 entries
    // put the pixels at 54 + 1024 = 1078.
    const std::uint32_t offBits = 54 + 4 * static_cast<std::uint32_t>(filePattern.palette.size());
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(filePattern.height);
    // The zero fill supplies what is not stored below: the reserved fields, the fourth byte of
    // each palette entry and the row padding.
    std::vector<std::uint8_t> f(offBits + imageSize);
    f[0] = 'B';
    f[1] = 'M';
    StoreU32LE(&f[2], static_cast<std::uint32_t>(f.size()));
    StoreU32LE(&f[10], offBits);
    StoreU32LE(&f[14], 40);
    StoreI32LE(&f[18], filePattern.width);
    StoreI32LE(&f[22], filePattern.height);
    StoreU16LE(&f[26], 1);
    StoreU16LE(&f[28], static_cast<std::uint16_t>(filePattern.bitCount));
    StoreU32LE(&f[30], filePattern.compression);
    StoreU32LE(&f[34], filePattern.sizeImage);
    StoreU32LE(&f[46], static_cast<std::uint32_t>(filePattern.palette.size()));
    for (std::size_t i = 0; i < filePattern.palette.size(); ++i) {
        const std::uint32_t c = filePattern.palette[i];
        // An RGBQUAD runs blue, green, red, which is the low-to-high byte order of 0x00RRGGBB.
        f[54 + 4 * i] = static_cast<std::uint8_t>(c);
        f[55 + 4 * i] = static_cast<std::uint8_t>(c >> 8);
        f[56 + 4 * i] = static_cast<std::uint8_t>(c >> 16);
    }
    for (int y = 0; y < filePattern.height; ++y) {
        // Rows are stored bottom up: with height 4, y = 0 lands three strides into the pixel data.
        std::uint8_t* row = f.data() + offBits + stride * static_cast<std::uint32_t>(filePattern.height - 1 - y);
        for (int x = 0; x < filePattern.width; ++x) {
            // Other depths (headers the tests expect to be refused) get no pixels.
            if (filePattern.bitCount == 1 || filePattern.bitCount == 4 || filePattern.bitCount == 8 ||
                filePattern.bitCount == 24)
                dib_pixels::WritePixel(row, x, filePattern.bitCount, filePattern.pixel(x, y));
        }
    }
    return f;
}

inline std::vector<std::uint32_t> GreyPalette(int n)
{
    std::vector<std::uint32_t> p;
    for (int i = 0; i < n; ++i) {
        // Needs n of at least 2, as n - 1 divides. The ends are exactly 0 and 255: n = 4 gives 0,
        // 85, 170, 255.
        const std::uint32_t g = static_cast<std::uint32_t>(i * 255 / (n - 1));
        p.push_back(g | (g << 8) | (g << 16));
    }
    return p;
}

} // namespace testing_bmp
