// CGif2Bmp::Load on arbitrary bytes: never a crash, an overread or a hang.
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "picture/gif_picture.h"
#include "platform/gdi/gdi_types.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::EnsurePlatform();
    const std::string path = fuzz::WriteTempFile({data, size}, ".gif");
    CGif2Bmp picture(nullptr, nullptr, path.c_str(), SRCCOPY);
    return 0;
}
