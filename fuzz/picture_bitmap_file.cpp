// BitmapFile::Load on arbitrary bytes, then a reduction: never a crash or an overread.
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "picture/bitmap_file.h"
#include "platform/kernel/endian.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::EnsurePlatform();
    // Pictures above 16 million pixels only cost time here.
    if (size >= 26 && std::int64_t(LoadI32LE(data + 18)) * LoadI32LE(data + 22) > (1 << 24))
        return 0;
    BitmapFile picture;
    picture.fileName.Assign(fuzz::WriteTempFile({data, size}, ".bmp"));
    picture.valid = static_cast<std::int16_t>(picture.Load());
    if (picture.valid)
        picture.Resize(40, 30, 0);
    return 0;
}
