// RLE8 and RLE4 expansion of arbitrary run data (and of arbitrary blocks); the result must be
// an uncompressed DIB whose rows lie inside its block, and the source must stay unchanged.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "dib/packed_dib.h"
#include "dib/rle_expand.h"
#include "fuzz/dib_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span input(data, size);
    const bool rle8 = size > 0 && (data[0] & 2) != 0;
    const GlobalBlock source = fuzz::DibFromInput(input, rle8 ? 8 : 4, rle8 ? BI_RLE8 : BI_RLE4, 2);
    const GlobalBlock before = source.Copy();
    const GlobalBlock dib = ExpandRleDib(source);
    if (dib && !MeasureDib(dib.bytes()))
        std::abort();
    if (!std::equal(source.bytes().begin(), source.bytes().end(), before.bytes().begin()))
        std::abort();
    return 0;
}
