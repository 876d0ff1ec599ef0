// ReadIconImage and MakeIcon on arbitrary bytes.
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "picture/icon_file.h"
#include "platform/gdi/gdi_icon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::EnsurePlatform();
    GlobalBlock image = ReadIconImageFromBytes({data, size});
    if (!image)
        return 0;
    // The icon is destroyed within the same run, because one process takes many inputs and icons
    // left over would add up.
    if (HICON icon = MakeIcon(image, nullptr))
        DestroyIcon(icon);
    return 0;
}
