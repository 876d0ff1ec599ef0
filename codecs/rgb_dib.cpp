#include "codecs/rgb_dib.h"

#include <cstring>

#include "codecs/dib_access.h"
#include "dib/alpha_over_white.h"

namespace {

// A sample of `bits` bits (at most 16) scaled to 8 bits and rounded.
std::uint8_t To8Bits(unsigned value, unsigned maximum)
{
    if (value > maximum)
        value = maximum;
    return static_cast<std::uint8_t>((value * 255 + maximum / 2) / maximum);
}

unsigned Sample(const std::uint8_t* row, std::size_t index, bool wide)
{
    if (!wide)
        return row[index];
    std::uint16_t value;
    std::memcpy(&value, row + 2 * index, 2);
    return value;
}

// One channel over white: straight alpha blends, premultiplied alpha adds the white that
// shows through.
std::uint8_t OverWhite(std::uint8_t channel, std::uint8_t alpha, bool premultiplied)
{
    if (!premultiplied)
        return ComposeOverWhite(channel, alpha);
    const unsigned sum = unsigned{channel} + 255u - alpha;
    return static_cast<std::uint8_t>(sum > 255 ? 255 : sum);
}

} // namespace

bool RgbDibFits(std::int64_t width, std::int64_t height)
{
    if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX)
        return false;
    const std::uint64_t stride = DibStride(static_cast<std::uint32_t>(width), 24);
    return stride * static_cast<std::uint64_t>(height) <= GlobalBlock::kMaxSize;
}

GlobalBlock RgbDibFromSamples(std::uint32_t width, std::uint32_t height, const RgbSamples& samples)
{
    if (!RgbDibFits(width, height) || !samples.pixels || (samples.channels != 3 && samples.channels != 4) ||
        samples.bits < 8 || samples.bits > 16)
        return {};
    const std::size_t stride = DibStride(width, 24);
    GlobalBlock dib = AllocateDib(MakeInfoHeader(static_cast<LONG>(width), static_cast<LONG>(height), 24,
                                                 static_cast<DWORD>(stride * height), 0),
                                  0);
    if (!dib)
        return {};
    const bool wide = samples.bits > 8;
    const unsigned maximum = (1u << samples.bits) - 1;
    const bool alpha = samples.channels == 4;
    std::uint8_t* pixels = dib.data() + kBitmapInfoHeaderSize;
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* in = samples.pixels + y * samples.stride;
        std::uint8_t* out = pixels + (height - 1 - y) * stride;
        for (std::size_t x = 0; x < width; ++x, out += 3) {
            const std::size_t at = x * static_cast<std::size_t>(samples.channels);
            std::uint8_t rgb[3];
            for (int c = 0; c < 3; ++c)
                rgb[c] = wide ? To8Bits(Sample(in, at + static_cast<std::size_t>(c), true), maximum)
                              : in[at + static_cast<std::size_t>(c)];
            if (alpha) {
                const std::uint8_t a = wide ? To8Bits(Sample(in, at + 3, true), maximum) : in[at + 3];
                for (auto& c : rgb)
                    c = OverWhite(c, a, samples.premultiplied);
            }
            out[0] = rgb[2];
            out[1] = rgb[1];
            out[2] = rgb[0];
        }
    }
    return dib;
}
