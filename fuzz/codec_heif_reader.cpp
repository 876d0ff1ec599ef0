// ReadHeifFromBytes on arbitrary bytes (HEIC, AVIF, grids, thumbnails): never a crash, an
// overread, a leak or a hang, and a DIB it returns is a whole 24-bit picture.
#include <cstdint>
#include <cstdlib>

#include "codecs/heif_codec.h"
#include "dib/packed_dib.h"

namespace {

void Check(const GlobalBlock& dib)
{
    if (!dib)
        return;
    const auto layout = MeasureDib(dib.bytes());
    if (!layout || layout->header.biBitCount != 24 || layout->colorCount != 0 ||
        dib.size() != layout->pixelOffset + layout->imageSize)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The full picture, and a thumbnail box that makes the reader look at stored thumbnails.
    Check(ReadHeifFromBytes({data, size}));
    Check(ReadHeifFromBytes({data, size}, {8, 8}));
    return 0;
}
