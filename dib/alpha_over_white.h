// A colour channel with its alpha composed over a white background, as pictures with
// transparency are shown.
#pragma once
#include <cstdint>

// c × a + 255 × (255 − a), divided by 255 and rounded.
constexpr std::uint8_t ComposeOverWhite(unsigned channel, unsigned alpha)
{
    return static_cast<std::uint8_t>((channel * alpha + 255 * (255 - alpha) + 127) / 255);
}
