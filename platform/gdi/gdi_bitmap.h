// Device-dependent bitmaps: made empty, from bits in the bitmap's own layout or from a DIB,
// and read back as a DIB or as raw bits. A bitmap is true colour (24 bits per pixel, rows of
// 3-byte blue-green-red pixels padded to 16 bits in GetBitmapBits) or monochrome (1 bit).
#pragma once
#include <span>

#include "platform/gdi/gdi_types.h"

// bitsPerPixel × planes must be 1 or 24; bits (rows top first, padded to 16 bits) may be
// empty for a black bitmap and must otherwise hold all rows.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, std::span<const BYTE> bits = {});
HBITMAP CreateBitmapIndirect(const BITMAP* bitmap, std::span<const BYTE> bits = {});
// A bitmap of the context's format: monochrome for a memory context that holds a
// monochrome bitmap (as a new one does), true colour otherwise. A size of 0 gives 1 × 1.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);

// info is a DIB header as it lies in memory: a 40-byte BITMAPINFOHEADER (or a 12-byte core
// header) and its colour table. With CBM_INIT the rows in bits (bottom row first unless
// biHeight is negative, each padded to 4 bytes) are converted; with DIB_PAL_COLORS the
// colour table holds indices into the palette selected into dc. Fails (0) for a damaged
// header, compressed rows, or bits shorter than the rows.
HBITMAP CreateDIBitmap(HDC dc, std::span<const BYTE> info, DWORD init, std::span<const BYTE> bits, UINT usage);

// Scan lines start .. start + lines - 1 of bitmap (counted from the bottom of the DIB
// described by info) into bits, in the depth info asks for (1, 4, 8, 24 or 32 bits).
// biSizeImage is set. At 8 bits and below each pixel becomes the nearest colour of a table
// that is written into info: the palette selected into dc when it is not the default one,
// else the table info already holds when it is not all black, else the standard table of
// that depth. Empty bits fill in the header only; biBitCount 0 asks for the bitmap's own
// size and depth. Returns the number of lines written, 0 on failure.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, std::span<BYTE> bits, std::span<BYTE> info, UINT usage);

// The bitmap's bits in its own layout (GetObject tells the row size); returns the bytes copied.
LONG GetBitmapBits(HBITMAP bitmap, LONG count, BYTE* bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const BYTE* bits);
