// Pictures as the libraries' own tools decode them (heif-convert, djxl, dcraw_emu), for the
// readers built on those libraries to be compared with: the tool's PNG, PPM or PAM output with
// samples above 8 bits rounded to 8 and alpha composed over white, as a picture is shown.
#pragma once
#include <optional>
#include <string>

#include "tests/codecs/codec_test_support.h"

namespace codec_test {

// A netpbm picture (P5, P6, or P7 with 1 to 4 channels, maxval up to 65535) over white.
// `significantBits` (9 to 15) reads 16-bit samples that hold that many bits shifted to the
// top, as tools write deeper samples into a 16-bit file; 0 takes the samples as they are.
std::optional<Picture> ParseNetpbmOverWhite(std::span<const std::uint8_t> bytes, int significantBits = 0);
// A PNG file through pngtopam -alphapam, over white.
std::optional<Picture> PngOverWhite(const std::string& path, int significantBits = 0);

// The largest difference of any channel of any pixel; -1 when the sizes differ.
int LargestDifference(const Picture& a, const Picture& b);

} // namespace codec_test
