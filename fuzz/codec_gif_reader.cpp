// ReadGifFile on arbitrary bytes: never a crash, an overread or a hang.
#include <cstddef>
#include <cstdint>

#include "codecs/gif_codec.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::EnsurePlatform();
    // A large logical screen only costs the time to clear its bitmap; small ones keep the
    // fuzzer on the decoder.
    if (size >= 10 &&
        static_cast<std::size_t>(data[6] | data[7] << 8) * static_cast<std::size_t>(data[8] | data[9] << 8) >
            (1u << 22))
        return 0;
    const std::string path = fuzz::WriteTempFile({data, size}, ".gif");
    GlobalBlock dib = ReadGifFile(path);
    (void)dib;
    return 0;
}
