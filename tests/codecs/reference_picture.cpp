/*
 * Turns netpbm output into 0xRRGGBB pixels over white, for tests to compare with a codec's result.
 * PngOverWhite runs pngtopam and hands its output to ParseNetpbmOverWhite, which reads the header,
 * scales each sample to 8 bits and then blends in alpha. LargestDifference compares two such
 * pictures. Unusable input gives nullopt, and pictures of different size give -1.
 */
#include "tests/codecs/reference_picture.h"

#include <cctype>
#include <cstdlib>
#include <map>

namespace codec_test {

namespace {

// Rounds to nearest: 51528 of 65535 becomes 200. The largest product, 65535 * 255, fits in 32
// bits.
unsigned Round8(unsigned value, unsigned maxval) { return (value * 255 + maxval / 2) / maxval; }

unsigned OverWhite(unsigned c, unsigned a) { return (c * a + 255 * (255 - a) + 127) / 255; }

} // namespace

std::optional<Picture> ParseNetpbmOverWhite(std::span<const std::uint8_t> bytes, int significantBits)
{
    std::size_t pos = 2;
    // Skips white space and # comments, then stops at the white space after the word without
    // consuming it. At the end of the data it returns an empty string.
    auto token = [&]() {
        std::string t;
        while (pos < bytes.size()) {
            if (bytes[pos] == '#')
                while (pos < bytes.size() && bytes[pos] != '\n')
                    ++pos;
            else if (std::isspace(bytes[pos]))
                ++pos;
            else
                break;
        }
        while (pos < bytes.size() && !std::isspace(bytes[pos]))
            t += static_cast<char>(bytes[pos++]);
        return t;
    };
    if (bytes.size() < 3 || bytes[0] != 'P')
        return std::nullopt;
    Picture p;
    unsigned maxval = 0;
    int depth = 0;
    if (bytes[1] == '7') {
        std::map<std::string, std::string> fields;
        // The empty key ends the loop when a header is cut off before ENDHDR.
        for (std::string key = token(); !key.empty() && key != "ENDHDR"; key = token())
            fields[key] = token();
        // A missing field reads as an empty string and becomes 0, which the range check below
        // refuses.
        p.width = std::atoi(fields["WIDTH"].c_str());
        p.height = std::atoi(fields["HEIGHT"].c_str());
        depth = std::atoi(fields["DEPTH"].c_str());
        maxval = static_cast<unsigned>(std::atoi(fields["MAXVAL"].c_str()));
    } else if (bytes[1] == '5' || bytes[1] == '6') {
        p.width = std::atoi(token().c_str());
        p.height = std::atoi(token().c_str());
        maxval = static_cast<unsigned>(std::atoi(token().c_str()));
        depth = bytes[1] == '5' ? 1 : 3;
    } else {
        return std::nullopt;
    }
    ++pos; // the white space before the raster
    if (p.width < 1 || p.height < 1 || depth < 1 || depth > 4 || maxval < 1 || maxval > 65535)
        return std::nullopt;
    const std::size_t sampleBytes = maxval > 255 ? 2 : 1;
    const std::size_t count = static_cast<std::size_t>(p.width) * p.height * depth;
    if (pos + count * sampleBytes > bytes.size())
        return std::nullopt;
    // For 16-bit samples in which only the top bits count: with 12 significant bits the shift is 4
    // and full scale is 4095.
    const bool shifted = sampleBytes == 2 && significantBits > 8 && significantBits < 16;
    const unsigned shift = shifted ? 16u - static_cast<unsigned>(significantBits) : 0u;
    const unsigned top = shifted ? (1u << significantBits) - 1 : maxval;
    auto sample = [&](std::size_t i) {
        const std::uint8_t* s = bytes.data() + pos + i * sampleBytes;
        return Round8((sampleBytes == 2 ? unsigned(s[0]) << 8 | s[1] : s[0]) >> shift, top);
    };
    const bool alpha = depth == 2 || depth == 4;
    const bool grey = depth <= 2;
    // One step per pixel. Grey repeats its first sample in all three channels, and alpha is the
    // last sample.
    for (std::size_t i = 0; i < count; i += static_cast<std::size_t>(depth)) {
        unsigned c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = sample(i + (grey ? 0 : static_cast<std::size_t>(k)));
        if (alpha) {
            const unsigned a = sample(i + static_cast<std::size_t>(depth) - 1);
            for (auto& v : c)
                v = OverWhite(v, a);
        }
        p.rgb.push_back(c[0] << 16 | c[1] << 8 | c[2]);
    }
    return p;
}

std::optional<Picture> PngOverWhite(const std::string& path, int significantBits)
{
    const auto run = RunTool("pngtopam", {"-alphapam", path});
    if (run.exitCode != 0)
        return std::nullopt;
    return ParseNetpbmOverWhite(run.out, significantBits);
}

int LargestDifference(const Picture& a, const Picture& b)
{
    // -1 rather than 0, so a test expecting no difference fails on a wrong size.
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size())
        return -1;
    int largest = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i)
        for (int shift : {0, 8, 16}) {
            const int d =
                std::abs(static_cast<int>(a.rgb[i] >> shift & 255) - static_cast<int>(b.rgb[i] >> shift & 255));
            largest = std::max(largest, d);
        }
    return largest;
}

} // namespace codec_test
