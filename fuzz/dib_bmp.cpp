// The BMP reader over arbitrary bytes; a DIB it returns must measure as its header says.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "dib/bmp_file.h"
#include "dib/dib_header.h"
#include "dib/packed_dib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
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
