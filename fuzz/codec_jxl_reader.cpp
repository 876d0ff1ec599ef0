// ReadJxlFromBytes on arbitrary bytes (codestreams and containers, still and animated):
// never a crash, an overread, a leak or a hang, and a DIB it returns is a whole 24-bit
// picture.
#include <cstdint>
#include <cstdlib>

#include "codecs/jxl_codec.h"
#include "dib/packed_dib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const GlobalBlock dib = ReadJxlFromBytes({data, size});
    if (!dib)
        return 0;
    const auto layout = MeasureDib(dib.bytes());
    if (!layout || layout->header.biBitCount != 24 || layout->colorCount != 0 ||
        dib.size() != layout->pixelOffset + layout->imageSize)
        std::abort();
    return 0;
}
