// The loader part of a mosaic: the background loader's range and timer, the cache window,
// how its thumbnails are made (stored size, cache root, thumbnail maker) and the background
// decoders that make them ahead of it (mosaic_loader.cpp, mosaic_background_decoding.cpp).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/mstring.h"
#include "mosaic/thumbnail_maker.h"
#include "platform/kernel/win_types.h"

class ThumbnailWorkers;

// The grid window's timer of the background loader.
inline constexpr std::uintptr_t kLoaderTimer = 2;

struct MosaicLoader {
    MosaicLoader();
    MosaicLoader(const MosaicLoader&) = delete;
    MosaicLoader& operator=(const MosaicLoader&) = delete;
    ~MosaicLoader();

    // The range being loaded (display positions) and the timer that loads it.
    int loadNext = 0;
    int loadLast = 0;
    int loadFirst = 0; // where StartLoading began the range, for the progress bar
    UINT timerInterval = 0;
    int loaderActive = 0;
    int timerRunning = 0;
    int stop = 0; // pauses the ticks without ending the run
    // Thumbnails kept loaded around the visible part.
    int cacheSize = 0;

    // How the thumbnails are made.
    int storedCx = 0;
    int storedCy = 0;
    // The device pixel ratio of the grid window's screen: thumbnails are made at the stored
    // size times it and shown one pixel per screen pixel.
    double pixelRatio = 1.0;
    std::int16_t writeCache = 1;
    std::int16_t exactSize = 0;
    std::unique_ptr<MString> cacheRoot;
    // The desktop's shared thumbnail cache (empty: none), passed to every thumbnail made.
    std::string sharedThumbnailRoot;
    ThumbnailMaker thumbnailMaker; // null: MakeThumbnail
    std::unique_ptr<ThumbnailWorkers> workers;

    // What is loaded of the range StartLoading set, in percent.
    int LoadedPercent() const;

    // The progress reported to the path dialog's bar, in percent (-1: nothing yet).
    std::function<void(int)> progressReporter;
    int reportedProgress = -1;
};
