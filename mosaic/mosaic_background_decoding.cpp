// The mosaic's background decoders: the loader's range handed to worker threads, the visible
// cells first, whenever the loader (re)starts.
#include "codecs/photo_cd.h"
#include "mosaic/mosaic_wnd.h"
#include "mosaic/slide_file.h"
#include "mosaic/thumbnail_picture.h"
#include "mosaic/thumbnail_workers.h"

void MosaicWnd::SetBackgroundDecoders(std::unique_ptr<ThumbnailWorkers> workers)
{
    workers_ = std::move(workers);
    if (workers_ && stop)
        workers_->SetPaused(true);
}

void MosaicWnd::QueueBackgroundDecoding()
{
    if (!workers_)
        return;
    std::vector<ThumbnailJob> jobs;
    // Without a cache the workers' results would be lost; exact-size copies are left to the
    // loader.
    if (cacheRoot && writeCache && !exactSize) {
        const std::string root(cacheRoot->View());
        const int keptFirst = loadNext - cacheSize / 2;
        for (int p : BackgroundDecodingOrder(loadNext, loadLast, firstVisible, lastVisible, keptFirst)) {
            const SlideFile* item = GetItem(p);
            if (item == nullptr || item->thumbnail() != nullptr)
                continue;
            std::string path(item->fullPath().View());
            if (!MakesWithoutWindow(PictureTypeOf(path)))
                continue;
            jobs.push_back({std::move(path), root, static_cast<std::int16_t>(storedCx),
                            static_cast<std::int16_t>(storedCy), PhotoCdResolution, sharedThumbnailRoot});
        }
    }
    workers_->Replace(std::move(jobs));
}
