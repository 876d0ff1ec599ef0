// The animation of a picture file, whatever its name: an animated GIF or WebP.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "codecs/animation_decoder.h"

// The decoder of the file's animation; null when the file cannot be read or holds a still
// picture (a single image), which is shown as it is.
std::unique_ptr<AnimationDecoder> OpenAnimation(std::string_view path);

// Whether the first bytes of a file are those of a format that can hold an animation (GIF or
// WebP), so that only such files are opened again to look for one.
bool MayHoldAnimation(std::span<const std::uint8_t> head);
