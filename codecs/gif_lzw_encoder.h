// The LZW coder of the GIF writer: one image's pixels into GIF image data.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

// Codes the colour indices (one per byte, each below 2^minCodeSize) of one image and appends
// them as data sub-blocks of up to 255 bytes followed by the block terminator: a clear code
// first, codes least significant bit first, the width growing when the next free code needs
// another bit, a clear code when the table is full at 4096 codes, the end code last. The
// caller writes the minimum code size (2 to 8) before it.
void EncodeGifImageData(unsigned minCodeSize, std::span<const std::uint8_t> pixels, std::vector<std::uint8_t>& file);
