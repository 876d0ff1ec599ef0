// The DIB toolkit's colour reduction as the GIF writer uses it. Returns a new block, or an
// empty one when the reduction fails; the source is never changed.
#pragma once
#include "platform/global_block.h"

// A 24-bit DIB reduced to 8 bits: grey levels, or a palette of at most 256 colours.
GlobalBlock ReducedTo8Bits(const GlobalBlock& dib, bool grey);
