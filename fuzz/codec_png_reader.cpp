// ReadPngFromBytes on arbitrary bytes: never a crash, an overread, a leak or a hang, and a
// DIB it returns measures as its header says, with every palette index inside the table.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include <zlib.h>

#include "codecs/png_codec.h"
#include "dib/dib_header.h"
#include "dib/packed_dib.h"
#include "platform/kernel/endian.h"

namespace {

// Headers that ask for more than 16 MB of pixels only spend the fuzzer's time on large
// buffers (the size limit has its own tests); such inputs are skipped.
bool AsksForLittleMemory(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 24)
        return true;
    const std::uint64_t width = LoadU32BE(bytes.data() + 16);
    const std::uint64_t height = LoadU32BE(bytes.data() + 20);
    return width * height * 8 <= (std::uint64_t{16} << 20);
}

// The input with the CRC of every whole chunk made right, so that mutated chunk data reach
// the decoder instead of its checksum test.
std::vector<std::uint8_t> WithChunkCrcs(std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
    std::size_t at = 8;
    while (at + 12 <= out.size()) {
        const std::size_t length = LoadU32BE(out.data() + at);
        if (length > out.size() - at - 12)
            break;
        const auto crc = ::crc32(0, out.data() + at + 4, static_cast<uInt>(length + 4));
        StoreU32BE(out.data() + at + 8 + length, static_cast<std::uint32_t>(crc));
        at += 12 + length;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!AsksForLittleMemory({data, size}))
        return 0;
    const std::vector<std::uint8_t> input = WithChunkCrcs({data, size});
    const GlobalBlock dib = ReadPngFromBytes(input);
    if (!dib)
        return 0;
    const auto layout = MeasureDib(dib.bytes());
    if (!layout || (layout->header.biBitCount != 8 && layout->header.biBitCount != 24))
        std::abort();
    if (layout->header.biBitCount == 8)
        for (std::size_t y = 0; y < layout->height; ++y)
            for (std::size_t x = 0; x < layout->width; ++x)
                if (dib.data()[layout->pixelOffset + y * layout->stride + x] >= layout->colorCount)
                    std::abort();
    return 0;
}
