// CQuillonBitmap::Load on arbitrary bytes; its boxes are answered silently.
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "picture/quillon_bitmap.h"
#include "platform/gdi/gdi_types.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::EnsurePlatform();
    const std::string path = fuzz::WriteTempFile({data, size}, ".qlb");
    CQuillonBitmap picture(nullptr, nullptr, path.c_str(), SRCCOPY);
    return 0;
}
