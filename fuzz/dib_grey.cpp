// Grey levels of small arbitrary 24-bit pictures (and of arbitrary blocks); the result must be
// an 8-bit DIB with its rows inside its block.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "dib/color_reduction.h"
#include "dib/packed_dib.h"
#include "fuzz/dib_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const GlobalBlock source = fuzz::DibFromInput(std::span(data, size), 24, BI_RGB, 0);
    const GlobalBlock dib = ReduceColors(source, true);
    if (dib && (!MeasureDib(dib.bytes()) || DibBitCount(dib) != 8))
        std::abort();
    return 0;
}
