/*
 * Converts samples and colour tables to sRGB through lcms2, and builds ICC profiles from numbers.
 * From opens the profile bytes in a fresh context, turns down what does not fit the samples or is
 * sRGB already, and keeps just the context and the transform; ToBgr then runs that transform over
 * pixels. ConvertDibToSrgb measures a packed DIB and applies such a conversion to its rows or its
 * colour table. The two Make functions go the other way, from a curve and chromaticities to
 * profile bytes. Failure shows as an empty result or false, without a message.
 */
#include "codecs/colour_profile.h"

#include <cmath>
#include <type_traits>

#include "dib/packed_dib.h"

// lcms2 defines TRUE and FALSE as macros; they are dropped again so that the platform's
// constants stay usable.
#include <lcms2.h>
#undef TRUE
#undef FALSE

namespace {

struct ContextDelete {
    void operator()(cmsContext context) const { cmsDeleteContext(context); }
};
// lcms2's profile and transform handles are both plain void pointers, so a deleter type for each
// keeps one from being released as the other.
struct ProfileClose {
    void operator()(void* profile) const { cmsCloseProfile(static_cast<cmsHPROFILE>(profile)); }
};
struct TransformDelete {
    void operator()(void* transform) const { cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform)); }
};
struct CurveFree {
    void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
using Context = std::unique_ptr<std::remove_pointer_t<cmsContext>, ContextDelete>;
using Profile = std::unique_ptr<void, ProfileClose>;
using Transform = std::unique_ptr<void, TransformDelete>;
using Curve = std::unique_ptr<cmsToneCurve, CurveFree>;

// lcms2 reports damaged profiles through the context's logger; a damaged profile is simply
// not used, so the reports go nowhere.
void IgnoreLcmsError(cmsContext, cmsUInt32Number, const char*) {}

Context NewContext()
{
    Context context(cmsCreateContext(nullptr, nullptr));
    // Set before a profile is opened in the context, so that damage found while parsing is already
    // silenced.
    if (context)
        cmsSetLogErrorHandlerTHR(context.get(), IgnoreLcmsError);
    return context;
}

struct SampleKind {
    cmsColorSpaceSignature space;
    cmsUInt32Number format;
};

// The space is what the profile must declare, the format how lcms2 reads the bytes. Both CMYK
// kinds share a space; only the _REV format turns the inks round.
SampleKind KindOf(ProfileSamples samples)
{
    switch (samples) {
    case ProfileSamples::kGrey: return {cmsSigGrayData, TYPE_GRAY_8};
    case ProfileSamples::kCmyk: return {cmsSigCmykData, TYPE_CMYK_8};
    case ProfileSamples::kInvertedCmyk: return {cmsSigCmykData, TYPE_CMYK_8_REV};
    case ProfileSamples::kBgr:
    default: return {cmsSigRgbData, TYPE_BGR_8};
    }
}

Curve MakeCurve(cmsContext context, const TransferCurve& curve)
{
    // Type 4 takes its parameters in this order. With TransferCurve::Srgb an X of 0.5 lies above
    // d, so Y = ((0.5 + 0.055) / 1.055)^2.4, about 0.214.
    const cmsFloat64Number params[5] = {curve.gamma, curve.a, curve.b, curve.c, curve.d};
    return Curve(cmsBuildParametricToneCurve(context, 4, params));
}

std::vector<std::uint8_t> SaveProfile(cmsHPROFILE profile)
{
    // Without a buffer lcms2 gives just the size; the second call fills the vector. The limit is
    // the one From applies, so a profile made here is not too large to be read back.
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile, nullptr, &size) || size == 0 || size > kMaxColourProfileBytes)
        return {};
    std::vector<std::uint8_t> bytes(size);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
        return {};
    bytes.resize(size);
    return bytes;
}

bool Near(const cmsCIEXYZ& a, const cmsCIEXYZ& b)
{
    constexpr double kTolerance = 0.002;
    return std::fabs(a.X - b.X) < kTolerance && std::fabs(a.Y - b.Y) < kTolerance && std::fabs(a.Z - b.Z) < kTolerance;
}

