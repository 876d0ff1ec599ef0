// The animation of the picture shown at full size: an animated GIF or WebP plays in the main
// window. Its frames are decoded on the program's decoder pool, at most a few ahead of the
// one shown, and reach the window as finished pictures; each is shown for its delay on the
// main window's animation timer. Stepping to another picture or leaving the view stops it.
// The thumbnail, the clipboard and exports read the file afresh and keep its first picture.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "mosaic/decoder_pool.h"
#include "platform/kernel/win_types.h"

class ThumbnailPicture;

// The animation timer of the main window.
inline constexpr std::uintptr_t kAnimationTimer = 3;

class FullSizeAnimation {
public:
    // Frames decoded and waiting to be shown, at most.
    static constexpr std::size_t kFramesAhead = 2;
    // While the next frame is not decoded yet the timer looks again this often.
    static constexpr unsigned kLookAgainMs = 10;

    // Starts decoding the animation of path; the picture shown stays until its first frame
    // is ready.
    FullSizeAnimation(HWND mainWindow, std::string path, std::shared_ptr<DecoderPool> pool);
    // The timer stops; a frame being decoded is dropped when it is done.
    ~FullSizeAnimation();
    FullSizeAnimation(const FullSizeAnimation&) = delete;
    FullSizeAnimation& operator=(const FullSizeAnimation&) = delete;

    // The timer fired: the next frame goes into picture and the timer waits for its delay,
    // or the timer looks again shortly while it is being decoded, or stops at the end (the
    // last frame stays). picture changes size only when the file's first image is smaller
    // than its canvas.
    void Tick(ThumbnailPicture& picture);

    bool Ended() const { return ended_; }
    std::uint64_t FramesShown() const { return shown_; }
    // Frames decoded so far, and those of them waiting to be shown.
    std::uint64_t FramesDecoded() const;
    std::size_t FramesWaiting() const;

    // What the window and the decoding jobs share.
    struct Channel;

private:
    // Queues a decode when fewer than kFramesAhead frames wait and none is being made.
    void DecodeAhead();

    HWND window_;
    std::string path_;
    std::shared_ptr<Channel> channel_;
    DecoderQueue queue_;
    std::uint64_t shown_ = 0;
    bool ended_ = false;
};

// The full-size view shows the picture of path: its animation, if it has one, starts
// (any other stops).
void StartFullSizeAnimation(HWND mainWindow, const std::string& path);
// The full-size view leaves the picture: its animation stops.
void StopFullSizeAnimation();
// The animation timer of the main window fired.
void FullSizeAnimationTick(HWND mainWindow);
