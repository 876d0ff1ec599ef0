// What the codecs need on top of the DIB toolkit's measuring functions: a new DIB block with
// its header, the rows of a measured DIB counted from the top, and its colours.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "dib/dib_header.h"
#include "dib/packed_dib.h"
#include "platform/kernel/dib_stride.h"
#include "platform/kernel/global_block.h"

// A new zero-filled packed DIB with the header stored: 40 bytes of header, colorSlots colour
// entries and stride × height bytes of rows. Empty when it cannot be had.
GlobalBlock AllocateDib(const BITMAPINFOHEADER& header, std::size_t colorSlots);

// Row y counted from the top of the picture (DIB rows are stored bottom row first).
const std::uint8_t* DibRowFromTop(std::span<const std::uint8_t> dib, const DibLayout& layout, std::size_t y);

// Colour i of the DIB's table; black for entries beyond the table.
RGBQUAD DibColorOrBlack(std::span<const std::uint8_t> dib, const DibLayout& layout, std::size_t i);

// biCompression of a block that holds a 40-byte header is not BI_RGB.
bool DibIsCompressed(const GlobalBlock& dib);

// The DIB a writer works from: the DIB itself, or for a run-length DIB its uncompressed copy,
// kept in `copy`. nullptr after the message "Error in RLE-Bitmap!" when it cannot be expanded.
const GlobalBlock* UncompressedSource(const GlobalBlock& dib, GlobalBlock& copy);
