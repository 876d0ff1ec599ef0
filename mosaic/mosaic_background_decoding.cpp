// The mosaic's background decoders: the loader's range handed to the decoder pool, the
// visible cells first, whenever the loader (re)starts; the loader takes what they finish.
#include "mosaic/mosaic_wnd.h"
#include "mosaic/slide_file.h"
#include "mosaic/thumbnail_picture.h"
#include "mosaic/thumbnail_workers.h"
#include "platform/user/window.h"

void MosaicWnd::SetBackgroundDecoders(std::unique_ptr<ThumbnailWorkers> workers)
{
    workers_ = std::move(workers);
    if (workers_ && stop)
        workers_->SetPaused(true);
}

bool MosaicWnd::UsesBackgroundDecoders() const
{
    // Exact-size copies and thumbnails that are not written to the cache are left to the
    // loader (no mosaic of the program makes them).
    return workers_ != nullptr && writeCache && !exactSize;
}

bool MosaicWnd::MadeByBackgroundDecoders(const SlideFile& item) const
{
    return UsesBackgroundDecoders() && MakesWithoutWindow(PictureTypeOf(item.fullPath().View()));
}

ThumbnailJob MosaicWnd::BackgroundJobFor(const SlideFile& item) const
{
    return {std::string(item.fullPath().View()), cacheRoot ? std::string(cacheRoot->View()) : std::string(),
            static_cast<std::int16_t>(storedCx), static_cast<std::int16_t>(storedCy), kThumbnailPhotoCdResolution,
            sharedThumbnailRoot};
}

void MosaicWnd::QueueBackgroundDecoding()
{
    if (!workers_)
        return;
    std::vector<ThumbnailJob> jobs;
    if (UsesBackgroundDecoders()) {
        const int keptFirst = loadNext - cacheSize / 2;
        for (int p : BackgroundDecodingOrder(loadNext, loadLast, firstVisible, lastVisible, keptFirst)) {
            const SlideFile* item = GetItem(p);
            if (item != nullptr && item->thumbnail() == nullptr && MadeByBackgroundDecoders(*item))
                jobs.push_back(BackgroundJobFor(*item));
        }
    }
    workers_->Replace(std::move(jobs));
}

std::optional<ThumbnailResult> MosaicWnd::TakeBackgroundThumbnail(const SlideFile& item)
{
    std::optional<ThumbnailResult> result = workers_->Take(std::string(item.fullPath().View()));
    if (!result) {
        // Not made yet: queued at the end if it fell out of the queue (items moved up after a
        // removal, or the queue was dropped).
        workers_->Ensure(BackgroundJobFor(item));
        return std::nullopt;
    }
    // The thumbnail joins the grid window as one made here would.
    if (result->picture) {
        result->picture->hwnd = gridWindow;
        result->picture->hInstance =
            gridWindow ? reinterpret_cast<HINSTANCE>(GetWindowLongPtr(gridWindow, GWL_HINSTANCE)) : nullptr;
    }
    return result;
}
