#include "mosaic/thumbnail_workers.h"

#include <algorithm>
#include <unistd.h>

#include "mosaic/thumbnail_picture.h"
#include "platform/user/message_box.h"

int OnlineCores(int limit)
{
    const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    return static_cast<int>(std::clamp<long>(cores, 1, std::max(limit, 1)));
}

int DefaultDecoderThreads() { return std::max(1, OnlineCores(64) - 1); }

void MakeThumbnailCacheFile(const ThumbnailJob& job)
{
    // The boxes a decoder raises stay on this thread; the loader shows them if it has to
    // decode the picture itself.
    ScopedThreadMessageCapture quiet;
    std::int16_t fromCache = 0;
    ThumbnailPicture::MakeDetached(job.path.c_str(), job.cacheRoot.empty() ? nullptr : job.cacheRoot.c_str(),
                                   job.storedCx, job.storedCy, job.photoCdResolution, &fromCache,
                                   job.sharedRoot.empty() ? nullptr : job.sharedRoot.c_str());
}

ThumbnailWorkers::ThumbnailWorkers(int threads, Decoder decoder) : decoder_(std::move(decoder))
{
    for (int i = 0; i < std::max(threads, 1); ++i)
        threads_.emplace_back([this] { Work(); });
}

ThumbnailWorkers::~ThumbnailWorkers()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    threads_.clear(); // joins: each thread ends after the job it is making
}

void ThumbnailWorkers::Replace(std::vector<ThumbnailJob> jobs)
{
    {
        const std::lock_guard lock(mutex_);
        queue_.assign(std::make_move_iterator(jobs.begin()), std::make_move_iterator(jobs.end()));
    }
    wake_.notify_all();
    idle_.notify_all();
}

void ThumbnailWorkers::Cancel()
{
    {
        const std::lock_guard lock(mutex_);
        queue_.clear();
    }
    idle_.notify_all();
}

void ThumbnailWorkers::SetPaused(bool paused)
{
    {
        const std::lock_guard lock(mutex_);
        paused_ = paused;
    }
    wake_.notify_all();
    idle_.notify_all();
}

void ThumbnailWorkers::WaitIdle()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return running_ == 0 && (queue_.empty() || paused_); });
}

ThumbnailWorkers::Claim ThumbnailWorkers::ClaimPicture(std::string path)
{
    std::unique_lock lock(mutex_);
    claimed_.insert(path);
    std::erase_if(queue_, [&](const ThumbnailJob& job) { return job.path == path; });
    idle_.wait(lock, [&] { return !inProgress_.contains(path); });
    lock.unlock();
    idle_.notify_all(); // the queue may have become empty
    return Claim(*this, std::move(path));
}

ThumbnailWorkers::Claim::~Claim()
{
    if (workers_ == nullptr)
        return;
    const std::lock_guard lock(workers_->mutex_);
    if (const auto found = workers_->claimed_.find(path_); found != workers_->claimed_.end())
        workers_->claimed_.erase(found);
}

std::size_t ThumbnailWorkers::Queued() const
{
    const std::lock_guard lock(mutex_);
    return queue_.size();
}

void ThumbnailWorkers::Work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || (!paused_ && !queue_.empty()); });
        if (stopping_)
            return;
        const ThumbnailJob job = std::move(queue_.front());
        queue_.pop_front();
        if (claimed_.contains(job.path)) {
            idle_.notify_all(); // the loader makes this one
            continue;
        }
        ++running_;
        const auto made = inProgress_.insert(job.path);
        lock.unlock();
        decoder_(job);
        lock.lock();
        inProgress_.erase(made);
        --running_;
        idle_.notify_all();
    }
}

std::vector<int> BackgroundDecodingOrder(int first, int last, int firstVisible, int lastVisible, int keptFirst)
{
    std::vector<int> order;
    if (last < first)
        return order;
    const int visibleFrom = std::max(first, firstVisible);
    const int visibleTo = std::min(last, lastVisible);
    if (firstVisible >= 0)
        for (int p = visibleFrom; p <= visibleTo; ++p)
            order.push_back(p);
    for (int p = first; p <= last; ++p)
        if (firstVisible < 0 || p < visibleFrom || p > visibleTo)
            order.push_back(p);
    for (int p = first - 1; p >= std::max(keptFirst, 0); --p)
        order.push_back(p);
    return order;
}
