// ReadHeifFile: libheif parses the boxes and decodes the coded image (HEVC through libde265,
// AV1 through dav1d or libaom) into interleaved RGB(A), which is copied into the DIB.
#include <memory>
#include <vector>

#include <libheif/heif.h>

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
int BytesPerPixel(bool alpha, bool deep)
{
    return (alpha ? 4 : 3) * (deep ? 2 : 1);
}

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
    if (!plane || outWidth < 1 || outHeight < 1 || stride < outWidth * BytesPerPixel(alpha, deep) ||
        bits < 8 || bits > 16 || (bits > 8) != deep)
        return {};
    RgbSamples samples;
    samples.pixels = plane;
    samples.stride = static_cast<std::size_t>(stride);
    samples.channels = alpha ? 4 : 3;
    samples.bits = bits;
    samples.premultiplied = alpha && heif_image_is_premultiplied_alpha(decoded) != 0;
    return RgbDibFromSamples(static_cast<std::uint32_t>(outWidth), static_cast<std::uint32_t>(outHeight), samples);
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
            return dib;
    }
    return Decode(primary.get());
}

GlobalBlock ReadHeifFile(std::string_view path, HeifThumbnailBox box)
{
    const auto file = ReadWholeFile(path);
    if (!file)
        return {};
    return ReadHeifFromBytes(*file, box);
}
