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

namespace {

// While the loader waits for the background decoders it looks again this often, instead of
// spinning on a 0 ms timer.
constexpr UINT kWaitingInterval = 10;

} // namespace

// Out of line: the background decoders are only known here.
MosaicLoader::MosaicLoader() = default;
MosaicLoader::~MosaicLoader() = default;

int MosaicLoader::LoadedPercent() const
{
    const int total = loadLast - loadFirst + 1;
    if (total <= 0)
        return 100;
    return std::clamp((loadNext - loadFirst) * 100 / total, 0, 100);
}

void MosaicWnd::FreeThumbnail(int position)
{
    SlideFile* item = GetItem(position);
    if (item == nullptr || item->thumbnail() == nullptr)
        return;
    item->SetThumbnail(nullptr);
    item->displayCx = item->displayCy = 0;
}

void MosaicWnd::SetLoaderInterval(UINT milliseconds)
{
    if (gridWindow == nullptr)
        return;
    if (loader_.timerRunning && loader_.timerInterval == milliseconds)
        return;
    if (SetTimer(gridWindow, kLoaderTimer, milliseconds) != 0) {
        loader_.timerRunning = 1;
        loader_.timerInterval = milliseconds;
    }
}

void MosaicWnd::StartLoading(int start)
{
    const int half = loader_.cacheSize / 2;
    start = std::max(start, 0);
    // The thumbnails from here on are made for the screen the mosaic shows on now.
    if (gridWindow != nullptr)
        loader_.pixelRatio = WindowPixelRatio(gridWindow);

    // Thumbnails more than half a window before the start are freed.
    for (int p = 0; p < start - half && p < geometry_.count; ++p)
        FreeThumbnail(p);

    // The loader runs from start to the end of the window (the last item at most, so that
    // a loader with nothing left stops at its next tick).
    loader_.loadFirst = loader_.loadNext = start;
    loader_.loadLast = std::min(geometry_.count - 1, start + 2 * half);
    loader_.loaderActive = 1;
    SetLoaderInterval(0);
    Send(UM_LOADING, 1, 0);

    // And so are those after the window.
    for (int p = start + 2 * half + 1; p < geometry_.count; ++p)
        FreeThumbnail(p);
    QueueBackgroundDecoding();
    ReportProgress(loader_.LoadedPercent());
}

void MosaicWnd::StopLoading()
{
    if (loader_.workers)
        loader_.workers->Cancel();
    loader_.loaderActive = 0;
    if (gridWindow != nullptr)
        KillTimer(gridWindow, kLoaderTimer);
    loader_.timerRunning = 0;
    loader_.timerInterval = 0;
}

void MosaicWnd::ReportProgress(int percent)
{
    // The bar is drawn only when it moves.
    if (percent == loader_.reportedProgress)
        return;
    loader_.reportedProgress = percent;
    if (loader_.progressReporter)
        loader_.progressReporter(percent);
}

ThumbnailResult MosaicWnd::MakeThumbnailHere(const SlideFile& item)
{
    ThumbnailRequest request;
    request.owner = gridWindow;
    request.path = item.fullPath().View();
    if (loader_.cacheRoot)
        request.cacheRoot = loader_.cacheRoot->View();
    request.storedCx = static_cast<std::int16_t>(loader_.storedCx);
    request.storedCy = static_cast<std::int16_t>(loader_.storedCy);
    request.boxCx = static_cast<std::int16_t>(appearance_.boxCx);
    request.boxCy = static_cast<std::int16_t>(appearance_.boxCy);
    request.writeCache = loader_.writeCache;
    request.exactSize = loader_.exactSize;
    request.sharedRoot = loader_.sharedThumbnailRoot;
    request.pixelRatio = loader_.pixelRatio;
    ThumbnailResult made;
    made.picture = loader_.thumbnailMaker ? loader_.thumbnailMaker(request, &made.fromCache)
                                          : MakeThumbnail(request, &made.fromCache);
    return made;
}

void MosaicWnd::LoaderTick()
{
    if (loader_.stop)
        return; // paused; the timer goes on
    if (loader_.loadLast < loader_.loadNext) {
        StopLoading();
        ReportProgress(100);
        Send(UM_LOADING, 0, 0);
        return;
    }
    SlideFile* item = GetItem(loader_.loadNext);
    bool loadedAny = false;
    bool decodedHere = false;
    bool repaintAll = false;
    bool waiting = false;
    std::vector<int> repaintBoxes;

    // A tick serves any number of ready thumbnails (cache hits, and what the background
    // decoders finished) but ends after the first picture it had to decode itself, at the
    // first picture the decoders have not finished, and when it has completed the visible
    // cells, so that they show before the rest of the cache window is read.
    bool visibleDone = false;
    while (!decodedHere && !visibleDone && item != nullptr && item->thumbnail() == nullptr &&
           loader_.loadNext <= loader_.loadLast) {
        ThumbnailResult made;
        const bool byDecoders = MadeByBackgroundDecoders(*item);
        if (byDecoders) {
            std::optional<ThumbnailResult> taken = TakeBackgroundThumbnail(*item);
            if (!taken) {
                waiting = true;
                break;
            }
            made = std::move(*taken);
        }
        // Made here: without decoders, and what is drawn through a device context (known by
        // its name, or found by a decoder in what the file holds).
        const bool madeHere = !byDecoders || made.needsWindow;
        if (madeHere) {
            made = MakeThumbnailHere(*item);
            decodedHere = !made.fromCache;
        }
        loadedAny = true;
        const bool valid = made.picture != nullptr && made.picture->valid;
        item->SetThumbnail(std::move(made.picture));
        ReportProgress(loader_.LoadedPercent());
        if (valid) {
            SetDisplaySize(*item);
            if (madeHere && made.fromCache)
                repaintAll = true;
            else
                repaintBoxes.push_back(loader_.loadNext);
            visibleDone = loader_.loadNext == geometry_.lastVisible;
            ++loader_.loadNext;
        } else {
            // A picture that cannot be shown leaves the mosaic silently; its file stays.
            RemoveEntry(loader_.loadNext);
            repaintAll = true; // the cells after it moved up
        }
        item = GetItem(loader_.loadNext);
    }

    if (loadedAny) {
        if (repaintAll) {
            Refresh();
        } else if (gridWindow != nullptr) {
            for (int p : repaintBoxes) {
                const RECT box = PictureBoxRect(p);
                if (box.right > box.left)
                    InvalidateRect(gridWindow, &box, FALSE);
            }
            UpdateWindow(gridWindow);
        }
    }
    ReportProgress(loader_.LoadedPercent());
    if (!loadedAny && !waiting)
        ++loader_.loadNext; // the item there had its thumbnail already, or there was none
    // Waiting for the decoders with nothing taken: look again a little later.
    if (loader_.timerRunning)
        SetLoaderInterval(waiting && !loadedAny ? kWaitingInterval : 0);
}
