// ReadWebpFromBytes on arbitrary bytes (still, lossless and animated files): never a crash,
// an overread, a leak or a hang, and a DIB it returns is a whole 24-bit picture.
#include <cstdint>
#include <cstdlib>
#include <span>

#include <webp/decode.h>

#include "codecs/webp_codec.h"
#include "dib/packed_dib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Canvases above 4 million pixels only spend the fuzzer's time on large buffers.
    int width = 0;
    int height = 0;
    if (WebPGetInfo(data, size, &width, &height) && std::int64_t{width} * height > (std::int64_t{1} << 22))
        return 0;
    const GlobalBlock dib = ReadWebpFromBytes({data, size});
    if (!dib)
        return 0;
    const auto layout = MeasureDib(dib.bytes());
    if (!layout || layout->header.biBitCount != 24 || layout->colorCount != 0 ||
        dib.size() != layout->pixelOffset + layout->imageSize)
        std::abort();
    return 0;
}
