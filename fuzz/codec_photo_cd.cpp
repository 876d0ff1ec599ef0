// ReadPhotoCdFile on image pacs built from the input (resolution, attribute byte, length and
// the image data taken from it), and on the raw input: no crash, no overread.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "codecs/photo_cd.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::EnsurePlatform();
    GlobalBlock raw = ReadPhotoCdFile(fuzz::WriteTempFile({data, size}, ".pcd"), kPhotoCdLargest);
    if (size < 4)
        return 0;
    constexpr std::size_t kFull = 0x30000 + 768 * 512 * 3 / 2;
    const std::size_t cut = (std::size_t{data[2]} << 8 | data[3]) * 16;
    std::vector<std::uint8_t> pac(kFull - std::min(cut, kFull), 0);
    for (std::size_t i = 0; i < pac.size() && size > 4; ++i)
        pac[i] = data[4 + i % (size - 4)];
    if (pac.size() >= 2048 + 7)
        std::memcpy(&pac[2048], "PCD_IPI", 7);
    if (pac.size() > 194635)
        pac[194635] = data[1];
    GlobalBlock dib = ReadPhotoCdFile(fuzz::WriteTempFile(pac, ".pcd"), data[0] % 4);
    (void)raw;
    (void)dib;
    return 0;
}
