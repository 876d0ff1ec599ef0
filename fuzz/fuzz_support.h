// Helpers shared by the fuzz entries.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace fuzz {

// Writes the input to a temporary file (one per process) and returns its path, for
// decoders that take a path. The extension selects the decoder where that matters.
std::string WriteTempFile(std::span<const std::uint8_t> data, const std::string& extension);

// Creates the Qt application on the offscreen platform once, and turns message boxes
// into batch answers, for entries that need the platform.
void EnsurePlatform();

} // namespace fuzz
