// Median-cut quantisation of small arbitrary 24-bit pictures (and of arbitrary blocks); the
// result must be an 8-bit DIB with its rows inside its block, and the source unchanged.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "dib/color_reduction.h"
#include "dib/packed_dib.h"
#include "fuzz/dib_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const GlobalBlock source = fuzz::DibFromInput(std::span(data, size), 24, BI_RGB, 0);
    const GlobalBlock before = source.Copy();
    const GlobalBlock dib = QuantizeDib(source);
    if (dib && (!MeasureDib(dib.bytes()) || DibBitCount(dib) != 8))
        std::abort();
    if (!std::equal(source.bytes().begin(), source.bytes().end(), before.bytes().begin()))
        std::abort();
    return 0;
}
