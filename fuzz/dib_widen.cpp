// Widening of arbitrary 1-bit DIBs (and of arbitrary blocks) to 4 bits; the result must be a
// 4-bit DIB whose rows lie inside its block.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "dib/packed_dib.h"
#include "dib/widen_mono.h"
#include "fuzz/dib_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const GlobalBlock source = fuzz::DibFromInput(std::span(data, size), 1, BI_RGB, 2);
    const GlobalBlock dib = WidenMonoDib(source);
    if (dib && (!MeasureDib(dib.bytes()) || DibBitCount(dib) != 4))
        std::abort();
    return 0;
}
