// GIF files built byte by byte for the tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/endian.h"
#include "tests/picture/lzw_encoder.h"

namespace testing_gif {

struct GifRecipe {
    std::string signature = "GIF89a";
    int screenWidth = 16;
    int screenHeight = 8;
    int globalBits = 0; // 0: no global table
    int width = 16;
    int height = 8;
    int localBits = 0; // 0: no local table
    bool interlaced = false;
    bool extension = false; // a comment extension before the image
    // Colour i of a table is (i, 2i, 3i) in the global table and (255 - i, i, 0) in the local one.
    std::vector<std::uint8_t> pixels; // in the order of the stream
    int minCodeSize = 0;              // 0: from the table bits (at least 2)
};

inline void AppendTable(std::vector<std::uint8_t>& f, int bits, bool local)
{
    for (int i = 0; i < (1 << bits); ++i) {
        if (local)
            f.insert(f.end(), {static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i), 0});
        else
            f.insert(f.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(2 * i),
                               static_cast<std::uint8_t>(3 * i)});
    }
}

inline std::vector<std::uint8_t> MakeGif(const GifRecipe& s)
{
    std::vector<std::uint8_t> f(s.signature.begin(), s.signature.end());
    std::uint8_t screen[7] = {};
    StoreU16LE(screen, static_cast<std::uint16_t>(s.screenWidth));
    StoreU16LE(screen + 2, static_cast<std::uint16_t>(s.screenHeight));
    if (s.globalBits)
        screen[4] = static_cast<std::uint8_t>(0x80 | (s.globalBits - 1));
    f.insert(f.end(), screen, screen + 7);
    if (s.globalBits)
        AppendTable(f, s.globalBits, false);
    if (s.extension)
        f.insert(f.end(), {0x21, 0xFE, 3, 'a', 'b', 'c', 0});
    std::uint8_t descriptor[10] = {0x2C};
    StoreU16LE(descriptor + 5, static_cast<std::uint16_t>(s.width));
    StoreU16LE(descriptor + 7, static_cast<std::uint16_t>(s.height));
    descriptor[9] = static_cast<std::uint8_t>((s.localBits ? 0x80 | (s.localBits - 1) : 0) | (s.interlaced ? 0x40 : 0));
    f.insert(f.end(), descriptor, descriptor + 10);
    if (s.localBits)
        AppendTable(f, s.localBits, true);
    const int bits = s.localBits ? s.localBits : s.globalBits ? s.globalBits : 8;
    const auto data = testing_lzw::Encode(s.pixels, s.minCodeSize ? s.minCodeSize : std::max(2, bits));
    f.insert(f.end(), data.begin(), data.end());
    f.push_back(';');
    return f;
}

} // namespace testing_gif
