// A small GIF-style LZW encoder for building test fixtures: the code-size byte, the codes in
// data sub-blocks, and the empty sub-block that ends them.
#pragma once
#include <cstdint>
#include <map>
#include <span>
#include <utility>
#include <vector>

namespace testing_lzw {

inline std::vector<std::uint8_t> Encode(std::span<const std::uint8_t> pixels, int minCodeSize)
{
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    int codeSize = minCodeSize + 1;
    int next = clear + 2;
    std::map<std::pair<int, int>, int> table;

    std::vector<std::uint8_t> codes;
    std::uint32_t acc = 0;
    int bits = 0;
    auto emit = [&](int code) {
        acc |= static_cast<std::uint32_t>(code) << bits;
        bits += codeSize;
        while (bits >= 8) {
            codes.push_back(static_cast<std::uint8_t>(acc));
            acc >>= 8;
            bits -= 8;
        }
    };
    emit(clear);
    if (!pixels.empty()) {
        int prefix = pixels[0];
        for (std::size_t i = 1; i < pixels.size(); ++i) {
            const int k = pixels[i];
            const auto found = table.find({prefix, k});
            if (found != table.end()) {
                prefix = found->second;
                continue;
            }
            emit(prefix);
            if (next < 4094) {
                table[{prefix, k}] = next++;
                if (next > (1 << codeSize) && codeSize < 12)
                    ++codeSize;
            } else {
                emit(clear);
                table.clear();
                next = clear + 2;
                codeSize = minCodeSize + 1;
            }
            prefix = k;
        }
        emit(prefix);
        // The decoder enters a string for the last code as well (one step behind the coder):
        // when that fills the codes of the current width, it reads the end code a bit wider.
        if (next == (1 << codeSize) && codeSize < 12)
            ++codeSize;
    }
    emit(end);
    if (bits > 0)
        codes.push_back(static_cast<std::uint8_t>(acc));

    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(minCodeSize)};
    for (std::size_t i = 0; i < codes.size(); i += 255) {
        const std::size_t n = std::min<std::size_t>(255, codes.size() - i);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), codes.begin() + static_cast<std::ptrdiff_t>(i),
                   codes.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    out.push_back(0);
    return out;
}

} // namespace testing_lzw
