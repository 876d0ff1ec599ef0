// The row stride of a device-independent bitmap: width pixels of bitCount bits, padded to a
// multiple of 4 bytes. Computed in 64 bits, so that no width of a file can overflow it.
#pragma once
#include <cstdint>

constexpr std::uint64_t DibStride(std::uint64_t width, unsigned bitCount) { return (width * bitCount + 31) / 32 * 4; }
