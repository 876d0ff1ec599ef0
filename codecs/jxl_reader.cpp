// ReadJxlFile: libjxl's decoder is given the whole file at once; its basic information is
// checked before any pixel buffer exists, and the first full image it composes is delivered
// as 8-bit RGB(A) into a buffer of ours.
#include <memory>
#include <vector>

#include <jxl/color_encoding.h>
#include <jxl/decode.h>

#include "codecs/colour_profile.h"
#include "codecs/jxl_codec.h"
#include "codecs/rgb_dib.h"
#include "platform/kernel/file_io.h"

namespace {

struct DecoderDestroy {
    void operator()(JxlDecoder* decoder) const { JxlDecoderDestroy(decoder); }
};

// The size the decoder delivers: libjxl reports it with the orientation applied.
struct Frame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool alpha = false;
};

// Whether the decoded pixels are sRGB already.
bool DeliversSrgb(const JxlDecoder* decoder)
{
    JxlColorEncoding encoding;
    if (JxlDecoderGetColorAsEncodedProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &encoding) !=
        JXL_DEC_SUCCESS)
        return false;
    return encoding.color_space != JXL_COLOR_SPACE_XYB && encoding.color_space != JXL_COLOR_SPACE_UNKNOWN &&
           encoding.white_point == JXL_WHITE_POINT_D65 &&
           (encoding.color_space == JXL_COLOR_SPACE_GRAY || encoding.primaries == JXL_PRIMARIES_SRGB) &&
           encoding.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
}

// Asks for sRGB pixels, which libjxl can deliver for pictures it stores in its own colour
// space, and returns the profile of the pixels it will deliver: empty when they are sRGB.
std::vector<std::uint8_t> ProfileOfDeliveredPixels(JxlDecoder* decoder, bool grey)
{
    JxlColorEncoding srgb{};
    srgb.color_space = grey ? JXL_COLOR_SPACE_GRAY : JXL_COLOR_SPACE_RGB;
    srgb.white_point = JXL_WHITE_POINT_D65;
    srgb.primaries = JXL_PRIMARIES_SRGB;
    srgb.transfer_function = JXL_TRANSFER_FUNCTION_SRGB;
    srgb.rendering_intent = JXL_RENDERING_INTENT_PERCEPTUAL;
    JxlDecoderSetPreferredColorProfile(decoder, &srgb); // refused for the others, which keep theirs
    if (DeliversSrgb(decoder))
        return {};
    std::size_t size = 0;
    if (JxlDecoderGetICCProfileSize(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) != JXL_DEC_SUCCESS ||
        size == 0 || size > kMaxColourProfileBytes)
        return {};
    std::vector<std::uint8_t> profile(size);
    if (JxlDecoderGetColorAsICCProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, profile.data(), size) !=
        JXL_DEC_SUCCESS)
        return {};
    return profile;
}

} // namespace

GlobalBlock ReadJxlFromBytes(std::span<const std::uint8_t> bytes)
{
    const JxlSignature signature = JxlSignatureCheck(bytes.data(), bytes.size());
    if (signature != JXL_SIG_CODESTREAM && signature != JXL_SIG_CONTAINER)
        return {};
    std::unique_ptr<JxlDecoder, DecoderDestroy> decoder(JxlDecoderCreate(nullptr));
    if (!decoder ||
        JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE) !=
            JXL_DEC_SUCCESS ||
        JxlDecoderSetKeepOrientation(decoder.get(), JXL_FALSE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetUnpremultiplyAlpha(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder.get(), bytes.data(), bytes.size()) != JXL_DEC_SUCCESS)
        return {};
    JxlDecoderCloseInput(decoder.get());

    Frame frame;
    bool grey = false;
    std::vector<std::uint8_t> profile;
    JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    GlobalBlock pixels;
    for (;;) {
        switch (JxlDecoderProcessInput(decoder.get())) {
        case JXL_DEC_BASIC_INFO: {
            JxlBasicInfo info;
            if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS)
                return {};
            // With the orientation applied a quarter turn swaps the sides.
            const bool transposed = info.orientation >= JXL_ORIENT_TRANSPOSE;
            frame.width = transposed ? info.ysize : info.xsize;
            frame.height = transposed ? info.xsize : info.ysize;
            frame.alpha = info.alpha_bits > 0;
            grey = info.num_color_channels == 1;
            format.num_channels = frame.alpha ? 4 : 3;
            // Refused before anything of the picture's size is allocated, by libjxl or here.
            if (!RgbDibFits(frame.width, frame.height) ||
                std::uint64_t{frame.width} * frame.height * format.num_channels > GlobalBlock::kMaxSize)
                return {};
            break;
        }
        case JXL_DEC_COLOR_ENCODING: profile = ProfileOfDeliveredPixels(decoder.get(), grey); break;
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
            std::size_t size = 0;
            if (JxlDecoderImageOutBufferSize(decoder.get(), &format, &size) != JXL_DEC_SUCCESS ||
                size != std::size_t{frame.width} * frame.height * format.num_channels)
                return {};
            pixels = GlobalBlock::Allocate(size);
            if (!pixels ||
                JxlDecoderSetImageOutBuffer(decoder.get(), &format, pixels.data(), pixels.size()) != JXL_DEC_SUCCESS)
                return {};
            break;
        }
        case JXL_DEC_FULL_IMAGE: {
            // The first frame is all that is shown; the rest of the file is not decoded.
            RgbSamples samples;
            samples.pixels = pixels.data();
            samples.stride = std::size_t{frame.width} * format.num_channels;
            samples.channels = static_cast<int>(format.num_channels);
            GlobalBlock dib = RgbDibFromSamples(frame.width, frame.height, samples);
            ConvertDibToSrgb(dib, profile);
            return dib;
        }
        case JXL_DEC_SUCCESS:         // the file ended without a frame
        case JXL_DEC_NEED_MORE_INPUT: // the whole file was given: it is truncated
        case JXL_DEC_ERROR:
        default: return {};
        }
    }
}

GlobalBlock ReadJxlFile(std::string_view path)
{
    const auto file = ReadFileToDecode(path);
    if (!file)
        return {};
    return ReadJxlFromBytes(file->bytes);
}
