// The pictures the full-size view holds beside the one it shows: the one it came from, and
// the next one in the direction of travel, decoded ahead on the program's decoder pool so
// that the next key shows it at once. Each is decoded for the size the view shows it at.
// At most two are held beside the shown one; a picture changed on disk since it was decoded
// is not given out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mosaic/decoder_pool.h"
#include "platform/kernel/file_status.h"
#include "platform/kernel/win_types.h"

class ThumbnailPicture;
class ViewZoom;
struct ZoomSizes;

// The main window's timer that looks for the picture decoded ahead while one is under way.
inline constexpr std::uintptr_t kAheadTimer = 4;

// What the view shows a picture at: the client area in screen pixels, and fit or a fixed
// scale.
struct ViewRequest {
    int clientCx = 0;
    int clientCy = 0;
    bool fit = true;
    double scale = 1.0;
};

ViewRequest RequestFor(const ViewZoom& zoom, const ZoomSizes& sizes);
// The scale a picture of width × height is shown at under request (fit may enlarge).
double ShownScale(const ViewRequest& request, int width, int height);
// True when picture holds at least the pixels request shows of it (always at full size).
bool HoldsEnoughFor(const ThumbnailPicture& picture, const ViewRequest& request);

// Decodes path for request: with an owner on the window thread, without one on a worker.
using ViewDecoder =
    std::function<std::unique_ptr<ThumbnailPicture>(HWND owner, const std::string& path, const ViewRequest& request)>;
// The view's decoder: a JPEG at the DCT scale still at least the shown size.
std::unique_ptr<ThumbnailPicture> DecodeForView(HWND owner, const std::string& path, const ViewRequest& request);

// A picture with the status its file had when it was decoded.
struct HeldPicture {
    std::string path;
    FileStatus status;
    std::unique_ptr<ThumbnailPicture> picture;
};

class PicturesAhead {
public:
    // Pictures held beside the shown one, at most.
    static constexpr std::size_t kHeld = 2;

    PicturesAhead(std::shared_ptr<DecoderPool> pool, ViewDecoder decode);
    // A decode under way is dropped when it is done.
    ~PicturesAhead();
    PicturesAhead(const PicturesAhead&) = delete;
    PicturesAhead& operator=(const PicturesAhead&) = delete;

    // The view moves to path, shown for request, from left (the picture it showed; kept
    // when it is the neighbour behind, of path behind); ahead (empty for none) is the next
    // one in the direction of travel, decoded on a worker for request. Everything else held
    // or asked for goes. The picture of path comes from what is held when it is still the
    // file's and holds enough pixels, else it is decoded now on the window thread: this
    // never waits for a worker (a decode of path under way is left to finish and dropped).
    // Its picture is null or invalid when the file cannot be read.
    HeldPicture Step(HWND owner, const std::string& path, const ViewRequest& request, HeldPicture left,
                     const std::string& behind, const std::string& ahead);
    // Drops everything held and asked for.
    void Clear();
    // On the window thread while the user looks at the shown picture: the pictures held get
    // their device bitmaps for owner, so that showing one costs no more than its paint. True
    // while a decode ahead is asked for or under way (then it is worth looking again).
    bool PrepareHeld(HWND owner);

    ViewDecoder& Decoder() { return decode_; }
    // Pictures held beside the shown one (the decode under way not counted), and whether
    // one of path is among them.
    std::size_t Held();
    bool Holds(const std::string& path);
    // For tests: waits until the worker is done.
    void WaitIdle() { queue_.WaitIdle(); }

    struct Channel;

private:
    // The finished decode, if any, joins the held pictures.
    void Collect();

    ViewDecoder decode_;
    std::shared_ptr<Channel> channel_;
    std::vector<HeldPicture> held_;
    DecoderQueue queue_;
};
