// Icon resources of the program, as the bytes of .ico files.
#pragma once
#include <cstdint>
#include <span>

inline constexpr int kProgramIconId = 130;  // the program's icon
inline constexpr int kDocumentIconId = 132; // shown for files that have no picture

// The .ico file of an icon resource; empty for an unknown id.
std::span<const std::uint8_t> IconResource(int id);
