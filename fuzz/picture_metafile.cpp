// A placeable metafile of arbitrary bytes rendered by CMeta2Bmp at 80 × 60.
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "picture/meta_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::EnsurePlatform();
    CMeta2Bmp picture;
    picture.fileName.Assign(fuzz::WriteTempFile({data, size}, ".wmf"));
    picture.SetRenderParams(80, 60, 24, RGB(192, 192, 192));
    picture.Render();
    return 0;
}
