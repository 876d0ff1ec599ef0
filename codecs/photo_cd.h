// Kodak Photo CD image pacs: one of the three lower resolutions read as a 24-bit packed DIB.
// Photo CD files cannot be written.
#pragma once
#include <string_view>

#include "platform/kernel/global_block.h"

// The resolutions read: 0 Base/16 (192 × 128), 1 Base/4 (384 × 256), 2 Base (768 × 512).
inline constexpr int kPhotoCdSmallest = 0;
inline constexpr int kPhotoCdLargest = 2;

// The picture at the resolution given, or an empty block (also for any other resolution); no
// messages.
GlobalBlock ReadPhotoCdFile(std::string_view path, int resolution);

// Writes nothing and fails: Photo CD is a read-only format.
int WritePhotoCdFile(std::string_view path, const GlobalBlock& packedDib);

// Dialog 131, for the caller on the window thread that lets the user choose the resolution
// of the file at path before it is read: opens with Base selected; each radio button sets the
// resolution at once, so Cancel keeps the last click. The caption names the file. Returns the
// resolution chosen.
int PhotoCdSizeDialog(std::string_view path);
