// WriteGifFile on pictures built from the input, read back by ReadGifFile: the writer never
// crashes, and what it writes reads back with the same indices and colours (24-bit pictures
// with the colours of their reduction).
#include <cstdint>
#include <cstdlib>

#include "codecs/gif_codec.h"
#include "dib/color_reduction.h"
#include "fuzz/codec_picture.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::EnsurePlatform();
    static const int kDepths[] = {1, 4, 8, 24};
    const auto picture = fuzz::PictureFromInput({data, size}, kDepths);
    GifExportSettings options;
    options.globalColourTable = picture.options & 1;
    options.interlaced = (picture.options >> 1) & 1;
    options.version = (picture.options & 4) ? 89 : 87;
    options.grayscale = (picture.options >> 3) & 1;
    const std::string path = fuzz::WriteTempFile({}, ".gif");
    if (WriteGifFile(path, picture.dib, options) != 1)
        std::abort();
    const GlobalBlock back = ReadGifFile(path);
    const bool trueColour = DibBitCount(picture.dib) == 24;
    const GlobalBlock reduced = trueColour ? ReduceColors(picture.dib, options.grayscale) : GlobalBlock{};
    const GlobalBlock& want = trueColour ? reduced : picture.dib;
    const auto layout = MeasureDib(want.bytes());
    if (!back || !layout)
        std::abort();
    for (int y = 0; y < static_cast<int>(layout->height); ++y)
        for (int x = 0; x < static_cast<int>(layout->width); ++x)
            if (fuzz::PictureIndex(want, x, y) != fuzz::PictureIndex(back, x, y) ||
                fuzz::PictureRgb(want, x, y) != fuzz::PictureRgb(back, x, y))
                std::abort();
    return 0;
}
