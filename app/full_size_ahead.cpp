#include "app/full_size_ahead.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

#include "app/view_zoom.h"
#include "codecs/photo_cd.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/kernel/decode_budget.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/user/window.h"

ViewRequest RequestFor(const ViewZoom& zoom, const ZoomSizes& sizes)
{
    ViewRequest request;
    request.clientCx = sizes.clientCx;
    request.clientCy = sizes.clientCy;
    request.fit = zoom.IsFit();
    request.scale = request.fit ? 1.0 : zoom.Scale(sizes);
    return request;
}

double ShownScale(const ViewRequest& request, int width, int height)
{
    if (!request.fit)
        return request.scale;
    if (width <= 0 || height <= 0 || request.clientCx <= 0 || request.clientCy <= 0)
        return 1.0;
    return std::min(static_cast<double>(request.clientCx) / width, static_cast<double>(request.clientCy) / height);
}

bool HoldsEnoughFor(const ThumbnailPicture& picture, const ViewRequest& request)
{
    const int fullCx = picture.FullWidth();
    const int fullCy = picture.FullHeight();
    if (picture.width >= fullCx && picture.height >= fullCy)
        return true;
    const double scale = ShownScale(request, fullCx, fullCy);
    if (!(scale < 1.0))
        return false;
    const auto shown = [scale](int side) { return static_cast<int>(std::ceil(side * scale - 1e-6)); };
    return picture.width >= shown(fullCx) && picture.height >= shown(fullCy);
}

std::unique_ptr<ThumbnailPicture> DecodeForView(HWND owner, const std::string& path, const ViewRequest& request)
{
    // Photo CD pictures at their largest resolution, as the view shows them.
    return ThumbnailPicture::MakeForView(
        owner, path.c_str(), [request](int width, int height) { return ShownScale(request, width, height); },
        static_cast<std::int16_t>(kPhotoCdLargest));
}

namespace {

bool SameStatus(const FileStatus& a, const FileStatus& b) { return a.size == b.size && a.modified == b.modified; }

struct Target {
    std::string path;
    ViewRequest request;
};

} // namespace

// What the window and the decoding job share, under its mutex. One job runs at a time: it
// takes the asked-for target until none is left.
struct PicturesAhead::Channel {
    std::mutex mutex;
    std::optional<Target> pending; // asked for, not begun
    std::string decoding;          // being decoded now
    std::string wanted;            // the picture ahead the view wants now
    std::optional<HeldPicture> ready;
    bool running = false;
    bool closed = false;
};

namespace {

// The job: decodes what is asked for, one after the other, away from the window; a decode
// that is no longer wanted when it is done is dropped. A failure leaves no picture.
void DecodeAhead(PicturesAhead::Channel& channel, const ViewDecoder& decode)
{
    ScopedThreadMessageCapture quiet; // a decoder's message box is dropped here
    for (;;) {
        Target target;
        {
            std::lock_guard lock(channel.mutex);
            if (channel.closed || !channel.pending) {
                channel.running = false;
                return;
            }
            target = std::move(*channel.pending);
            channel.pending.reset();
            channel.decoding = target.path;
        }
        HeldPicture done{target.path, {}, nullptr};
        if (GetFileStatus(target.path, done.status)) {
            const DecodeBudget::WorkerDecode budget(DecodeBudget::kPictureAndCopy);
            done.picture = decode(nullptr, target.path, target.request);
        }
        if (done.picture && !done.picture->valid)
            done.picture.reset();
        std::optional<HeldPicture> dropped;
        std::lock_guard lock(channel.mutex);
        channel.decoding.clear();
        if (!channel.closed && done.picture && target.path == channel.wanted) {
            dropped = std::move(channel.ready);
            channel.ready = std::move(done);
        }
    }
}

} // namespace

PicturesAhead::PicturesAhead(std::shared_ptr<DecoderPool> pool, ViewDecoder decode)
    : decode_(std::move(decode)), channel_(std::make_shared<Channel>()), queue_(std::move(pool))
{
}

