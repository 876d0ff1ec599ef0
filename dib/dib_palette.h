// The logical palette of a packed DIB.
#pragma once
#include "platform/gdi/gdi_types.h"
#include "platform/kernel/global_block.h"

// A palette (version 0x300) with one entry per colour-table entry, or for a 24-bit DIB without
// a table the 256-entry colour cube; 0 for an empty block, a header that is not 40 bytes, a
// colour table that runs past the block or is larger than a palette may be, a DIB of another
// depth without a table, or when the palette cannot be made. The caller owns the palette
// (DeleteObject, or hand it to an OwnedPalette).
HPALETTE CreateDibPalette(const GlobalBlock& dib);
