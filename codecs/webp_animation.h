// Animated WebP files through libwebp's demuxer and animation decoder, which blend and
// dispose each frame on the canvas as the format says.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "codecs/animation_decoder.h"

// The animation of a WebP file of two frames or more; null for a still picture, a file that
// is not WebP, a damaged one, or a canvas beyond the limits of a picture. The decoder keeps
// the file's bytes.
std::unique_ptr<AnimationDecoder> OpenWebpAnimation(std::vector<std::uint8_t> file);
