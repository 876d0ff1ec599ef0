// ReadPcxFile on arbitrary bytes: never a crash, an overread or a hang.
#include <cstdint>

#include "codecs/pcx_codec.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::EnsurePlatform();
    const std::string path = fuzz::WriteTempFile({data, size}, ".pcx");
    GlobalBlock dib = ReadPcxFile(path);
    (void)dib;
    return 0;
}
