// ReadTiffFile on arbitrary bytes: never a crash, an overread or a hang.
#include <cstdint>

#include "codecs/tiff_reader.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::EnsurePlatform();
    const std::string path = fuzz::WriteTempFile({data, size}, ".tif");
    GlobalBlock dib = ReadTiffFile(path);
    (void)dib;
    return 0;
}
