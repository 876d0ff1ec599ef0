#include "app/full_size_animation.h"

#include <deque>
#include <mutex>
#include <optional>

#include "app/app_state.h"
#include "app/main_window.h"
#include "codecs/animation_decoder.h"
#include "mosaic/thumbnail_picture.h"
#include "picture/animation_file.h"
#include "picture/formats.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/user/timer.h"
#include "platform/user/window_paint.h"

namespace {

// One decoded frame on its way to the window.
struct Frame {
    GlobalBlock dib; // 24-bit packed DIB of the whole canvas
    int delayMs = 0;
};

} // namespace

// What the decoding jobs and the window share, under its mutex. The decoder is taken out by
// the one job that runs at a time and put back when it is done.
struct FullSizeAnimation::Channel {
    std::mutex mutex;
    std::unique_ptr<AnimationDecoder> decoder;
    bool opened = false;
    bool decoding = false;
    bool ended = false;
    bool cancelled = false;
    std::deque<Frame> ready;
    std::uint64_t decoded = 0;
};

namespace {

// The job: opens the animation on its first run, then composes frames until kFramesAhead
// wait. Touches no window; a damaged or finished animation ends the channel.
void DecodeFrames(FullSizeAnimation::Channel& channel, const std::string& path, std::size_t ahead)
{
    ScopedThreadMessageCapture quiet; // a decoder's message box is dropped here
    std::unique_ptr<AnimationDecoder> decoder;
    bool opened = false;
    {
        std::lock_guard lock(channel.mutex);
        if (channel.cancelled) {
            channel.decoding = false;
            return;
        }
        decoder = std::move(channel.decoder);
        opened = channel.opened;
    }
    if (!opened)
        decoder = OpenAnimation(path);
    bool ended = decoder == nullptr;
    while (!ended) {
        {
            std::lock_guard lock(channel.mutex);
            if (channel.cancelled || channel.ready.size() >= ahead)
                break;
        }
        const std::optional<int> delay = decoder->Next();
        GlobalBlock dib = delay ? CanvasAsPackedDib(*decoder) : GlobalBlock{};
        std::lock_guard lock(channel.mutex);
        if (!dib) {
            ended = true;
            break;
        }
        channel.ready.push_back({std::move(dib), *delay});
        ++channel.decoded;
    }
    std::lock_guard lock(channel.mutex);
    channel.decoder = std::move(decoder);
    channel.opened = true;
    channel.ended = channel.ended || ended;
    channel.decoding = false;
}

} // namespace

FullSizeAnimation::FullSizeAnimation(HWND mainWindow, std::string path, std::shared_ptr<DecoderPool> pool)
    : window_(mainWindow), path_(std::move(path)), channel_(std::make_shared<Channel>()), queue_(std::move(pool))
{
    DecodeAhead();
    SetTimer(window_, kAnimationTimer, kLookAgainMs);
}

FullSizeAnimation::~FullSizeAnimation()
{
    KillTimer(window_, kAnimationTimer);
    std::lock_guard lock(channel_->mutex);
    channel_->cancelled = true;
    channel_->ready.clear();
}

std::uint64_t FullSizeAnimation::FramesDecoded() const
{
    std::lock_guard lock(channel_->mutex);
    return channel_->decoded;
}

std::size_t FullSizeAnimation::FramesWaiting() const
{
    std::lock_guard lock(channel_->mutex);
    return channel_->ready.size();
}

void FullSizeAnimation::DecodeAhead()
{
    {
        std::lock_guard lock(channel_->mutex);
        if (channel_->decoding || channel_->ended || channel_->ready.size() >= kFramesAhead)
            return;
        channel_->decoding = true;
    }
    queue_.Add({path_, [channel = channel_, path = path_] { DecodeFrames(*channel, path, kFramesAhead); }});
}

void FullSizeAnimation::Tick(ThumbnailPicture& picture)
{
    if (ended_)
        return;
    std::optional<Frame> frame;
    bool channelEnded = false;
    {
        std::lock_guard lock(channel_->mutex);
        if (!channel_->ready.empty()) {
            frame = std::move(channel_->ready.front());
            channel_->ready.pop_front();
        }
        channelEnded = channel_->ended;
    }
    if (!frame) {
        if (channelEnded) {
            // The last frame (or the still picture) stays.
            KillTimer(window_, kAnimationTimer);
            ended_ = true;
            return;
        }
        SetTimer(window_, kAnimationTimer, kLookAgainMs);
        DecodeAhead();
        return;
    }
    const int oldWidth = picture.width;
    const int oldHeight = picture.height;
    if (!picture.AdoptPackedDib(std::move(frame->dib))) {
        KillTimer(window_, kAnimationTimer);
        ended_ = true;
        return;
    }
    ++shown_;
    SetTimer(window_, kAnimationTimer, static_cast<UINT>(frame->delayMs));
    DecodeAhead();
    const bool resized = picture.width != oldWidth || picture.height != oldHeight;
    // A picture of another size leaves parts of the old one to be erased, and the title's
    // scale may change with a fitted view.
    InvalidateRect(window_, nullptr, resized ? TRUE : FALSE);
    if (resized)
        SetTitleForCurrent(window_);
}

void StartFullSizeAnimation(HWND mainWindow, const std::string& path)
{
    AppState& app = App();
    app.animation.reset();
    if (!MayHoldAnimation(ReadFileHead(path, 12)))
        return;
    app.animation = std::make_unique<FullSizeAnimation>(mainWindow, path, SharedDecoderPool());
}

void StopFullSizeAnimation() { App().animation.reset(); }

void FullSizeAnimationTick(HWND mainWindow)
{
    AppState& app = App();
    if (!app.animation || !app.fullSizePicture || app.fullSizeView == 0) {
        KillTimer(mainWindow, kAnimationTimer);
        return;
    }
    app.animation->Tick(*app.fullSizePicture);
}
