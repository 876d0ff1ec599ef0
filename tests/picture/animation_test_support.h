// The frames of an animation as ImageMagick composes them (`convert -coalesce`), and the
// frames of our decoders, both as blue-green-red-alpha canvases, for the tests that
// compare the two.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codecs/animation_decoder.h"
#include "tests/support/external_picture.h"

namespace testing_animation {

using Canvas = std::vector<std::uint8_t>; // B, G, R, A per pixel, top row first

// ImageMagick's coalesced frames of a file of width × height; empty when it fails.
inline std::vector<Canvas> CoalescedFrames(const std::string& path, int width, int height)
{
    const auto run =
        external_picture::Shell("convert " + external_picture::Quoted(path) + " -coalesce -depth 8 bgra:-");
    const std::size_t frameBytes = std::size_t{4} * static_cast<std::size_t>(width * height);
    std::vector<Canvas> frames;
    if (run.status != 0 || run.out.empty() || run.out.size() % frameBytes != 0)
        return frames;
    for (std::size_t at = 0; at < run.out.size(); at += frameBytes)
        frames.emplace_back(run.out.begin() + static_cast<std::ptrdiff_t>(at),
                            run.out.begin() + static_cast<std::ptrdiff_t>(at + frameBytes));
    return frames;
}

// Equal alpha everywhere and equal colours where a pixel is not fully transparent (the colour
// of a transparent pixel is no part of the picture).
inline ::testing::AssertionResult SameCanvas(std::span<const std::uint8_t> ours, const Canvas& theirs, int width)
{
    if (ours.size() != theirs.size())
        return ::testing::AssertionFailure() << ours.size() << " bytes against " << theirs.size();
    for (std::size_t i = 0; i < ours.size(); i += 4) {
        const bool alphaDiffers = ours[i + 3] != theirs[i + 3];
        const bool colourDiffers = theirs[i + 3] != 0 &&
                                   !std::equal(ours.begin() + i, ours.begin() + i + 3, theirs.begin() + i);
        if (alphaDiffers || colourDiffers) {
            const std::size_t pixel = i / 4;
            auto bgra = [](auto p) {
                return std::to_string(p[2]) + "," + std::to_string(p[1]) + "," + std::to_string(p[0]) + " a" +
                       std::to_string(p[3]);
            };
            return ::testing::AssertionFailure() << "pixel " << pixel % width << "," << pixel / width << ": ours "
                                                 << bgra(ours.data() + i) << ", theirs " << bgra(theirs.data() + i);
        }
    }
    return ::testing::AssertionSuccess();
}

// Every frame of one play: the canvas and the delay after each Next.
struct Played {
    std::vector<Canvas> frames;
    std::vector<int> delays;
};

inline Played PlayOnce(AnimationDecoder& decoder, std::size_t frames)
{
    Played played;
    for (std::size_t i = 0; i < frames; ++i) {
        const auto delay = decoder.Next();
        if (!delay)
            break;
        played.delays.push_back(*delay);
        played.frames.emplace_back(decoder.Canvas().begin(), decoder.Canvas().end());
    }
    return played;
}

} // namespace testing_animation
