// The BMP reader over arbitrary bytes; a DIB it returns must measure as its header says.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "dib/bmp_file.h"
#include "dib/dib_header.h"
#include "dib/packed_dib.h"
#include "platform/kernel/endian.h"

namespace {

// Headers that ask for more than 16 MB of pixel data only spend the fuzzer's time on zero
// filling (the size limits have their own tests); such inputs are skipped.
bool AsksForLittleMemory(std::span<const std::uint8_t> bytes)
{
    constexpr std::uint64_t kLimit = 16u << 20;
    if (bytes.size() < 54)
        return true;
    const std::uint8_t* h = bytes.data() + 14;
    if (LoadU32LE(h) == 12)
        return std::uint64_t{LoadU16LE(h + 4)} * LoadU16LE(h + 6) * LoadU16LE(h + 10) / 8 <= kLimit;
    const std::uint64_t width = std::abs(std::int64_t{LoadI32LE(h + 4)});
    const std::uint64_t height = std::abs(std::int64_t{LoadI32LE(h + 8)});
    return width * height * LoadU16LE(h + 14) / 8 <= kLimit && LoadU32LE(h + 20) <= kLimit;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!AsksForLittleMemory(std::span(data, size)))
        return 0;
    const GlobalBlock dib = ReadBmpFromBytes(std::span(data, size));
    if (!dib)
        return 0;
    const auto header = LoadInfoHeader(dib.bytes());
    if (!header || header->biHeight < 1 ||
        dib.size() != kBitmapInfoHeaderSize + 4 * std::size_t{DibColorCount(*header)} + header->biSizeImage)
        std::abort();
    if (header->biCompression == BI_RGB && !MeasureDib(dib.bytes()))
        std::abort();
    return 0;
}
