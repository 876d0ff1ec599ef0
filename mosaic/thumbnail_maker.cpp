/*
 * Passes a thumbnail request on to the ThumbnailPicture constructor, which loads at once; an empty
 * root becomes null, which it takes as no cache or no shared thumbnails.
 */
#include "mosaic/thumbnail_maker.h"

#include "mosaic/thumbnail_picture.h"
#include "platform/gdi/gdi_types.h"

std::unique_ptr<ThumbnailPicture> MakeThumbnail(const ThumbnailRequest& request, std::int16_t* fromCache)
{
    return std::make_unique<ThumbnailPicture>(
        request.owner, request.path.c_str(), request.cacheRoot.empty() ? nullptr : request.cacheRoot.c_str(),
        request.storedCx, request.storedCy, request.boxCx, request.boxCy, SRCCOPY, request.writeCache,
        request.exactSize, fromCache, request.sharedRoot.empty() ? nullptr : request.sharedRoot.c_str(),
        request.pixelRatio);
}
