/*
 * Turns interleaved samples of 8 to 16 bits into an upright 24-bit DIB, whose rows run from the
 * bottom up in blue, green, red order. Unusable input is refused first with an empty block. The
 * orientation is then reduced to one starting offset and two byte steps, so that a single loop
 * serves every orientation. Each pixel is scaled to 8 bits, blended over white if it has alpha,
 * and only then reordered.
 */
#include "codecs/rgb_dib.h"

#include <cstring>

#include "codecs/dib_access.h"
#include "dib/alpha_over_white.h"
#include "dib/dib_orientation.h"

namespace {

// A sample of `bits` bits (at most 16) scaled to 8 bits and rounded.
std::uint8_t To8Bits(unsigned value, unsigned maximum)
{
    // A larger value would scale past 255 and wrap in the cast: with maximum 1023, 1100 would give
    // 274 and be stored as 18.
    if (value > maximum)
        value = maximum;
    // Half the maximum rounds to nearest: 512 of 1023 gives 131071 / 1023 = 128.
    return static_cast<std::uint8_t>((value * 255 + maximum / 2) / maximum);
}

unsigned Sample(const std::uint8_t* row, std::size_t index, bool wide)
{
    if (!wide)
        return row[index];
    std::uint16_t value;
    // Copied because the row need not be aligned for 16-bit reads; index counts samples, hence the
    // doubling.
    std::memcpy(&value, row + 2 * index, 2);
    return value;
}

// One channel over white: straight alpha blends, premultiplied alpha adds the white that
// shows through.
std::uint8_t OverWhite(std::uint8_t channel, std::uint8_t alpha, bool premultiplied)
{
    if (!premultiplied)
        return ComposeOverWhite(channel, alpha);
    // Channel 100 at alpha 128 gives 227; a channel above its alpha, such as 200 at 100, would
    // give 355 and is capped.
    const unsigned sum = unsigned{channel} + 255u - alpha;
    return static_cast<std::uint8_t>(sum > 255 ? 255 : sum);
}

} // namespace

bool RgbDibFits(std::int64_t width, std::int64_t height)
{
    // Must come first: the casts below keep their value only for sides within these bounds.
    if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX)
        return false;
    const std::uint64_t stride = DibStride(static_cast<std::uint32_t>(width), 24);
    return stride * static_cast<std::uint64_t>(height) <= GlobalBlock::kMaxSize;
}

GlobalBlock RgbDibFromSamples(std::uint32_t width, std::uint32_t height, const RgbSamples& samples)
{
    if (!RgbDibFits(width, height) || !samples.pixels ||
        (samples.channels != 1 && samples.channels != 3 && samples.channels != 4) || samples.bits < 8 ||
        samples.bits > 16)
        return {};
    const bool turned = OrientationSwapsSides(samples.orientation);
    const std::uint32_t outWidth = turned ? height : width;
    const std::uint32_t outHeight = turned ? width : height;
    const std::size_t stride = DibStride(outWidth, 24);
    GlobalBlock dib = AllocateDib(MakeInfoHeader(static_cast<LONG>(outWidth), static_cast<LONG>(outHeight), 24,
                                                 static_cast<DWORD>(stride * outHeight), 0),
                                  0);
    if (!dib)
        return {};
    const bool wide = samples.bits > 8;
    const unsigned maximum = (1u << samples.bits) - 1;
    const bool alpha = samples.channels == 4;
    const std::size_t pixelBytes = static_cast<std::size_t>(samples.channels) * (wide ? 2 : 1);
    std::uint8_t* pixels = dib.data() + kBitmapInfoHeaderSize;
    // The orientations are affine: the first pixel and the steps along a row and down a
    // column of the upright picture, in bytes of the stored one.
    const auto w = static_cast<std::ptrdiff_t>(width);
    const auto h = static_cast<std::ptrdiff_t>(height);
    const auto offset = [&](StoredPixel p) {
        const std::ptrdiff_t row = samples.bottomUp ? h - 1 - p.y : p.y;
        return row * static_cast<std::ptrdiff_t>(samples.stride) + p.x * static_cast<std::ptrdiff_t>(pixelBytes);
    };
    const std::ptrdiff_t first = offset(StoredPixelOf(samples.orientation, 0, 0, w, h));
    // The steps may be negative, hence the signed type. Upside down, 4 × 2 pixels of 3 bytes with
    // stride 12: first is 21, across -3, down -12. In a picture one pixel wide or high, the
    // neighbour asked for lies outside it, but serves only for the subtraction and is not read.
    const std::ptrdiff_t across = offset(StoredPixelOf(samples.orientation, 1, 0, w, h)) - first;
    const std::ptrdiff_t down = offset(StoredPixelOf(samples.orientation, 0, 1, w, h)) - first;
    for (std::size_t y = 0; y < outHeight; ++y) {
        std::uint8_t* out = pixels + (outHeight - 1 - y) * stride;
        const std::ptrdiff_t rowStart = first + static_cast<std::ptrdiff_t>(y) * down;
        for (std::size_t x = 0; x < outWidth; ++x, out += 3) {
            const std::uint8_t* in = samples.pixels + (rowStart + static_cast<std::ptrdiff_t>(x) * across);
            std::uint8_t rgb[3];
            const bool grey = samples.channels == 1;
            for (std::size_t c = 0; c < 3; ++c)
                rgb[c] = wide ? To8Bits(Sample(in, grey ? 0 : c, true), maximum) : in[grey ? 0 : c];
            if (alpha) {
                const std::uint8_t a = wide ? To8Bits(Sample(in, 3, true), maximum) : in[3];
                for (auto& c : rgb)
                    c = OverWhite(c, a, samples.premultiplied);
            }
            // The array keeps the stored order, so its first entry is blue when bgr is set.
            out[0] = rgb[samples.bgr ? 0 : 2];
            out[1] = rgb[1];
            out[2] = rgb[samples.bgr ? 2 : 0];
        }
    }
    return dib;
}