// Whether an RGB profile describes sRGB itself (as most cameras and phones embed it): the
// same colorants and, within half a level of 8-bit samples, the same curves. Such pictures
// are shown as they stand, which is exact where the conversion would round, and saves it.
bool IsSrgbItself(cmsHPROFILE profile, cmsHPROFILE srgb)
{
    // Without colorants and curves there is nothing to compare, and the profile goes through the
    // transform.
    if (!cmsIsMatrixShaper(profile))
        return false;
    const cmsTagSignature colorants[] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    const cmsTagSignature curves[] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    for (int i = 0; i < 3; ++i) {
        // The tags read here stay the property of their profiles and must not be freed.
        const auto* own = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, colorants[i]));
        const auto* srgbs = static_cast<const cmsCIEXYZ*>(cmsReadTag(srgb, colorants[i]));
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile, curves[i]));
        const auto* srgbCurve = static_cast<const cmsToneCurve*>(cmsReadTag(srgb, curves[i]));
        if (!own || !srgbs || !curve || !srgbCurve || !Near(*own, *srgbs))
            return false;
        // 33 even steps, both ends included. The limit is about 0.00196: at x = 0.5 sRGB gives
        // 0.214 and a plain power of 2.2 gives 0.218, so such a profile is converted.
        for (int step = 0; step <= 32; ++step) {
            const float x = static_cast<float>(step) / 32;
            if (std::fabs(cmsEvalToneCurveFloat(curve, x) - cmsEvalToneCurveFloat(srgbCurve, x)) > 0.5f / 255)
                return false;
        }
    }
    return true;
}

} // namespace

// The context comes first so that it outlives the transform made in it.
struct SrgbConversion::State {
    Context context;
    Transform transform;
};

// Defaulted here, where State is complete: unique_ptr needs the whole type to delete it.
SrgbConversion::SrgbConversion() = default;
SrgbConversion::SrgbConversion(SrgbConversion&&) noexcept = default;
SrgbConversion& SrgbConversion::operator=(SrgbConversion&&) noexcept = default;
SrgbConversion::~SrgbConversion() = default;

SrgbConversion SrgbConversion::From(std::span<const std::uint8_t> profile, ProfileSamples samples)
{
    SrgbConversion conversion;
    if (profile.empty() || profile.size() > kMaxColourProfileBytes)
        return conversion;
    Context context = NewContext();
    if (!context)
        return conversion;
    // Both profiles close when this function returns, while the context lives on in State; a
    // finished transform no longer needs them.
    const Profile input(
        cmsOpenProfileFromMemTHR(context.get(), profile.data(), static_cast<cmsUInt32Number>(profile.size())));
    const SampleKind kind = KindOf(samples);
    // A grey profile asked for with kBgr ends here, which ConvertDibToSrgb relies on before it
    // tries kGrey.
    if (!input || cmsGetColorSpace(static_cast<cmsHPROFILE>(input.get())) != kind.space)
        return conversion;
    // The sRGB profile of this context: made once per conversion, shared with no one.
    const Profile srgb(cmsCreate_sRGBProfileTHR(context.get()));
    if (!srgb || (kind.space == cmsSigRgbData &&
                  IsSrgbItself(static_cast<cmsHPROFILE>(input.get()), static_cast<cmsHPROFILE>(srgb.get()))))
        return conversion;
    Transform transform(cmsCreateTransformTHR(context.get(), static_cast<cmsHPROFILE>(input.get()), kind.format,
                                              static_cast<cmsHPROFILE>(srgb.get()), TYPE_BGR_8, INTENT_PERCEPTUAL, 0));
    if (!transform)
        return conversion;
    conversion.state_ = std::make_unique<State>(State{std::move(context), std::move(transform)});
    return conversion;
}

void SrgbConversion::ToBgr(const std::uint8_t* in, std::uint8_t* out, std::size_t count) const
{
    // An empty conversion does not even copy: with separate buffers, out keeps what it held.
    if (!state_ || count == 0)
        return;
    // lcms2 counts pixels in 32 bits.
    constexpr std::size_t kChunk = std::size_t{1} << 30;
    // Each channel is one byte, so the channel count is the step in bytes: 3 for BGR, 1 for grey,
    // 4 for CMYK. The output is BGR in each case, hence the fixed 3 below.
    const cmsUInt32Number inBytes = T_CHANNELS(cmsGetTransformInputFormat(state_->transform.get())) +
                                    T_EXTRA(cmsGetTransformInputFormat(state_->transform.get()));
    while (count > 0) {
        const std::size_t n = count < kChunk ? count : kChunk;
        cmsDoTransform(state_->transform.get(), in, out, static_cast<cmsUInt32Number>(n));
        in += n * inBytes;
        out += n * 3;
        count -= n;
    }
}

