// Worker threads that make the .TMB cache files of a mosaic's pictures ahead of its loader
// on timer 2, so that the loader's ticks mostly find fresh cache files and serve them as
// cache hits. The loader itself is unchanged: a picture a worker could not make (or has not
// reached yet) is decoded by the loader as always, with its messages.
//
// Workers touch no window, no GDI object and no module-level state: every job carries what
// it needs, message boxes of the decoders are kept on the worker's thread and dropped, and
// a failure is simply no cache file.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct ThumbnailJob {
    std::string path;
    std::string cacheRoot;
    std::int16_t storedCx = -1;
    std::int16_t storedCy = -1;
    std::int16_t photoCdResolution = 0; // taken on the window thread when the job is queued
    std::string sharedRoot;             // the desktop's shared thumbnails; empty: not used
};

// The number of online cores, at least 1 and at most limit.
int OnlineCores(int limit);
// The default number of workers of a mosaic: every core but one, which stays for the window.
int DefaultDecoderThreads();

// Makes the cache file of one job as the loader would (a fresh one is left alone).
void MakeThumbnailCacheFile(const ThumbnailJob& job);

class ThumbnailWorkers {
public:
    // Runs one job on a worker thread.
    using Decoder = std::function<void(const ThumbnailJob&)>;

    explicit ThumbnailWorkers(int threads, Decoder decoder = MakeThumbnailCacheFile);
    // Drops the queue and waits only for the pictures being made now.
    ~ThumbnailWorkers();
    ThumbnailWorkers(const ThumbnailWorkers&) = delete;
    ThumbnailWorkers& operator=(const ThumbnailWorkers&) = delete;

    // The queue becomes jobs, in their order; what was queued and not begun is dropped.
    void Replace(std::vector<ThumbnailJob> jobs);
    // Drops every queued job; jobs being made finish.
    void Cancel();
    // While paused no job begins.
    void SetPaused(bool paused);
    // Waits until nothing is queued (or everything queued is paused) and no job runs.
    void WaitIdle();

    // While a claim on a picture lives, the loader makes its thumbnail itself: no worker
    // begins it (its queued job is dropped, and one queued again is skipped).
    class Claim {
    public:
        Claim(ThumbnailWorkers& workers, std::string path) : workers_(&workers), path_(std::move(path)) {}
        ~Claim();
        Claim(Claim&& other) noexcept : workers_(std::exchange(other.workers_, nullptr)), path_(std::move(other.path_)) {}
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;
        Claim& operator=(Claim&&) = delete;

    private:
        ThumbnailWorkers* workers_;
        std::string path_;
    };
    // Claims a picture for the loader. A worker making it at this moment is waited for, so
    // that its cache file serves the loader instead of a second decode.
    [[nodiscard]] Claim ClaimPicture(std::string path);
    std::size_t Queued() const;
    int Threads() const { return static_cast<int>(threads_.size()); }

private:
    void Work();

    Decoder decoder_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<ThumbnailJob> queue_;
    int running_ = 0;
    // The pictures being made now, and those the loader has claimed.
    std::multiset<std::string> inProgress_;
    std::multiset<std::string> claimed_;
    bool paused_ = false;
    bool stopping_ = false;
    std::vector<std::jthread> threads_;
};

// The order in which the positions first … last of a loader range are made ahead: the
// visible positions first, then the rest of the range, then the kept part of the cache window
// above it (from first - 1 up to keptFirst), nearest first.
std::vector<int> BackgroundDecodingOrder(int first, int last, int firstVisible, int lastVisible, int keptFirst);
