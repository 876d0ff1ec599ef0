// Icons: a colour bitmap and an AND mask, drawn as the screen ANDed with the mask and then
// XORed with the colour pixels, so that mask bits of 1 over black colour leave the screen as
// it was.
#pragma once
#include <span>

#include "platform/gdi/gdi_types.h"

// andBits: the mask, one bit per pixel, rows top first padded to 16 bits. xorBits: the colour
// pixels in the layout of a bitmap of planes × bitsPerPixel (1 or 24; see GetBitmapBits).
// Fails (0) when either holds too few bytes.
HICON CreateIcon(HINSTANCE instance, int width, int height, BYTE planes, BYTE bitsPerPixel,
                 std::span<const BYTE> andBits, std::span<const BYTE> xorBits);
// At natural size, its top left corner at (x, y).
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
BOOL DestroyIcon(HICON icon);
// The icon's width and height; {0, 0} for a handle that is not a live icon.
SIZE GetIconSize(HICON icon);
