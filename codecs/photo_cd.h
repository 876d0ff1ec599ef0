// Kodak Photo CD image pacs: one of the three lower resolutions read as a 24-bit packed DIB.
// Photo CD files cannot be written.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kernel/global_block.h"

// The resolution read: 0 Base/16 (192 × 128), 1 Base/4 (384 × 256), 2 Base (768 × 512).
extern std::int16_t PhotoCdResolution;
void SetPhotoCdResolution(int resolution);

// The picture, or an empty block; no messages. With askSize the size dialog runs first.
GlobalBlock ReadPhotoCdFile(std::string_view path, int askSize);
// The same at a resolution of the caller's, without the module's setting and without the
// dialog: what a background decoder uses.
GlobalBlock ReadPhotoCdFileAt(std::string_view path, int resolution);

// Writes nothing and fails: Photo CD is a read-only format.
int WritePhotoCdFile(std::string_view path, const GlobalBlock& packedDib);

// Dialog 131: opens with Base selected (PhotoCdResolution = 2); each radio button sets the
// resolution at once, so Cancel keeps the last click. The caption names PhotoCdFileName.
void PhotoCdSizeDialog();
// The file the size dialog is about, remembered by ReadPhotoCdFile.
extern std::string PhotoCdFileName;
