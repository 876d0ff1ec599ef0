// ReadWebpFile: still pictures are decoded by libwebp straight into the DIB rows (bottom row
// first), pictures with alpha through a blue-green-red-alpha buffer, and animations through
// its animation decoder, which composes the first frame on the canvas.
#include <memory>
#include <optional>
#include <vector>

#include <webp/decode.h>
#include <webp/demux.h>

#include "codecs/colour_profile.h"
#include "codecs/dib_access.h"
#include "codecs/webp_codec.h"
#include "dib/alpha_over_white.h"
#include "dib/averaged_rows.h"
#include "dib/row_reduction.h"
#include "platform/kernel/decode_budget.h"
#include "platform/kernel/file_io.h"

namespace {

// The rows of a 24-bit DIB, bottom row first.
struct DibRows {
    // Points into a block owned by the caller, just behind the info header, and must not outlive
    // it.
    std::uint8_t* pixels = nullptr;
    std::size_t stride = 0;
    std::size_t size = 0;
};

// Blue-green-red-alpha rows composed over white into the DIB; `topDown` when the first row
// of the source is the top of the picture.
void Compose(const std::uint8_t* bgra, std::size_t sourceStride, bool topDown, const DibRows& out, std::size_t width,
             std::size_t height)
{
    // Both sides keep blue, green, red in that order, so only the alpha byte is dropped. Padding
    // at the end of a DIB row is not written.
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* in = bgra + y * sourceStride;
        std::uint8_t* row = out.pixels + (topDown ? height - 1 - y : y) * out.stride;
        for (std::size_t x = 0; x < width; ++x, in += 4, row += 3) {
            row[0] = ComposeOverWhite(in[0], in[3]);
            row[1] = ComposeOverWhite(in[1], in[3]);
            row[2] = ComposeOverWhite(in[2], in[3]);
        }
    }
}

// width × height is the size decoded: the picture's own, or the smaller size it is scaled to.
bool DecodeStill(std::span<const std::uint8_t> bytes, bool alpha, bool scaled, const DibRows& out, std::size_t width,
                 std::size_t height)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return false;
    config.options.flip = 1; // bottom row first, as the DIB keeps them
    if (scaled) {
        config.options.use_scaling = 1;
        config.options.scaled_width = static_cast<int>(width);
        config.options.scaled_height = static_cast<int>(height);
    }
    config.output.is_external_memory = 1;
    GlobalBlock buffer;
    if (alpha) {
        const std::uint64_t size = std::uint64_t{4} * width * height;
        if (size > GlobalBlock::kMaxSize)
            return false;
        buffer = GlobalBlock::Allocate(static_cast<std::size_t>(size));
        if (!buffer)
            return false;
        config.output.colorspace = MODE_BGRA;
        config.output.u.RGBA.rgba = buffer.data();
        config.output.u.RGBA.stride = static_cast<int>(4 * width);
        config.output.u.RGBA.size = buffer.size();
    } else {
        config.output.colorspace = MODE_BGR;
        config.output.u.RGBA.rgba = out.pixels;
        config.output.u.RGBA.stride = static_cast<int>(out.stride);
        config.output.u.RGBA.size = out.size;
    }
    const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
        return false;
    if (alpha)
        Compose(buffer.data(), 4 * width, false, out, width, height);
    return true;
}

// Lets the unique_ptr release the decoder on every return of DecodeFirstFrame.
struct AnimDecoderDelete {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

bool DecodeFirstFrame(std::span<const std::uint8_t> bytes, const DibRows& out, std::size_t width, std::size_t height)
{
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return false;
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    // Only a view: the bytes must stay unchanged for as long as the decoder exists.
    const WebPData data{bytes.data(), bytes.size()};
    std::unique_ptr<WebPAnimDecoder, AnimDecoderDelete> decoder(WebPAnimDecoderNew(&data, &options));
    WebPAnimInfo info;
    // Compose walks the canvas with the caller's width and height, so a canvas of another size
    // would be read with wrong rows or beyond its end. The order matters too: info is filled only
    // once GetInfo has succeeded.
    if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info) || info.canvas_width != width ||
        info.canvas_height != height || !WebPAnimDecoderHasMoreFrames(decoder.get()))
        return false;
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) || !canvas)
        return false;
    // The canvas belongs to the decoder and is composed before that goes. Its first row is the top
    // one, hence the reversed row order.
    Compose(canvas, 4 * width, true, out, width, height);
    return true;
}

struct DemuxDelete {
    void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};

