/*
 * Plays an animated WebP one composed frame at a time. The opening function checks the header,
 * builds libwebp's decoder over the file bytes and passes both to the decoder object. Each Next
 * call then composes one more frame, hands out the canvas and returns the frame's delay. When the
 * frames run out it rewinds for another play, until the play count is reached or libwebp fails;
 * from then on Next returns nothing.
 */
#include "codecs/webp_animation.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include "codecs/webp_codec.h"

namespace {

struct AnimDecoderDelete {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};
using AnimDecoderPtr = std::unique_ptr<WebPAnimDecoder, AnimDecoderDelete>;

class WebpAnimation final : public AnimationDecoder {
public:
    WebpAnimation(std::vector<std::uint8_t> file, AnimDecoderPtr decoder, const WebPAnimInfo& info)
        : AnimationDecoder(static_cast<int>(info.canvas_width), static_cast<int>(info.canvas_height),
                           static_cast<int>(info.loop_count)),
          file_(std::move(file)), decoder_(std::move(decoder))
    {
        // The profile is read from the member, because the parameter was emptied by the move
        // above.
        colour_ = SrgbConversion::From(WebpIccProfile(file_), ProfileSamples::kBgr);
    }

    std::optional<int> Next() override
    {
        if (ended_)
            return std::nullopt;
        if (!WebPAnimDecoderHasMoreFrames(decoder_.get())) {
            // The end of one play: the next begins on a fresh canvas, unless it was the last.
            ++playsDone_;
            // A count of 0 repeats without end; with 2, the second time the frames run out ends
            // it.
            if (Plays() != 0 && playsDone_ >= Plays())
                return End(false);
            WebPAnimDecoderReset(decoder_.get());
            // Timestamps restart with the play: after one ending at 250, a first frame ending at
            // 100 would otherwise last -150.
            lastTimestamp_ = 0;
        }
        std::uint8_t* canvas = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder_.get(), &canvas, &timestamp) || canvas == nullptr)
            return End(true);
        // The timestamp is the end of the frame's time on screen.
        const int duration = timestamp - lastTimestamp_;
        lastTimestamp_ = timestamp;
        // libwebp owns this buffer and reuses it, so the pixels hold only until the next GetNext
        // or Reset.
        canvas_ = {canvas, std::size_t{4} * static_cast<std::size_t>(Width()) * static_cast<std::size_t>(Height())};
        ++framesComposed_;
        return ShownFrameDelay(duration);
    }

private:
    std::optional<int> End(bool damaged)
    {
        ended_ = true;
        damaged_ = damaged;
        return std::nullopt;
    }

    std::vector<std::uint8_t> file_; // the decoder reads from it
    // Declared after file_, so it is destroyed first, while the bytes it reads still exist.
    AnimDecoderPtr decoder_;
    int playsDone_ = 0;
    int lastTimestamp_ = 0;
    bool ended_ = false;
};

} // namespace

std::unique_ptr<AnimationDecoder> OpenWebpAnimation(std::vector<std::uint8_t> file)
{
    WebPBitstreamFeatures features;
    // The canvas is measured before libwebp allocates it.
    if (file.empty() || WebPGetFeatures(file.data(), file.size(), &features) != VP8_STATUS_OK ||
        !features.has_animation || features.width < 1 || features.height < 1 ||
        !CanvasFits(static_cast<std::uint32_t>(features.width), static_cast<std::uint32_t>(features.height)))
        return nullptr;
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return nullptr;
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    const WebPData data{file.data(), file.size()};
    AnimDecoderPtr decoder(WebPAnimDecoderNew(&data, &options));
    WebPAnimInfo info;
    if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info) || info.frame_count < 2 ||
        !CanvasFits(info.canvas_width, info.canvas_height))
        return nullptr;
    // The bytes move into the decoder object; their address, which libwebp keeps, stays.
    return std::make_unique<WebpAnimation>(std::move(file), std::move(decoder), info);
}
