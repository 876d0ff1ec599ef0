// The clipboard: the program puts device-dependent bitmaps on it, which become images on
// the desktop's clipboard so that other programs can paste them.
#pragma once
#include "platform/gdi/gdi_types.h"

inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_BITMAP = 2;
inline constexpr UINT CF_DIB = 8;

// Opens the clipboard for owner (which may be null); FALSE while it is open already.
BOOL OpenClipboard(HWND owner);
// Empties the desktop's clipboard and frees the bitmap that it held. The clipboard must be open.
BOOL EmptyClipboard();
// Puts bitmap on the clipboard in the format CF_BITMAP; from then on the bitmap belongs to
// the clipboard, which frees it when it is emptied next. Returns the bitmap, or null when
// the clipboard is not open, the format is not CF_BITMAP or the bitmap is not live.
HBITMAP SetClipboardData(UINT format, HBITMAP bitmap);
BOOL CloseClipboard();
BOOL IsClipboardFormatAvailable(UINT format);
