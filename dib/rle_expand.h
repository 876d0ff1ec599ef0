// Expansion of an RLE8 or RLE4 packed DIB (as read from a BMP file) into an uncompressed one.
#pragma once
#include "platform/kernel/global_block.h"

// A new uncompressed DIB of the same picture, or an empty block for an empty source, a header
// that is not 40 bytes, an uncompressed source, a compression other than RLE8 at 8 bits or
// RLE4 at 4 bits (a header that names RLE4 at 8 bits is damaged), a colour table
// larger than the depth allows or outside the block, or a picture above the size limit.
// Damaged run data never writes outside the new block: runs and deltas past the row or the
// picture are cut off, and decoding stops at the end of the data; pixels that the data does
// not reach stay 0. The source is unchanged.
GlobalBlock ExpandRleDib(const GlobalBlock& source);
// The same expansion keeping only the rows and columns of the plan (made for the source's
// size; any other plan gives an empty block): the reduced picture, never the whole one.
struct RowReduction;
GlobalBlock ExpandRleDib(const GlobalBlock& source, const RowReduction* plan);
