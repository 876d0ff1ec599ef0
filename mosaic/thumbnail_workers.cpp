#include "mosaic/thumbnail_workers.h"

#include <algorithm>
#include <unordered_set>

#include "mosaic/thumbnail_picture.h"
#include "platform/kernel/memory_trim.h"
#include "platform/user/message_box.h"

ThumbnailResult DecodeThumbnailJob(const ThumbnailJob& job)
{
    // The boxes a decoder raises stay on this thread: a picture that cannot be read simply
    // leaves the mosaic.
    ScopedThreadMessageCapture quiet;
    ThumbnailResult result;
    result.picture = ThumbnailPicture::MakeDetached(job.path.c_str(),
                                                    job.cacheRoot.empty() ? nullptr : job.cacheRoot.c_str(),
                                                    job.storedCx, job.storedCy, job.photoCdResolution,
                                                    &result.fromCache);
    // The full-size decode buffers are gone now; give their pages back to the system, so that
    // a directory of large pictures does not leave the process that much larger.
    if (!result.fromCache)
        ReturnFreeMemoryToSystem();
    return result;
}

ThumbnailWorkers::ThumbnailWorkers(std::shared_ptr<DecoderPool> pool, Decoder decoder)
    : decoder_(std::move(decoder)), queue_(std::move(pool))
{
}

ThumbnailWorkers::ThumbnailWorkers(int threads, Decoder decoder)
    : ThumbnailWorkers(std::make_shared<DecoderPool>(threads), std::move(decoder))
{
}

ThumbnailWorkers::~ThumbnailWorkers() { Cancel(); }

DecoderQueue::Job ThumbnailWorkers::MakeJob(ThumbnailJob job)
{
    std::string key = job.path;
    return {std::move(key), [this, job = std::move(job), generation = generation_] { Run(job, generation); }};
}

void ThumbnailWorkers::Replace(std::vector<ThumbnailJob> jobs)
{
    std::vector<DecoderQueue::Job> queued;
    std::vector<ThumbnailResult> dropped; // freed outside the lock
    {
        const std::lock_guard lock(mutex_);
        std::unordered_set<std::string> wanted;
        for (const ThumbnailJob& job : jobs)
            wanted.insert(job.path);
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->second.state != State::kRunning && !wanted.contains(it->first)) {
                dropped.push_back(std::move(it->second.result));
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
        for (ThumbnailJob& job : jobs) {
            const auto [entry, added] = entries_.try_emplace(job.path);
            if (added || entry->second.state == State::kQueued)
                queued.push_back(MakeJob(std::move(job)));
        }
    }
    queue_.Replace(std::move(queued));
}

void ThumbnailWorkers::Ensure(ThumbnailJob job)
{
    {
        const std::lock_guard lock(mutex_);
        const auto [entry, added] = entries_.try_emplace(job.path);
        if (!added)
            return;
    }
    queue_.Add(MakeJob(std::move(job)));
}

std::optional<ThumbnailResult> ThumbnailWorkers::Take(const std::string& path)
{
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(path);
    if (found == entries_.end() || found->second.state != State::kDone)
        return std::nullopt;
    ThumbnailResult result = std::move(found->second.result);
    entries_.erase(found);
    return result;
}

void ThumbnailWorkers::Cancel()
{
    std::unordered_map<std::string, Entry> dropped; // freed outside the lock
    {
        const std::lock_guard lock(mutex_);
        ++generation_;
        dropped.swap(entries_);
    }
    queue_.Cancel();
}

void ThumbnailWorkers::SetPaused(bool paused) { queue_.SetPaused(paused); }

void ThumbnailWorkers::WaitIdle() { queue_.WaitIdle(); }

std::size_t ThumbnailWorkers::Queued() const { return queue_.Queued(); }

void ThumbnailWorkers::Run(const ThumbnailJob& job, std::uint64_t generation)
{
    {
        const std::lock_guard lock(mutex_);
        const auto found = entries_.find(job.path);
        // Dropped, or queued twice and begun by the other job.
        if (generation != generation_ || found == entries_.end() || found->second.state != State::kQueued)
            return;
        found->second.state = State::kRunning;
    }
    ThumbnailResult result = decoder_(job);
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(job.path);
    if (generation != generation_ || found == entries_.end())
        return; // cancelled meanwhile: the result goes with this scope
    found->second.state = State::kDone;
    found->second.result = std::move(result);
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
