// The thumbnails of a mosaic made on the program's decoder pool, ahead of its loader on
// timer 2: each job reads the fresh cache copy of one picture or decodes the picture,
// shrinks it and writes the copy, and keeps the finished thumbnail until the loader takes it.
// The loader itself never decodes what the workers can make and never waits for them.
//
// Workers touch no window, no GDI object and no module-level state: every job carries what
// it needs, message boxes of the decoders are kept on the worker's thread and dropped, and
// a failure is a thumbnail that is not valid.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "mosaic/decoder_pool.h"
#include "mosaic/thumbnail_picture.h"

struct ThumbnailJob {
    std::string path;
    std::string cacheRoot; // empty: no cache
    std::int16_t storedCx = -1;
    std::int16_t storedCy = -1;
    std::int16_t photoCdResolution = kThumbnailPhotoCdResolution; // as the loader reads thumbnails
    std::string sharedRoot;                                       // the desktop's shared thumbnails; empty: not used
    double pixelRatio = 1.0;                                      // the device pixel ratio of the screen it is shown on
};

// A finished job: the thumbnail (null or not valid when the picture cannot be read) and
// whether it came from a fresh cache file; or, for a file whose content has to be drawn
// through a device context, nothing but the word that the window thread must make it.
struct ThumbnailResult {
    std::unique_ptr<ThumbnailPicture> picture;
    std::int16_t fromCache = 0;
    bool needsWindow = false;
};

// The decode of one job away from the window, as the loader would make it: the fresh cache
// copy, or the picture decoded, shrunk and written to the cache. Its buffers are freed
// before it returns; only the thumbnail stays.
ThumbnailResult DecodeThumbnailJob(const ThumbnailJob& job);

class ThumbnailWorkers {
public:
    // Runs one job on a thread of the pool.
    using Decoder = std::function<ThumbnailResult(const ThumbnailJob&)>;

    // On the shared pool of the program.
    explicit ThumbnailWorkers(std::shared_ptr<DecoderPool> pool, Decoder decoder = DecodeThumbnailJob);
    // On a pool of its own with that many threads.
    explicit ThumbnailWorkers(int threads, Decoder decoder = DecodeThumbnailJob);
    // Drops the queue and the finished thumbnails at once; pictures being made finish on
    // their threads and are dropped (a pool of its own waits for them).
    ~ThumbnailWorkers();
    ThumbnailWorkers(const ThumbnailWorkers&) = delete;
    ThumbnailWorkers& operator=(const ThumbnailWorkers&) = delete;

    // The pictures wanted now, in their order: what was queued and is not among them is
    // dropped, and so are finished thumbnails that are not wanted any more. A picture being
    // made or finished already is not queued again, unless it is now wanted at another
    // stored size (or cache): then it is made again.
    void Replace(std::vector<ThumbnailJob> jobs);
    // Queues one picture at the end unless it is queued, being made or finished.
    void Ensure(ThumbnailJob job);
    // The finished thumbnail of a picture, handed over; nothing when it is not ready.
    std::optional<ThumbnailResult> Take(const std::string& path);
    // Drops every queued job and every finished thumbnail; what the jobs being made now
    // finish is dropped too.
    void Cancel();
    // While paused no job begins; the ones being made finish.
    void SetPaused(bool paused);
    // Waits until nothing is queued (or everything queued is paused) and no job runs.
    void WaitIdle();
    std::size_t Queued() const;
    int Threads() const { return queue_.Threads(); }

private:
    enum class State { kQueued, kRunning, kDone };
    struct Entry {
        State state = State::kQueued;
        ThumbnailJob job; // what is, or is to be, made
        ThumbnailResult result;
    };
    // What the jobs use. A job holds it, so that the workers may go while it runs (the
    // window never waits for a decode, not even when the mosaic goes).
    struct Shared {
        Decoder decoder;
        std::mutex mutex;
        std::uint64_t generation = 0; // a Cancel makes the jobs begun before it stale
        std::unordered_map<std::string, Entry> entries;
        DecoderQueue* queue = nullptr; // null once the workers are gone
    };
    // A job for the pool, made under the shared mutex.
    static DecoderQueue::Job MakeJob(const std::shared_ptr<Shared>& shared, ThumbnailJob job);
    static void Run(const std::shared_ptr<Shared>& shared, const ThumbnailJob& job, std::uint64_t generation);

    std::shared_ptr<Shared> shared_;
    DecoderQueue queue_;
};

// The order in which the positions first … last of a loader range are made ahead: the
// visible positions first, then the rest of the range, then the kept part of the cache window
// above it (from first - 1 up to keptFirst), nearest first.
std::vector<int> BackgroundDecodingOrder(int first, int last, int firstVisible, int lastVisible, int keptFirst);
