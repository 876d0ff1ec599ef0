// Animated GIF files (GIF89a): each image drawn at its place on the logical screen with its
// graphic control (delay, transparent colour, disposal: 0 and 1 leave the frame, 2 clears
// its rectangle to transparent, 3 puts back what was under it) and the loop count of the
// NETSCAPE2.0 block. Frames are decoded when they are asked for, never ahead.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "codecs/animation_decoder.h"

// The animation of a GIF file of two images or more; null for a single image, a file that is
// not GIF, or a logical screen beyond the limits of a picture. The decoder keeps the bytes.
std::unique_ptr<AnimationDecoder> OpenGifAnimation(std::vector<std::uint8_t> file);
