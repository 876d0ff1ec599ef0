// Widening of a 1-bit packed DIB into a 4-bit one with the same picture.
#pragma once
#include "platform/kernel/global_block.h"

// A 4-bit DIB with 16 colour entries (the source's entries first, the rest black) in which
// every set bit became pixel 1 and every clear bit pixel 0; an empty block for an empty
// source, a header that is not 40 bytes, a compressed source, a depth other than 1, a source
// whose table or rows lie outside its block, more than 16 source colours, or a picture
// above the size limit. The source is unchanged.
GlobalBlock WidenMonoDib(const GlobalBlock& source);
