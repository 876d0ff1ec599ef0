// The frames of an animated picture (a GIF or WebP animation), composed one at a time on the
// picture's canvas in the order they play, loops included. Only the canvas and what the
// format needs to compose the next frame are held, so an animation of thousands of frames
// costs no more memory than one of two.
//
// A decoder touches no window and no module-level state: one thread at a time may use it.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "codecs/colour_profile.h"
#include "platform/kernel/global_block.h"

// A delay of 10 ms or less (a GIF's 0 or 1) is shown as 100 ms, as browsers do: such files
// were made for programs that ignored the delay, and would otherwise spin.
constexpr int ShownFrameDelay(int milliseconds) { return milliseconds <= 10 ? 100 : milliseconds; }

class AnimationDecoder {
public:
    virtual ~AnimationDecoder() = default;
    AnimationDecoder(const AnimationDecoder&) = delete;
    AnimationDecoder& operator=(const AnimationDecoder&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // How often the whole animation plays; 0 for ever.
    int Plays() const { return plays_; }

    // Composes the next frame onto the canvas and gives the time it stays shown in
    // milliseconds. Nothing after the last frame of the last play, or at a frame that cannot
    // be decoded (Damaged then holds): the canvas keeps the last frame composed.
    virtual std::optional<int> Next() = 0;

    // The canvas after the last Next: blue, green, red, alpha bytes per pixel (alpha not
    // premultiplied), the top row first. Valid until the next call of Next.
    std::span<const std::uint8_t> Canvas() const { return canvas_; }
    bool Damaged() const { return damaged_; }
    // Frames composed since the decoder was made, over all plays.
    std::uint64_t FramesComposed() const { return framesComposed_; }
    // The conversion of the frames to sRGB by the file's colour profile; empty for none.
    const SrgbConversion& Colour() const { return colour_; }

protected:
    AnimationDecoder(int width, int height, int plays) : width_(width), height_(height), plays_(plays) {}

    std::span<const std::uint8_t> canvas_;
    bool damaged_ = false;
    std::uint64_t framesComposed_ = 0;
    SrgbConversion colour_;

private:
    int width_;
    int height_;
    int plays_;
};

// The most pixels the canvas of an animation may have: its few frames held at once then stay
// below a GiB. (A logical screen costs no bytes of the file, so the bound keeps a small file
// from asking for more.) A larger one shows its still first picture.
inline constexpr std::uint64_t kMostCanvasPixels = std::uint64_t{1} << 26;

// Whether a canvas of width × height fits: each side 1 … 32767, at most kMostCanvasPixels.
bool CanvasFits(std::uint32_t width, std::uint32_t height);

// The canvas as a 24-bit packed DIB, transparency composed over white as still pictures
// are shown; empty when memory is short.
GlobalBlock CanvasAsPackedDib(const AnimationDecoder& decoder);
