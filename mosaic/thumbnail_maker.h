// The one construction of a mosaic thumbnail: what the loader asks for, and the call that
// makes it (a fresh .TMB copy from the cache, or the picture decoded, shrunk and cached).
// The command-line tools make their thumbnails through the same call.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/kernel/win_types.h"

class ThumbnailPicture;

struct ThumbnailRequest {
    HWND owner = nullptr;
    std::string path;
    std::string cacheRoot; // empty: no cache
    std::int16_t storedCx = -1;
    std::int16_t storedCy = -1;
    std::int16_t boxCx = -1;
    std::int16_t boxCy = -1;
    std::int16_t writeCache = 1;
    std::int16_t exactSize = 0;
    std::string sharedRoot;  // the desktop's shared thumbnails; empty: not used
    double pixelRatio = 1.0; // the device pixel ratio of the screen it is shown on
};

// The thumbnail of the request; *fromCache is 1 when it came from a fresh cache file. The
// result may be invalid (the file cannot be read); the caller tests its valid flag. Touches
// no window beyond reading the owner's instance handle.
std::unique_ptr<ThumbnailPicture> MakeThumbnail(const ThumbnailRequest& request, std::int16_t* fromCache);

// The decode step as the loader calls it, so that a test or a background pre-pass can
// stand in for MakeThumbnail.
using ThumbnailMaker = std::function<std::unique_ptr<ThumbnailPicture>(const ThumbnailRequest&, std::int16_t*)>;
