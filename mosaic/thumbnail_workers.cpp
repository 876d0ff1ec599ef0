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
    if (result.picture && result.picture->leftForWindow) {
        result.picture.reset();
        result.needsWindow = true;
    }
    // The full-size decode buffers are gone now; give their pages back to the system, so that
    // a directory of large pictures does not leave the process that much larger.
    if (!result.fromCache)
        ReturnFreeMemoryToSystem();
    return result;
}

namespace {

// Whether two jobs make the same thumbnail of their picture.
bool SameWork(const ThumbnailJob& a, const ThumbnailJob& b)
{
    return a.storedCx == b.storedCx && a.storedCy == b.storedCy && a.cacheRoot == b.cacheRoot &&
           a.photoCdResolution == b.photoCdResolution;
}

} // namespace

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
            const auto [found, added] = entries_.try_emplace(job.path);
            Entry& entry = found->second;
            const bool changed = !added && !SameWork(entry.job, job);
            if (changed && entry.state == State::kDone) {
                dropped.push_back(std::move(entry.result));
                entry.state = State::kQueued;
            }
            if (changed)
                entry.job = job; // one being made now is made again when it ends
            if (added)
                entry.job = job;
            if (entry.state == State::kQueued)
                queued.push_back(MakeJob(std::move(job)));
        }
    }
    queue_.Replace(std::move(queued));
}

void ThumbnailWorkers::Ensure(ThumbnailJob job)
{
    std::optional<DecoderQueue::Job> queued;
    {
        const std::lock_guard lock(mutex_);
        const auto [entry, added] = entries_.try_emplace(job.path);
        if (!added)
            return;
        entry->second.job = job;
        queued = MakeJob(std::move(job));
    }
    queue_.Add(std::move(*queued));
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
        // Dropped, queued twice and begun by the other job, or wanted otherwise now.
        if (generation != generation_ || found == entries_.end() || found->second.state != State::kQueued ||
            !SameWork(found->second.job, job))
            return;
        found->second.state = State::kRunning;
    }
    ThumbnailResult result = decoder_(job);
    std::optional<DecoderQueue::Job> again;
    {
        const std::lock_guard lock(mutex_);
        const auto found = entries_.find(job.path);
        if (generation != generation_ || found == entries_.end())
            return; // cancelled meanwhile: the result goes with this scope
        if (!SameWork(found->second.job, job)) {
            // Wanted at another size while it was made: made again.
            found->second.state = State::kQueued;
            again = MakeJob(found->second.job);
        } else {
            found->second.state = State::kDone;
            found->second.result = std::move(result);
        }
    }
    if (again)
        queue_.Add(std::move(*again));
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
