// What the PNG reader and writer share in their use of libpng: errors leave through the
// jump buffer of the structure (set by the caller's setjmp), warnings are dropped.
#pragma once
#include <csetjmp>

#include <png.h>

[[noreturn]] inline void PngLeaveOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

inline void PngIgnoreWarning(png_structp, png_const_charp) {}