PicturesAhead::~PicturesAhead()
{
    std::optional<HeldPicture> dropped;
    std::lock_guard lock(channel_->mutex);
    channel_->closed = true;
    channel_->pending.reset();
    dropped = std::move(channel_->ready);
}

void PicturesAhead::Collect()
{
    std::optional<HeldPicture> ready;
    {
        std::lock_guard lock(channel_->mutex);
        ready = std::move(channel_->ready);
        channel_->ready.reset();
    }
    if (!ready)
        return;
    std::erase_if(held_, [&](const HeldPicture& held) { return held.path == ready->path; });
    held_.push_back(std::move(*ready));
}

HeldPicture PicturesAhead::Step(HWND owner, const std::string& path, const ViewRequest& request, HeldPicture left,
                                const std::string& behind, const std::string& ahead)
{
    Collect();
    // 1. The picture held for path, when it is still the file's (a file saved again since it
    // was decoded is read afresh) and holds enough pixels for the shown size.
    std::optional<HeldPicture> shown;
    const auto found = std::find_if(held_.begin(), held_.end(),
                                    [&](const HeldPicture& held) { return held.path == path; });
    if (found != held_.end()) {
        HeldPicture held = std::move(*found);
        held_.erase(found);
        FileStatus now;
        if (GetFileStatus(path, now) && SameStatus(now, held.status) && HoldsEnoughFor(*held.picture, request))
            shown = std::move(held);
    }
    // 2. Only the neighbours stay: the one behind and the one ahead.
    std::erase_if(held_, [&](const HeldPicture& held) { return held.path != behind && held.path != ahead; });
    if (left.picture && left.picture->valid && !behind.empty() && left.path == behind) {
        std::erase_if(held_, [&](const HeldPicture& held) { return held.path == behind; });
        held_.push_back(std::move(left));
    } else {
        left.picture.reset();
    }
    // 3. The one ahead is asked for, unless it is held or being decoded.
    const bool aheadHeld = std::any_of(held_.begin(), held_.end(),
                                       [&](const HeldPicture& held) { return held.path == ahead; });
    bool start = false;
    {
        std::lock_guard lock(channel_->mutex);
        channel_->wanted = ahead;
        channel_->pending.reset();
        if (!ahead.empty() && !aheadHeld && channel_->decoding != ahead) {
            channel_->pending = Target{ahead, request};
            start = !channel_->running;
            channel_->running = true;
        }
    }
    if (start)
        queue_.Add({ahead, [channel = channel_, decode = decode_] { DecodeAhead(*channel, decode); }});
    // 4. The shown picture: held, or decoded now.
    if (shown) {
        shown->picture->hwnd = owner;
        shown->picture->hInstance = owner ? reinterpret_cast<HINSTANCE>(GetWindowLongPtr(owner, GWL_HINSTANCE))
                                          : nullptr;
        return std::move(*shown);
    }
    HeldPicture decoded{path, {}, nullptr};
    GetFileStatus(path, decoded.status);
    decoded.picture = decode_(owner, path, request);
    return decoded;
}

void PicturesAhead::Clear()
{
    std::optional<HeldPicture> dropped;
    {
        std::lock_guard lock(channel_->mutex);
        channel_->wanted.clear();
        channel_->pending.reset();
        dropped = std::move(channel_->ready);
        channel_->ready.reset();
    }
    held_.clear();
}

bool PicturesAhead::PrepareHeld(HWND owner)
{
    Collect();
    for (HeldPicture& held : held_) {
        if (held.picture->ddb != nullptr)
            continue;
        held.picture->hwnd = owner;
        held.picture->hInstance = owner ? reinterpret_cast<HINSTANCE>(GetWindowLongPtr(owner, GWL_HINSTANCE)) : nullptr;
        held.picture->EnsureDevice();
    }
    std::lock_guard lock(channel_->mutex);
    return channel_->running || channel_->ready.has_value();
}

std::size_t PicturesAhead::Held()
{
    Collect();
    return held_.size();
}

bool PicturesAhead::Holds(const std::string& path)
{
    Collect();
    return std::any_of(held_.begin(), held_.end(), [&](const HeldPicture& held) { return held.path == path; });
}
