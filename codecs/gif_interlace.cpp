/*
 * Numbers the rows of an image in the order the four interlace passes visit them.
 */
#include "codecs/gif_interlace.h"

#include <array>

namespace {
// Start rows and steps of the four interlace passes.
constexpr std::array<std::uint32_t, 4> kPassStart = {0, 4, 2, 1};
constexpr std::array<std::uint32_t, 4> kPassStep = {8, 8, 4, 2};
} // namespace

std::vector<std::uint32_t> GifInterlaceMap(std::uint32_t height)
{
    // Height 10 gives 0, 5, 3, 6, 2, 7, 4, 8, 1, 9: image row 1 is the sixth row stored.
    std::vector<std::uint32_t> map(height, 0);
    std::uint32_t place = 0;
    for (std::size_t pass = 0; pass < kPassStart.size(); ++pass)
        for (std::uint32_t row = kPassStart[pass]; row < height; row += kPassStep[pass])
            map[row] = place++;
    return map;
}
