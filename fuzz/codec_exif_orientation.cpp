// The orientation readers on arbitrary bytes, as an EXIF block and as a JPEG, TIFF, PNG and
// WebP file: never a crash, an overread, a leak or a hang, and always a value from 1 to 8;
// the DIB turned by that value keeps the picture's pixels.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "codecs/exif_orientation.h"
#include "dib/dib_header.h"
#include "dib/dib_orientation.h"
#include "dib/packed_dib.h"
#include "fuzz/fuzz_support.h"

namespace {

void Check(int orientation)
{
    if (orientation < 1 || orientation > 8)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const int fromBlock = OrientationOfExif(bytes);
    Check(fromBlock);
    const std::string path = fuzz::WriteTempFile(bytes, ".bin");
    for (int (*reader)(std::string_view) : {JpegOrientation, TiffOrientation, PngOrientation, WebpOrientation})
        Check(reader(path));

    // A 5 x 3 DIB of 8 bits turned by the block's orientation holds the same 15 pixels.
    GlobalBlock dib = GlobalBlock::Allocate(40 + 4 * 256 + 8 * 3);
    StoreInfoHeader(dib.bytes(), MakeInfoHeader(5, 3, 8, 0, 256));
    for (std::size_t i = 0; i < 24; ++i)
        dib.data()[40 + 1024 + i] = static_cast<std::uint8_t>(i % 8 < 5 ? 1 + i : 0);
    const GlobalBlock upright = OrientDib(dib.bytes(), fromBlock);
    if (fromBlock == 1) {
        if (upright)
            std::abort();
        return 0;
    }
    const auto layout = MeasureDib(upright.bytes());
    if (!layout || layout->width * layout->height != 15)
        std::abort();
    unsigned sum = 0;
    for (std::size_t y = 0; y < layout->height; ++y)
        for (std::size_t x = 0; x < layout->width; ++x)
            sum += upright.data()[layout->pixelOffset + y * layout->stride + x];
    unsigned want = 0;
    for (std::size_t i = 0; i < 24; ++i)
        want += i % 8 < 5 ? 1 + static_cast<unsigned>(i) : 0;
    if (sum != want)
        std::abort();
    return 0;
}
