// WritePcxFile on pictures built from the input, read back by ReadPcxFile: the writer never
// crashes, and what it writes reads back with the same indices and colours.
#include <cstdint>
#include <cstdlib>

#include "codecs/pcx_codec.h"
#include "fuzz/codec_picture.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::EnsurePlatform();
    static const int kDepths[] = {1, 4, 8, 24};
    const auto picture = fuzz::PictureFromInput({data, size}, kDepths);
    PcxExportSettings options;
    options.rle = picture.options & 1;
    const std::string path = fuzz::WriteTempFile({}, ".pcx");
    if (WritePcxFile(path, picture.dib, options) != 1)
        std::abort();
    const GlobalBlock back = ReadPcxFile(path);
    const auto layout = MeasureDib(picture.dib.bytes());
    if (!back || !layout)
        std::abort();
    // A 1-bit picture with two equal colours reads back as black on white: compare indices only.
    auto colour = [&](std::size_t i) {
        const RGBQUAD q = i < layout->colorCount ? LoadDibColor(picture.dib.bytes(), i) : RGBQUAD{};
        return q.rgbRed << 16 | q.rgbGreen << 8 | q.rgbBlue;
    };
    const bool sameColours = layout->header.biBitCount != 1 || colour(0) != colour(1);
    for (int y = 0; y < static_cast<int>(layout->height); ++y)
        for (int x = 0; x < static_cast<int>(layout->width); ++x)
            if (fuzz::PictureIndex(picture.dib, x, y) != fuzz::PictureIndex(back, x, y) ||
                (sameColours && fuzz::PictureRgb(picture.dib, x, y) != fuzz::PictureRgb(back, x, y)))
                std::abort();
    return 0;
}
