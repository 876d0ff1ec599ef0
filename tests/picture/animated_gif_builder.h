// Animated GIF files built byte by byte for the tests: a logical screen with a global
// table, a NETSCAPE2.0 loop count, and frames each with its graphic control extension.
#pragma once
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "codecs/gif_interlace.h"
#include "platform/kernel/endian.h"
#include "tests/picture/lzw_encoder.h"
#include "tests/support/byte_append.h"

namespace testing_gif {

struct AnimatedFrame {
    int left = 0;
    int top = 0;
    int width = 1;
    int height = 1;
    int disposal = 0;
    int delayCs = 10;
    int transparent = -1;                  // the transparent index, or -1 for none
    std::vector<std::uint8_t> pixels;      // the colour indices, top row first
    std::vector<std::uint32_t> localTable; // 0xRRGGBB entries, a power of two of them; empty: global
    bool interlaced = false;
    bool control = true; // false: no graphic control extension before the image
};

struct AnimatedGif {
    int width = 8;
    int height = 8;
    std::vector<std::uint32_t> globalTable; // 0xRRGGBB, a power of two of them (at least 2)
    std::optional<std::uint16_t> loops;     // the NETSCAPE2.0 loop count; none: no block
    std::vector<AnimatedFrame> frames;
};

inline int TableBits(std::size_t entries)
{
    int bits = 1;
    while ((std::size_t{1} << bits) < entries)
        ++bits;
    return bits;
}

inline void AppendRgbTable(std::vector<std::uint8_t>& f, const std::vector<std::uint32_t>& table)
{
    const std::size_t entries = std::size_t{1} << TableBits(table.size());
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint32_t c = i < table.size() ? table[i] : 0;
        f.insert(f.end(),
                 {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)});
    }
}

inline std::vector<std::uint8_t> MakeAnimatedGif(const AnimatedGif& gif)
{
    std::vector<std::uint8_t> f = {'G', 'I', 'F', '8', '9', 'a'};
    std::uint8_t screen[7] = {};
    StoreU16LE(screen, static_cast<std::uint16_t>(gif.width));
    StoreU16LE(screen + 2, static_cast<std::uint16_t>(gif.height));
    if (!gif.globalTable.empty())
        screen[4] = static_cast<std::uint8_t>(0x80 | (TableBits(gif.globalTable.size()) - 1));
    testing_bytes::AppendBytes(f, screen);
    if (!gif.globalTable.empty())
        AppendRgbTable(f, gif.globalTable);
    if (gif.loops) {
        const char* id = "NETSCAPE2.0";
        f.insert(f.end(), {0x21, 0xFF, 11});
        f.insert(f.end(), id, id + 11);
        f.insert(f.end(),
                 {3, 1, static_cast<std::uint8_t>(*gif.loops & 0xFF), static_cast<std::uint8_t>(*gif.loops >> 8), 0});
    }
    for (const AnimatedFrame& frame : gif.frames) {
        if (frame.control) {
            const int flags = (frame.disposal << 2) | (frame.transparent >= 0 ? 1 : 0);
            f.insert(f.end(),
                     {0x21, 0xF9, 4, static_cast<std::uint8_t>(flags), static_cast<std::uint8_t>(frame.delayCs & 0xFF),
                      static_cast<std::uint8_t>(frame.delayCs >> 8),
                      static_cast<std::uint8_t>(std::max(frame.transparent, 0)), 0});
        }
        std::uint8_t descriptor[10] = {0x2C};
        StoreU16LE(descriptor + 1, static_cast<std::uint16_t>(frame.left));
        StoreU16LE(descriptor + 3, static_cast<std::uint16_t>(frame.top));
        StoreU16LE(descriptor + 5, static_cast<std::uint16_t>(frame.width));
        StoreU16LE(descriptor + 7, static_cast<std::uint16_t>(frame.height));
        const auto& table = frame.localTable.empty() ? gif.globalTable : frame.localTable;
        descriptor[9] = static_cast<std::uint8_t>(
            (frame.localTable.empty() ? 0 : 0x80 | (TableBits(table.size()) - 1)) | (frame.interlaced ? 0x40 : 0));
        f.insert(f.end(), descriptor, descriptor + 10);
        if (!frame.localTable.empty())
            AppendRgbTable(f, frame.localTable);
        std::vector<std::uint8_t> stream = frame.pixels;
        if (frame.interlaced) {
            const auto map = GifInterlaceMap(static_cast<std::uint32_t>(frame.height));
            for (int r = 0; r < frame.height; ++r)
                std::copy_n(frame.pixels.begin() + r * frame.width, frame.width, stream.begin() + map[r] * frame.width);
        }
        const auto data = testing_lzw::Encode(stream, std::max(2, TableBits(table.size())));
        f.insert(f.end(), data.begin(), data.end());
    }
    f.push_back(';');
    return f;
}

// A frame of one colour index.
inline AnimatedFrame Filled(int left, int top, int width, int height, std::uint8_t index)
{
    AnimatedFrame frame;
    frame.left = left;
    frame.top = top;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), index);
    return frame;
}

// Six frames on a 12 × 10 screen: every disposal method, transparency, a local interlaced
// table, a frame without graphic control, and the delays 0, 1, 25, 7, none and 2.
inline AnimatedGif EveryDisposal()
{
    AnimatedGif gif;
    gif.width = 12;
    gif.height = 10;
    gif.globalTable = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00}; // red, green, blue, yellow
    gif.loops = 0;
    AnimatedFrame f0 = Filled(0, 0, 12, 10, 0); // red, its top two rows transparent
    std::fill_n(f0.pixels.begin(), 24, 3);
    f0.transparent = 3;
    f0.disposal = 1;
    f0.delayCs = 0;
    AnimatedFrame f1 = Filled(2, 2, 5, 4, 1); // green with one see-through pixel, then cleared
    f1.pixels[0] = 3;
    f1.transparent = 3;
    f1.disposal = 2;
    f1.delayCs = 1;
    AnimatedFrame f2 = Filled(6, 3, 4, 5, 2); // blue, then what was under it comes back
    f2.disposal = 3;
    f2.delayCs = 25;
    AnimatedFrame f3 = Filled(1, 1, 3, 5, 0); // magenta and cyan stripes, interlaced
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            f3.pixels[static_cast<std::size_t>(y) * 3 + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>((x + y) % 2);
    f3.localTable = {0xFF00FF, 0x00FFFF};
    f3.interlaced = true;
    f3.disposal = 0;
    f3.delayCs = 7;
    AnimatedFrame f4 = Filled(0, 5, 12, 5, 3); // yellow, without graphic control
    f4.control = false;
    AnimatedFrame f5 = Filled(9, 7, 3, 3, 1);
    f5.delayCs = 2;
    gif.frames = {f0, f1, f2, f3, f4, f5};
    return gif;
}

} // namespace testing_gif
