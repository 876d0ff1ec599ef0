// Background loading of the thumbnails on timer 2 of the grid window, within a cache window
// of cacheSize thumbnails around the visible part.
#include <algorithm>
#include <optional>

#include "mosaic/mosaic_messages.h"
#include "mosaic/mosaic_wnd.h"
#include "mosaic/slide_file.h"
#include "mosaic/thumbnail_picture.h"
#include "mosaic/thumbnail_workers.h"
#include "platform/user/timer.h"
#include "platform/user/window_paint.h"

void MosaicWnd::FreeThumbnail(int position)
{
    SlideFile* item = GetItem(position);
    if (item == nullptr || item->thumbnail() == nullptr)
        return;
    item->SetThumbnail(nullptr);
    item->displayCx = item->displayCy = 0;
}

void MosaicWnd::StartLoading(int start)
{
    const int half = cacheSize / 2;
    start = std::max(start, 0);

    // Thumbnails more than half a window before the start are freed.
    for (int p = 0; p < start - half && p < count; ++p)
        FreeThumbnail(p);

    // The loader runs from start to the end of the window (the last item at most, so that
    // a loader with nothing left stops at its next tick).
    loadNext = start;
    loadLast = std::min(count - 1, start + 2 * half);
    timerInterval = 0;
    loaderActive = 1;
    if (!timerRunning && gridWindow != nullptr && SetTimer(gridWindow, kLoaderTimer, timerInterval) != 0)
        timerRunning = 1;
    Send(UM_LOADING, 1, 0);

    // And so are those after the window.
    for (int p = start + 2 * half + 1; p < count; ++p)
        FreeThumbnail(p);
    QueueBackgroundDecoding();
}

void MosaicWnd::StopLoading()
{
    if (workers_)
        workers_->Cancel();
    loaderActive = 0;
    if (gridWindow != nullptr)
        KillTimer(gridWindow, kLoaderTimer);
    timerRunning = 0;
}

void MosaicWnd::LoaderTick()
{
    if (stop)
        return; // paused; the timer goes on
    if (loadLast < loadNext) {
        StopLoading();
        Send(UM_LOADING, 0, 0);
        return;
    }
    const double step = count < 1 ? 0.0 : 100.0 / count;
    const auto report = [&] {
        if (progressReporter_)
            progressReporter_(static_cast<int>(step * loadNext));
    };
    SlideFile* item = GetItem(loadNext);
    std::int16_t fromCache = 1;
    bool loadedAny = false;
    bool repaintAll = false;
    bool repaintOne = false;

    // A tick serves any number of cache hits but ends after the first picture it had to decode,
    // and when it has completed the visible cells, so that they show before the rest of the
    // cache window is read.
    bool visibleDone = false;
    while (fromCache && !visibleDone && item != nullptr && item->thumbnail() == nullptr && loadNext <= loadLast) {
        loadedAny = true;
        ThumbnailRequest request;
        request.owner = gridWindow;
        request.path = item->fullPath().View();
        if (cacheRoot)
            request.cacheRoot = cacheRoot->View();
        request.storedCx = static_cast<std::int16_t>(storedCx);
        request.storedCy = static_cast<std::int16_t>(storedCy);
        request.boxCx = static_cast<std::int16_t>(boxCx);
        request.boxCy = static_cast<std::int16_t>(boxCy);
        request.writeCache = writeCache;
        request.exactSize = exactSize;
        request.sharedRoot = sharedThumbnailRoot;
        fromCache = 0;
        // A background decoder does not make this picture while the loader does; one making
        // it now is waited for, and its cache file is then read.
        std::optional<ThumbnailWorkers::Claim> claim;
        if (workers_)
            claim.emplace(workers_->ClaimPicture(request.path));
        std::unique_ptr<ThumbnailPicture> thumbnail =
            thumbnailMaker_ ? thumbnailMaker_(request, &fromCache) : MakeThumbnail(request, &fromCache);
        claim.reset();
        const bool valid = thumbnail != nullptr && thumbnail->valid;
        item->SetThumbnail(std::move(thumbnail));
        report();
        if (valid) {
            SetDisplaySize(*item);
            if (fromCache)
                repaintAll = true;
            else
                repaintOne = true;
            visibleDone = loadNext == lastVisible;
            ++loadNext;
        } else {
            // A picture that cannot be shown leaves the mosaic silently; its file stays.
            RemoveEntry(loadNext);
            repaintAll = true; // the cells after it moved up
        }
        item = GetItem(loadNext);
    }

    if (loadedAny) {
        if (repaintAll) {
            Refresh();
        } else if (repaintOne && gridWindow != nullptr) {
            const RECT box = PictureBoxRect(loadNext - 1);
            if (box.right > box.left) {
                InvalidateRect(gridWindow, &box, FALSE);
                UpdateWindow(gridWindow);
            }
        }
    }
    report();
    if (!loadedAny)
        ++loadNext; // the item there had its thumbnail already, or there was none
}
