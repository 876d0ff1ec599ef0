// The mosaic's background decoders: the loader's range handed to the decoder pool, the
// visible cells first, whenever the loader (re)starts; the loader takes what they finish.
#include "mosaic/mosaic_wnd.h"
#include "mosaic/slide_file.h"
#include "mosaic/thumbnail_picture.h"
#include "mosaic/thumbnail_workers.h"
#include "platform/user/window.h"

void MosaicWnd::SetBackgroundDecoders(std::unique_ptr<ThumbnailWorkers> workers)
{
    loader_.workers = std::move(workers);
    if (loader_.workers && loader_.stop)
        loader_.workers->SetPaused(true);
}

bool MosaicWnd::UsesBackgroundDecoders() const
{
    // Exact-size copies and thumbnails that are not written to the cache are left to the
    // loader (no mosaic of the program makes them).
    return loader_.workers != nullptr && loader_.writeCache && !loader_.exactSize;
}

bool MosaicWnd::MadeByBackgroundDecoders(const SlideFile& item) const
{
    return UsesBackgroundDecoders() && MakesWithoutWindow(PictureTypeOf(item.fullPath().View()));
}

ThumbnailJob MosaicWnd::BackgroundJobFor(const SlideFile& item) const
{
    return {std::string(item.fullPath().View()),
            loader_.cacheRoot ? std::string(loader_.cacheRoot->View()) : std::string(),
            static_cast<std::int16_t>(loader_.storedCx),
            static_cast<std::int16_t>(loader_.storedCy),
            kThumbnailPhotoCdResolution,
            loader_.sharedThumbnailRoot,
            loader_.pixelRatio};
}

void MosaicWnd::QueueBackgroundDecoding()
{
    if (!loader_.workers)
        return;
    std::vector<ThumbnailJob> jobs;
    if (UsesBackgroundDecoders()) {
        const int keptFirst = loader_.loadNext - loader_.cacheSize / 2;
        for (int p : BackgroundDecodingOrder(loader_.loadNext, loader_.loadLast, geometry_.firstVisible,
                                             geometry_.lastVisible, keptFirst)) {
            const SlideFile* item = GetItem(p);
            if (item != nullptr && item->thumbnail() == nullptr && MadeByBackgroundDecoders(*item))
                jobs.push_back(BackgroundJobFor(*item));
        }
    }
    loader_.workers->Replace(std::move(jobs));
}

std::optional<ThumbnailResult> MosaicWnd::TakeBackgroundThumbnail(const SlideFile& item)
{
    std::optional<ThumbnailResult> result = loader_.workers->Take(std::string(item.fullPath().View()));
    if (!result) {
        // Not made yet: queued at the end if it fell out of the queue (items moved up after a
        // removal, or the queue was dropped).
        loader_.workers->Ensure(BackgroundJobFor(item));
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
