// WriteTiffFile on pictures built from the input, read back by ReadTiffFile: the writer never
// crashes, and what it writes reads back with the same colours for every compression.
#include <cstdint>
#include <cstdlib>

#include "codecs/tiff_reader.h"
#include "codecs/tiff_writer.h"
#include "fuzz/codec_picture.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::EnsurePlatform();
    static const int kDepths[] = {1, 4, 8, 24};
    static const int kCompressions[] = {1, 5, 32773};
    const auto picture = fuzz::PictureFromInput({data, size}, kDepths);
    TiffExportSettings options;
    options.compression = kCompressions[picture.options % 3];
    options.stripSize = 1 + (picture.options >> 2) % 4;
    const std::string path = fuzz::WriteTempFile({}, ".tif");
    if (WriteTiffFile(path, picture.dib, options) != 1)
        std::abort();
    const GlobalBlock back = ReadTiffFile(path);
    const auto layout = MeasureDib(picture.dib.bytes());
    if (!back || !layout)
        std::abort();
    for (int y = 0; y < static_cast<int>(layout->height); ++y)
        for (int x = 0; x < static_cast<int>(layout->width); ++x)
            if (fuzz::PictureRgb(picture.dib, x, y) != fuzz::PictureRgb(back, x, y))
                std::abort();
    return 0;
}
