// Pictures are shown in sRGB: a reader that finds an embedded ICC profile (or colour
// information a profile can be built from) hands it here with its decoded samples, and Little
// CMS converts them with the perceptual intent. A picture without a profile is taken as sRGB;
// a damaged profile, or one that does not describe the samples, converts nothing. Every
// conversion owns its own lcms2 context (with its own sRGB profile), so readers on worker
// threads share no state.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/kernel/global_block.h"

// The largest embedded profile a reader collects; a larger one is ignored, so that a damaged
// file cannot make a reader gather or parse unbounded bytes.
inline constexpr std::size_t kMaxColourProfileBytes = std::size_t{8} << 20;

// The samples a profile is applied to.
enum class ProfileSamples {
    kBgr,          // blue, green, red, one byte each (a DIB's order)
    kGrey,         // one grey byte
    kCmyk,         // cyan, magenta, yellow, black: 0 is no ink
    kInvertedCmyk, // the same with every ink inverted (255 is no ink), as Adobe writes them
};

// A conversion from a profile to sRGB, usable by one thread at a time.
class SrgbConversion {
public:
    // Empty for an empty, oversized or damaged profile, one whose colour space is not that
    // of the samples, and an RGB profile of sRGB itself (nothing to convert).
    static SrgbConversion From(std::span<const std::uint8_t> profile, ProfileSamples samples);

    SrgbConversion();
    SrgbConversion(SrgbConversion&&) noexcept;
    SrgbConversion& operator=(SrgbConversion&&) noexcept;
    ~SrgbConversion();

    explicit operator bool() const { return state_ != nullptr; }
    // count pixels of the samples into blue, green, red; `in` and `out` may be the same
    // memory for three-byte samples.
    void ToBgr(const std::uint8_t* in, std::uint8_t* out, std::size_t count) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Converts a packed DIB (24-bit rows, or 1-, 4- or 8-bit pixels through their colour table)
// from the profile to sRGB in place: an RGB profile for colour, a grey one for a grey
// picture's table. False, and the DIB unchanged, when there was nothing to convert.
bool ConvertDibToSrgb(std::span<std::uint8_t> packedDib, std::span<const std::uint8_t> profile);
bool ConvertDibToSrgb(GlobalBlock& dib, std::span<const std::uint8_t> profile);

// A transfer function as lcms2's parametric curve of type 4:
// Y = (a·X + b)^gamma for X ≥ d, Y = c·X below.
struct TransferCurve {
    double gamma = 1.0;
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;
    static TransferCurve Power(double gamma) { return {gamma, 1.0, 0.0, 0.0, 0.0}; }
    static TransferCurve Srgb() { return {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045}; }
    static TransferCurve Bt709() { return {1.0 / 0.45, 1.0 / 1.099, 0.099 / 1.099, 1.0 / 4.5, 0.081}; }
};

// CIE xy chromaticities of a white point and three primaries.
struct Chromaticities {
    double whiteX, whiteY;
    double redX, redY;
    double greenX, greenY;
    double blueX, blueY;
};
inline constexpr Chromaticities kSrgbChromaticities{0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};

// An ICC profile of an RGB or grey space given by its numbers (as a PNG's gAMA and cHRM
// chunks or a HEIF file's colour box record them); empty when lcms2 refuses them.
std::vector<std::uint8_t> MakeRgbProfile(const Chromaticities& space, const TransferCurve& curve);
std::vector<std::uint8_t> MakeGreyProfile(const TransferCurve& curve);
