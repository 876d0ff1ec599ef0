// The desktop's shared thumbnail cache (the freedesktop.org Thumbnail Managing Standard),
// beside the program's own .TMB cache: PNG files named by the MD5 of the picture's file URI
// in $XDG_CACHE_HOME/thumbnails/{normal,large,x-large,xx-large} (128, 256, 512 and 1024
// pixels on the longer side), each with the picture's URI and modification time in its text
// chunks. A fresh one saves decoding the picture; the thumbnails the program makes are
// written there too, for the file manager and other viewers.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/global_block.h"

// $XDG_CACHE_HOME/thumbnails (or ~/.cache/thumbnails); empty when neither is set. Read where
// the program starts (the environment), never on a worker thread.
std::string SharedThumbnailRoot();

// True for a path inside root (its own files are never given thumbnails).
bool IsInsideSharedThumbnails(std::string_view root, std::string_view path);

// The shared size of a stored size: "normal" (128) for boxes up to 128, else "large" (256).
int SharedThumbnailSizeFor(int storedCx, int storedCy);

// A fresh shared thumbnail of a picture: its pixels as a packed DIB and the picture's full
// size (from Thumb::Image::Width and Height).
struct SharedThumbnail {
    GlobalBlock dib;
    int fullWidth = 0;
    int fullHeight = 0;
};

// The smallest fresh shared thumbnail of the picture (absolute path, its modification time
// in seconds) that is at least as large as the picture fitted into storedCx × storedCy: its
// Thumb::URI is the picture's, its Thumb::MTime the given time, and it says the picture's
// size. nullopt when there is none.
std::optional<SharedThumbnail> ReadSharedThumbnail(std::string_view root, std::string_view picturePath,
                                                   std::uint32_t modified, int storedCx, int storedCy);

// Writes the shared thumbnail of the given size class (128 or 256) from the reduced picture
// (a packed DIB no larger than that size), with Thumb::URI, Thumb::MTime, Thumb::Size,
// Thumb::Image::Width and Height and Software; the directory is made (mode 0700) when
// missing, the file (mode 0600) written under a temporary name and renamed into place.
bool WriteSharedThumbnail(std::string_view root, std::string_view picturePath, std::uint32_t modified,
                          std::uint64_t fileSize, int fullWidth, int fullHeight, int size, const GlobalBlock& dib);

// The size of a w × h picture fitted into a box, keeping its aspect ratio, as a thumbnail's
// Resize makes it.
void FitIntoBox(int w, int h, int boxCx, int boxCy, int& cx, int& cy);

// The file of a picture's shared thumbnail in one size directory ("normal", "large", ...).
std::string SharedThumbnailPath(std::string_view root, std::string_view directory, std::string_view picturePath);
