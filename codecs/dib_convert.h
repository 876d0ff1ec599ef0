// The DIB toolkit's conversions as the writers use them. Each returns a new block, or an
// empty one when the conversion fails; the source is never changed.
#pragma once
#include "platform/global_block.h"

// An uncompressed copy of an RLE-compressed DIB.
GlobalBlock UncompressedDib(const GlobalBlock& dib);

// A 24-bit DIB reduced to 8 bits: grey levels, or a palette of at most 256 colours.
GlobalBlock ReducedTo8Bits(const GlobalBlock& dib, bool grey);

// A 1-bit DIB widened to 4 bits per pixel with the same two colours.
GlobalBlock WidenedTo4Bits(const GlobalBlock& dib);
