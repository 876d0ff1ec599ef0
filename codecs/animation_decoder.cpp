/*
 * Checks canvas sizes and turns an animation decoder's canvas, four bytes per pixel with alpha
 * last, into a packed 24-bit DIB. Each row is composed over white and then, if the decoder has a
 * colour conversion, converted in place.
 */
#include "codecs/animation_decoder.h"

#include <cstdint>

#include "codecs/dib_access.h"
#include "dib/alpha_over_white.h"

bool CanvasFits(std::uint32_t width, std::uint32_t height)
{
    return width >= 1 && height >= 1 && width <= INT16_MAX && height <= INT16_MAX &&
           std::uint64_t{width} * height <= kMostCanvasPixels;
}

// Returns an empty block when a side is zero, the canvas holds fewer than 4 × width × height
// bytes, or allocation fails.
GlobalBlock CanvasAsPackedDib(const AnimationDecoder& decoder)
{
    const auto width = static_cast<std::size_t>(decoder.Width());
    const auto height = static_cast<std::size_t>(decoder.Height());
    const std::span<const std::uint8_t> canvas = decoder.Canvas();
    if (width == 0 || height == 0 || canvas.size() < 4 * width * height)
        return {};
    const auto stride = static_cast<std::size_t>(DibStride(width, 24));
    GlobalBlock dib =
        AllocateDib(MakeInfoHeader(decoder.Width(), decoder.Height(), 24, static_cast<DWORD>(stride * height), 0), 0);
    if (!dib)
        return {};
    std::uint8_t* rows = dib.data() + kBitmapInfoHeaderSize;
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* in = canvas.data() + 4 * width * y;
        std::uint8_t* const row = rows + (height - 1 - y) * stride; // bottom row first
        std::uint8_t* out = row;
        for (std::size_t x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = ComposeOverWhite(in[0], in[3]);
            out[1] = ComposeOverWhite(in[1], in[3]);
            out[2] = ComposeOverWhite(in[2], in[3]);
        }
        // Runs after composing, when the row holds plain three-byte pixels; source and destination
        // are the same row.
        if (decoder.Colour())
            decoder.Colour().ToBgr(row, row, width);
    }
    return dib;
}
