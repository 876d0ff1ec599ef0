// An embedded colour profile of arbitrary bytes applied to a colour, a grey and a table
// picture and to CMYK inks: never a crash, an overread or a hang; a damaged one converts
// nothing.
#include <array>
#include <cstdint>

#include "codecs/colour_profile.h"
#include "codecs/dib_access.h"

namespace {

GlobalBlock SmallDib(WORD bits)
{
    const std::size_t colours = bits == 24 ? 0 : 256;
    const std::size_t stride = DibStride(7, bits);
    GlobalBlock dib =
        AllocateDib(MakeInfoHeader(7, 3, bits, static_cast<DWORD>(stride * 3), static_cast<DWORD>(colours)), colours);
    for (std::size_t i = kBitmapInfoHeaderSize; dib && i < dib.size(); ++i)
        dib.data()[i] = static_cast<std::uint8_t>(i * 37);
    return dib;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> profile(data, size);
    for (const WORD bits : {WORD{24}, WORD{8}}) {
        GlobalBlock dib = SmallDib(bits);
        ConvertDibToSrgb(dib, profile);
    }
    for (const ProfileSamples kind : {ProfileSamples::kCmyk, ProfileSamples::kInvertedCmyk}) {
        const SrgbConversion inks = SrgbConversion::From(profile, kind);
        std::array<std::uint8_t, 16> in{0, 64, 128, 255, 255, 0, 0, 0, 10, 20, 30, 40, 200, 100, 50, 25};
        std::array<std::uint8_t, 12> out{};
        inks.ToBgr(in.data(), out.data(), 4);
    }
    return 0;
}
