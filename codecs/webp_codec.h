// WebP files through libwebp, lossy and lossless, into a 24-bit packed DIB; transparency is
// composed over white, and of an animated file the first frame is read.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/kernel/global_block.h"

// The packed DIB of the file, or an empty block for a file that is missing, damaged,
// truncated or would need more than 1 GiB of pixels. Shows no message.
GlobalBlock ReadWebpFile(std::string_view path);
GlobalBlock ReadWebpFromBytes(std::span<const std::uint8_t> bytes);
