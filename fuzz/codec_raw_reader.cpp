// ReadRawFromBytes on arbitrary bytes (TIFF-based camera files, DNG, and the other layouts
// libraw knows): never a crash, an overread, a leak or a hang; a DIB it returns is a whole
// 24-bit picture, and a JPEG preview lies within the input.
#include <cstdint>
#include <cstdlib>

#include "codecs/raw_codec.h"
#include "dib/packed_dib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const RawPicture raw = ReadRawFromBytes({data, size});
    if (raw.jpeg.size() > size || raw.orientation < 1 || raw.orientation > 8)
        std::abort();
    if (!raw.dib)
        return 0;
    const auto layout = MeasureDib(raw.dib.bytes());
    if (!layout || layout->header.biBitCount != 24 || layout->colorCount != 0 ||
        raw.dib.size() != layout->pixelOffset + layout->imageSize)
        std::abort();
    return 0;
}
