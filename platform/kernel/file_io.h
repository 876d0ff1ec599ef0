// Whole-file reads and writes, for decoders that parse a file from memory through a
// ByteReader and for writers that build their output in memory.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The whole content of an ordinary file; nullopt when it cannot be opened or read, or when
// it is larger than a global block may be.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(std::string_view path);

// Creates or truncates the file and writes all bytes; false on any failure.
bool WriteWholeFile(std::string_view path, std::span<const std::uint8_t> bytes);
