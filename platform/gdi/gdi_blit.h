// Block transfers between device contexts, and from DIBs in memory to a device context.
// Stretching picks whole source pixels (nearest neighbour, the pixel whose centre is
// closest), except that HALFTONE averages the source area under each destination pixel when
// the picture gets smaller. A monochrome source draws its black pixels in the
// destination's text colour and its white ones in its background colour; a colour source
// into a monochrome destination gives white where it has the source's background colour.
#pragma once
#include <span>

#include "platform/gdi/gdi_types.h"

// width × height logical units from (srcX, srcY) of src to (x, y) of dest. Raster operations
// that use no source take a null src.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
// Negative extents (on one side) mirror the picture.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth, int srcHeight,
                DWORD rop);
// StretchBlt with the destination in pixels of dest's target instead of logical units: on a
// window's surface of pixel ratio 2 (GetPixelRatio) a 160 × 120 picture drawn at
// pixelX = 2 * x, pixelY = 2 * y, 160 × 120 pixels fills the 80 × 60 units at (x, y) one
// picture pixel per screen pixel. The mapping mode does not apply to the destination; its
// clip region does.
BOOL StretchBltPixels(HDC dest, int pixelX, int pixelY, int pixelCx, int pixelCy, HDC src, int srcX, int srcY,
                      int srcWidth, int srcHeight, DWORD rop);
// Source rectangle in DIB coordinates (srcY counted from the bottom row of a bottom-up DIB);
// info and bits as for CreateDIBitmap. Returns the number of scan lines drawn, 0 on failure.
int StretchDIBits(HDC dest, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  std::span<const BYTE> bits, std::span<const BYTE> info, UINT usage, DWORD rop);