bool ConvertDibToSrgb(std::span<std::uint8_t> packedDib, std::span<const std::uint8_t> profile)
{
    if (profile.empty())
        return false;
    const auto layout = MeasureDib(packedDib);
    if (!layout)
        return false;
    const WORD bits = layout->header.biBitCount;
    if (bits == 24) {
        const SrgbConversion conversion = SrgbConversion::From(profile, ProfileSamples::kBgr);
        if (!conversion)
            return false;
        for (std::size_t y = 0; y < layout->height; ++y) {
            // Row by row, so that the padding is not taken for pixels: a row 5 pixels wide has 15
            // bytes of colour in a stride of 16.
            std::uint8_t* row = packedDib.data() + layout->pixelOffset + y * layout->stride;
            conversion.ToBgr(row, row, layout->width);
        }
        return true;
    }
    if (bits != 1 && bits != 4 && bits != 8)
        return false;
    // A picture of table colours converts its table: with an RGB profile every entry, with a
    // grey one every entry as its grey level (grey pictures have grey tables).
    std::uint8_t* table = packedDib.data() + kBitmapInfoHeaderSize;
    const std::size_t entries = layout->colorCount;
    SrgbConversion conversion = SrgbConversion::From(profile, ProfileSamples::kBgr);
    // Empty need not mean grey: a damaged profile and sRGB itself give the same. The second From
    // settles it, since an RGB profile fails its test of the colour space for kGrey.
    const bool grey = !conversion;
    if (grey)
        conversion = SrgbConversion::From(profile, ProfileSamples::kGrey);
    if (!conversion)
        return false;
    for (std::size_t i = 0; i < entries; ++i) {
        std::uint8_t* quad = table + 4 * i;
        std::uint8_t bgr[3];
        // The entry is blue, green, red and a reserved byte that stays as it is. In a grey entry
        // the three colours are equal, so green alone serves as the level. One byte in gives three
        // out, hence the separate bgr.
        conversion.ToBgr(grey ? quad + 1 : quad, bgr, 1);
        quad[0] = bgr[0];
        quad[1] = bgr[1];
        quad[2] = bgr[2];
    }
    return true;
}

bool ConvertDibToSrgb(GlobalBlock& dib, std::span<const std::uint8_t> profile)
{
    return dib && ConvertDibToSrgb(dib.bytes(), profile);
}

namespace {

// A profile made by `make` in a context of its own from the curve, saved to memory.
template <typename Make>
std::vector<std::uint8_t> BuildProfile(const TransferCurve& curve, Make make)
{
    // Declared first and so destroyed last, after the profile and the curve made in it.
    const Context context = NewContext();
    if (!context)
        return {};
    const Curve transfer = MakeCurve(context.get(), curve);
    if (!transfer)
        return {};
    // A null result of make passes through: SaveProfile answers it with an empty vector.
    const Profile profile(make(context.get(), transfer.get()));
    return SaveProfile(static_cast<cmsHPROFILE>(profile.get()));
}

} // namespace

std::vector<std::uint8_t> MakeRgbProfile(const Chromaticities& space, const TransferCurve& curve)
{
    return BuildProfile(curve, [&](cmsContext context, cmsToneCurve* transfer) {
        const cmsCIExyY white{space.whiteX, space.whiteY, 1.0};
        const cmsCIExyYTRIPLE primaries{
            {space.redX, space.redY, 1.0}, {space.greenX, space.greenY, 1.0}, {space.blueX, space.blueY, 1.0}};
        // One curve serves all three channels; the profile keeps its own copy, so BuildProfile
        // still frees the curve once.
        cmsToneCurve* curves[3] = {transfer, transfer, transfer};
        return cmsCreateRGBProfileTHR(context, &white, &primaries, curves);
    });
}

std::vector<std::uint8_t> MakeGreyProfile(const TransferCurve& curve)
{
    return BuildProfile(curve, [](cmsContext context, cmsToneCurve* transfer) {
        // D50 is the white point of the ICC connection space, so the greys need no adaptation.
        return cmsCreateGrayProfileTHR(context, cmsD50_xyY(), transfer);
    });
}
