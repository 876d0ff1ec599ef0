// Reduction of a 24-bit packed DIB to an 8-bit DIB with a 256-entry colour table: a median-cut
// palette with error diffusion, or 256 grey levels. The result is a new DIB; the source is
// unchanged.
#pragma once
#include "platform/kernel/global_block.h"

// GreyDib when grey is set, QuantizeDib otherwise; an empty block for an empty source or one
// that is not 24 bits per pixel.
GlobalBlock ReduceColors(const GlobalBlock& dib, bool grey);

// Median-cut palette over 5-bit colour cells and error-diffused mapping. Empty for a source
// that is not an uncompressed 24-bit DIB with a 40-byte header and all its rows in its block,
// or when memory is short.
GlobalBlock QuantizeDib(const GlobalBlock& dib);

// 256 grey levels, (151 × green + 77 × red + 28 × blue) / 256 per pixel. Empty under the same
// conditions as QuantizeDib.
GlobalBlock GreyDib(const GlobalBlock& dib);
