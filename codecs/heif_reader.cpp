// ReadHeifFile: libheif parses the boxes and decodes the coded image (HEVC through libde265,
// AV1 through dav1d or libaom) into interleaved RGB(A), which is copied into the DIB.
#include <memory>
#include <vector>

#include <libheif/heif.h>

#include "codecs/colour_profile.h"
#include "codecs/heif_codec.h"
#include "codecs/rgb_dib.h"
#include "platform/kernel/file_io.h"

namespace {

struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsFree {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleRelease>;
using Image = std::unique_ptr<heif_image, ImageRelease>;

// libheif's own ceiling on an image's pixels is the square of this; the readers' 1 GiB rule
// is checked on every image before it is decoded.
constexpr int kLibraryImageSizeLimit = 1 << 15;

// The interleaved samples libheif delivers for an image: 3 or 4 channels, 2 bytes each above
// 8 bits.
int BytesPerPixel(bool alpha, bool deep) { return (alpha ? 4 : 3) * (deep ? 2 : 1); }

// Whether an image of this size can be decoded within the 1 GiB rule: the DIB and the
// library's interleaved buffer both stay below it.
bool DecodeFits(int width, int height, bool alpha, bool deep)
{
    if (!RgbDibFits(width, height))
        return false;
    const std::uint64_t buffer = std::uint64_t(width) * std::uint64_t(height) * BytesPerPixel(alpha, deep);
    return buffer <= GlobalBlock::kMaxSize;
}

// The primary image, or the first top-level image when the file names none (an image
// sequence with a still image beside it).
Handle PrimaryImage(heif_context* context)
{
    heif_image_handle* handle = nullptr;
    if (heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok && handle)
        return Handle(handle);
    heif_item_id first = 0;
    if (heif_context_get_list_of_top_level_image_IDs(context, &first, 1) < 1)
        return nullptr;
    handle = nullptr;
    if (heif_context_get_image_handle(context, first, &handle).code != heif_error_Ok)
        return nullptr;
    return Handle(handle);
}

bool SameProportions(int width, int height, int otherWidth, int otherHeight)
{
    const double aspect = static_cast<double>(width) / height;
    const double other = static_cast<double>(otherWidth) / otherHeight;
    return aspect <= other + 0.05 && aspect >= other - 0.05;
}

// The smallest thumbnail image larger than the box in both dimensions with the picture's
// proportions (a thumbnail stored unrotated beside a rotated picture is not taken), or null.
Handle ThumbnailFor(const heif_image_handle* primary, HeifThumbnailBox box)
{
    if (box.cx <= 0 || box.cy <= 0)
        return nullptr;
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    if (count < 1)
        return nullptr;
    std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
    const int listed = heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
    const int width = heif_image_handle_get_width(primary);
    const int height = heif_image_handle_get_height(primary);
    Handle best;
    for (int i = 0; i < listed; ++i) {
        heif_image_handle* thumbnail = nullptr;
        if (heif_image_handle_get_thumbnail(primary, ids[static_cast<std::size_t>(i)], &thumbnail).code !=
                heif_error_Ok ||
            !thumbnail)
            continue;
        Handle candidate(thumbnail);
        const int cx = heif_image_handle_get_width(thumbnail);
        const int cy = heif_image_handle_get_height(thumbnail);
        if (cx <= box.cx || cy <= box.cy || cx >= width || !SameProportions(cx, cy, width, height))
            continue;
        if (!best || cx < heif_image_handle_get_width(best.get()))
            best = std::move(candidate);
    }
    return best;
}

GlobalBlock Decode(const heif_image_handle* handle)
{
    const int width = heif_image_handle_get_width(handle);
    const int height = heif_image_handle_get_height(handle);
    const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
    const bool deep = heif_image_handle_get_luma_bits_per_pixel(handle) > 8;
    // Refused before libheif allocates anything of the picture's size.
    if (!DecodeFits(width, height, alpha, deep))
        return {};
    const heif_chroma chroma = deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                    : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
    if (!options)
        return {};
    heif_image* decoded = nullptr;
    if (heif_decode_image(handle, &decoded, heif_colorspace_RGB, chroma, options.get()).code != heif_error_Ok ||
        !decoded)
        return {};
    Image image(decoded);
    const int outWidth = heif_image_get_width(decoded, heif_channel_interleaved);
    const int outHeight = heif_image_get_height(decoded, heif_channel_interleaved);
    const int bits = heif_image_get_bits_per_pixel_range(decoded, heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    if (!plane || outWidth < 1 || outHeight < 1 || stride < outWidth * BytesPerPixel(alpha, deep) || bits < 8 ||
        bits > 16 || (bits > 8) != deep)
        return {};
    RgbSamples samples;
    samples.pixels = plane;
    samples.stride = static_cast<std::size_t>(stride);
    samples.channels = alpha ? 4 : 3;
    samples.bits = bits;
    samples.premultiplied = alpha && heif_image_is_premultiplied_alpha(decoded) != 0;
    return RgbDibFromSamples(static_cast<std::uint32_t>(outWidth), static_cast<std::uint32_t>(outHeight), samples);
}

struct NclxFree {
    void operator()(heif_color_profile_nclx* nclx) const { heif_nclx_color_profile_free(nclx); }
};

// The transfer curve of an nclx box's characteristics (BT.709's counted as sRGB's, as
// displays show them); false for the ones not shown here (PQ, HLG and the like).
bool NclxCurve(heif_transfer_characteristics transfer, TransferCurve& curve, bool& srgbLike)
{
    srgbLike = false;
    switch (transfer) {
    case heif_transfer_characteristic_ITU_R_BT_709_5:
    case heif_transfer_characteristic_unspecified:
    case heif_transfer_characteristic_ITU_R_BT_601_6:
    case heif_transfer_characteristic_IEC_61966_2_1:
    case heif_transfer_characteristic_ITU_R_BT_2020_2_10bit:
    case heif_transfer_characteristic_ITU_R_BT_2020_2_12bit:
        curve = TransferCurve::Srgb();
        srgbLike = true;
        return true;
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_M: curve = TransferCurve::Power(2.2); return true;
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_B_G: curve = TransferCurve::Power(2.8); return true;
    case heif_transfer_characteristic_linear: curve = TransferCurve::Power(1.0); return true;
    default: return false;
    }
}

// The colour space of an image: its ICC profile, or one built from its nclx box; none for
// sRGB's primaries and transfer, and for no colour box at all.
std::vector<std::uint8_t> ColourProfileOf(const heif_image_handle* handle)
{
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
        if (size == 0 || size > kMaxColourProfileBytes)
            return {};
        std::vector<std::uint8_t> profile(size);
        if (heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok)
            return {};
        return profile;
    }
    heif_color_profile_nclx* read = nullptr;
    if (type != heif_color_profile_type_nclx ||
        heif_image_handle_get_nclx_color_profile(handle, &read).code != heif_error_Ok || !read)
        return {};
    const std::unique_ptr<heif_color_profile_nclx, NclxFree> nclx(read);
    TransferCurve curve;
    bool srgbLike = false;
    if (!NclxCurve(nclx->transfer_characteristics, curve, srgbLike))
        return {};
    const bool srgbPrimaries = nclx->color_primaries == heif_color_primaries_ITU_R_BT_709_5 ||
                               nclx->color_primaries == heif_color_primaries_unspecified;
    if (srgbPrimaries && srgbLike)
        return {};
    const Chromaticities space =
        srgbPrimaries ? kSrgbChromaticities : Chromaticities{nclx->color_primary_white_x, nclx->color_primary_white_y,
                                                             nclx->color_primary_red_x,   nclx->color_primary_red_y,
                                                             nclx->color_primary_green_x, nclx->color_primary_green_y,
                                                             nclx->color_primary_blue_x,  nclx->color_primary_blue_y};
    return MakeRgbProfile(space, curve);
}

// The decoded image in sRGB: converted by its own colour information, or for a thumbnail
// without any by the picture's.
GlobalBlock InSrgb(GlobalBlock dib, const heif_image_handle* image, const heif_image_handle* primary)
{
    std::vector<std::uint8_t> profile = ColourProfileOf(image);
    if (profile.empty() && image != primary &&
        heif_image_handle_get_color_profile_type(image) == heif_color_profile_type_not_present)
        profile = ColourProfileOf(primary);
    ConvertDibToSrgb(dib, profile);
    return dib;
}

} // namespace

GlobalBlock ReadHeifFromBytes(std::span<const std::uint8_t> bytes, HeifThumbnailBox box)
{
    if (bytes.size() < 12)
        return {};
    Context context(heif_context_alloc());
    if (!context)
        return {};
    heif_context_set_maximum_image_size_limit(context.get(), kLibraryImageSizeLimit);
    if (heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(), nullptr).code !=
        heif_error_Ok)
        return {};
    const Handle primary = PrimaryImage(context.get());
    if (!primary)
        return {};
    if (const Handle thumbnail = ThumbnailFor(primary.get(), box)) {
        GlobalBlock dib = Decode(thumbnail.get());
        if (dib)
            return InSrgb(std::move(dib), thumbnail.get(), primary.get());
    }
    return InSrgb(Decode(primary.get()), primary.get(), primary.get());
}

GlobalBlock ReadHeifFile(std::string_view path, HeifThumbnailBox box)
{
    const auto file = ReadFileToDecode(path);
    if (!file)
        return {};
    return ReadHeifFromBytes(file->bytes, box);
}
