// QLB files built byte by byte for the tests: "QLB", width, height, bit count b, 2^b RGB
// triples (entry i = (i, 255 - i, 7)), interlace flag, data length, and the LZW data of the
// rows from the top down.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/picture/lzw_encoder.h"

namespace testing_qlb {

inline std::vector<std::uint8_t> MakeQlb(int width, int height, int b, const std::vector<std::uint8_t>& pixels,
                                         std::uint16_t interlace = 0)
{
    std::vector<std::uint8_t> f = {'Q', 'L', 'B'};
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            f.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put(static_cast<std::uint32_t>(width), 4);
    put(static_cast<std::uint32_t>(height), 4);
    put(static_cast<std::uint32_t>(b), 2);
    for (int i = 0; i < (1 << b); ++i)
        f.insert(f.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7});
    put(interlace, 2);
    const auto data = testing_lzw::Encode(pixels, std::max(2, b));
    put(static_cast<std::uint32_t>(data.size()), 4);
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

// Pixel values that vary along rows and columns, below `colours`.
inline std::vector<std::uint8_t> QlbPattern(int width, int height, int colours)
{
    std::vector<std::uint8_t> p;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.push_back(static_cast<std::uint8_t>((2 * x + y) % colours));
    return p;
}

} // namespace testing_qlb
