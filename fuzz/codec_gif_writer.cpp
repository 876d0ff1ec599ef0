// WriteGifFile on pictures built from the input, read back by ReadGifFile: the writer never
// crashes, and what it writes reads back with the same indices and colours.
#include <cstdint>
#include <cstdlib>

#include "codecs/gif_codec.h"
#include "fuzz/codec_picture.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::EnsurePlatform();
    static const int kDepths[] = {1, 4, 8};
    const auto picture = fuzz::PictureFromInput({data, size}, kDepths);
    ResetGifExportOptions();
    GifExportOptions.globalColourTable = picture.options & 1;
    GifExportOptions.interlaced = (picture.options >> 1) & 1;
    GifExportOptions.version = (picture.options & 4) ? 89 : 87;
    const std::string path = fuzz::WriteTempFile({}, ".gif");
    if (WriteGifFile(path, picture.dib) != 1)
        std::abort();
    const GlobalBlock back = ReadGifFile(path);
    const auto layout = MeasureDib(picture.dib.bytes());
    if (!back || !layout)
        std::abort();
    for (int y = 0; y < static_cast<int>(layout->height); ++y)
        for (int x = 0; x < static_cast<int>(layout->width); ++x)
            if (fuzz::PictureIndex(picture.dib, x, y) != fuzz::PictureIndex(back, x, y) ||
                fuzz::PictureRgb(picture.dib, x, y) != fuzz::PictureRgb(back, x, y))
                std::abort();
    return 0;
}
