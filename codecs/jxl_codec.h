// JPEG XL files through libjxl, into a 24-bit packed DIB: the first frame of the file (of an
// animation, as it is shown first), turned as the file's orientation says, alpha composed
// over white.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/kernel/global_block.h"

// The packed DIB of the file, or an empty block for a file that is missing, damaged,
// truncated or would need more than 1 GiB of pixels. Shows no message.
GlobalBlock ReadJxlFile(std::string_view path);
GlobalBlock ReadJxlFromBytes(std::span<const std::uint8_t> bytes);