// What libwebp itself holds at most while it decodes a picture of the file's size, whatever
// the size it is scaled to: a lossless picture is decoded whole as blue-green-red-alpha
// words before its rows are given out; a lossy one keeps an alpha plane of a byte per pixel;
// an animation holds its canvas and the previous one, and the frame it decodes.
std::uint64_t LibraryBytes(const WebPBitstreamFeatures& features)
{
    const std::uint64_t pixels = std::uint64_t{static_cast<std::uint32_t>(features.width)} *
                                 static_cast<std::uint32_t>(features.height);
    if (features.has_animation)
        return 12 * pixels;
    if (features.format == 2)
        return 4 * pixels;
    return features.has_alpha ? pixels : 0;
}

} // namespace

std::vector<std::uint8_t> WebpIccProfile(std::span<const std::uint8_t> bytes)
{
    const WebPData data{bytes.data(), bytes.size()};
    const std::unique_ptr<WebPDemuxer, DemuxDelete> demuxer(WebPDemux(&data));
    if (!demuxer || !(WebPDemuxGetI(demuxer.get(), WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG))
        return {};
    WebPChunkIterator chunk;
    if (!WebPDemuxGetChunk(demuxer.get(), "ICCP", 1, &chunk))
        return {};
    std::vector<std::uint8_t> profile;
    if (chunk.chunk.bytes && chunk.chunk.size <= kMaxColourProfileBytes)
        profile.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
    WebPDemuxReleaseChunkIterator(&chunk);
    return profile;
}

GlobalBlock ReadWebpFromBytes(std::span<const std::uint8_t> bytes) { return ReadWebpFromBytes(bytes, nullptr); }

GlobalBlock ReadWebpFromBytes(std::span<const std::uint8_t> bytes, ReducedRead* reduce)
{
    WebPBitstreamFeatures features;
    if (bytes.empty() || WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK ||
        features.width < 1 || features.height < 1)
        return {};
    // A thumbnail of a still picture is decoded scaled, to the smallest whole fraction of its
    // size that is still larger than the box; an animation's canvas is composed at full size.
    std::optional<ReducedSize> scaled = reduce && !features.has_animation
                                            ? ScaledDecodeSize(features.width, features.height, reduce->box)
                                            : std::nullopt;
    // The full-size view's picture: a whole fraction, exactly the shown size or twice it.
    const int factor = features.has_animation ? 1 : ViewReductionFactorFor(features.width, features.height, reduce);
    if (factor > 1)
        scaled = ReducedSize{AveragedSide(features.width, factor), AveragedSide(features.height, factor)};
    const auto width = static_cast<std::size_t>(scaled ? scaled->width : features.width);
    const auto height = static_cast<std::size_t>(scaled ? scaled->height : features.height);
    // Refused above 1 GiB before anything of the picture's size is allocated.
    const std::size_t stride = DibStride(static_cast<std::uint32_t>(width), 24);
    if (std::uint64_t{stride} * height > GlobalBlock::kMaxSize)
        return {};
    // The library's own memory is counted first, for the time of the decode: it is often the
    // larger part, and a decode waits before it holds the rest.
    std::optional<DecodeBudget::Held> library;
    if (const std::uint64_t held = LibraryBytes(features); held >= DecodeBudget::kCountedBytes)
        library.emplace(held);
    GlobalBlock dib = AllocateDib(
        MakeInfoHeader(static_cast<LONG>(width), static_cast<LONG>(height), 24, static_cast<DWORD>(stride * height), 0),
        0);
    if (!dib)
        return {};
    const DibRows rows{dib.data() + kBitmapInfoHeaderSize, stride, stride * height};
    const bool decoded = features.has_animation
                             ? DecodeFirstFrame(bytes, rows, width, height)
                             : DecodeStill(bytes, features.has_alpha != 0, scaled.has_value(), rows, width, height);
    library.reset();
    if (!decoded)
        return {};
    ConvertDibToSrgb(dib, WebpIccProfile(bytes));
    if (scaled) {
        reduce->scaled = true;
        reduce->fileWidth = features.width;
        reduce->fileHeight = features.height;
    }
    return dib;
}

GlobalBlock ReadWebpFile(std::string_view path) { return ReadWebpFile(path, nullptr); }

GlobalBlock ReadWebpFile(std::string_view path, ReducedRead* reduce)
{
    const auto file = ReadFileToDecode(path);
    if (!file)
        return {};
    return ReadWebpFromBytes(file->bytes, reduce);
}
