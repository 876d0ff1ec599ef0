/*
 * Makes thumbnails on pool threads and keeps the finished ones in a table keyed by path until the
 * loader takes them. The table, its mutex and a generation count sit in a Shared block that each
 * job co-owns, so a job can outlive the workers object. Replace, Ensure and Cancel bring the table
 * up to date under the mutex, release it and only then call the queue. Run checks the table before
 * and after its decode, because the entry can be dropped or changed while the mutex is free.
 */
#include "mosaic/thumbnail_workers.h"

#include <algorithm>
#include <unordered_set>

#include "mosaic/thumbnail_picture.h"
#include "platform/kernel/memory_trim.h"
#include "platform/user/dialogs/message_box.h"

ThumbnailResult DecodeThumbnailJob(const ThumbnailJob& job)
{
    // The boxes a decoder raises stay on this thread: a picture that cannot be read simply
    // leaves the mosaic.
    ScopedThreadMessageCapture quiet;
    ThumbnailResult result;
    result.picture =
        ThumbnailPicture::MakeDetached(job.path.c_str(), job.cacheRoot.empty() ? nullptr : job.cacheRoot.c_str(),
                                       job.storedCx, job.storedCy, job.photoCdResolution, &result.fromCache,
                                       job.sharedRoot.empty() ? nullptr : job.sharedRoot.c_str(), job.pixelRatio);
    // A picture left for the window is not handed over half made: only the flag goes back, which
    // tells it apart from a picture that cannot be read.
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
    // The path is not compared, because the callers have already found the entry by it.
    return a.storedCx == b.storedCx && a.storedCy == b.storedCy && a.cacheRoot == b.cacheRoot &&
           a.photoCdResolution == b.photoCdResolution && a.pixelRatio == b.pixelRatio;
}

} // namespace

ThumbnailWorkers::ThumbnailWorkers(std::shared_ptr<DecoderPool> pool, Decoder decoder)
    : shared_(std::make_shared<Shared>()), queue_(std::move(pool))
{
    shared_->decoder = std::move(decoder);
    // A plain pointer to a member of this object, so the destructor has to clear it before queue_
    // goes.
    shared_->queue = &queue_;
}

ThumbnailWorkers::ThumbnailWorkers(int threads, Decoder decoder)
    : ThumbnailWorkers(std::make_shared<DecoderPool>(threads), std::move(decoder))
{
}

ThumbnailWorkers::~ThumbnailWorkers()
{
    // Cancel locks the mutex itself, so it has to come before the lock below. Run reads the
    // pointer under the same mutex, so a job that ends later cannot reach the destroyed queue.
    Cancel();
    const std::lock_guard lock(shared_->mutex);
    shared_->queue = nullptr;
}

DecoderQueue::Job ThumbnailWorkers::MakeJob(const std::shared_ptr<Shared>& shared, ThumbnailJob job)
{
    // Copied before the capture below moves job away. The generation is read here and fixed in the
    // job; after a later Cancel the two numbers differ and Run gives up.
    std::string key = job.path;
    return {std::move(key),
            [shared, job = std::move(job), generation = shared->generation] { Run(shared, job, generation); }};
}

void ThumbnailWorkers::Replace(std::vector<ThumbnailJob> jobs)
{
    std::vector<DecoderQueue::Job> queued;
    std::vector<ThumbnailResult> dropped; // freed outside the lock
    {
        const std::lock_guard lock(shared_->mutex);
        auto& entries = shared_->entries;
        std::unordered_set<std::string> wanted;
        for (const ThumbnailJob& job : jobs)
            wanted.insert(job.path);
        for (auto it = entries.begin(); it != entries.end();) {
            // A running entry stays even if unwanted, and its result is kept until a later
            // Replace, Take or Cancel removes it.
            if (it->second.state != State::kRunning && !wanted.contains(it->first)) {
                dropped.push_back(std::move(it->second.result));
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
        for (ThumbnailJob& job : jobs) {
            // A path listed twice finds the entry of its first job; two jobs may then be queued,
            // and Run lets only one begin.
            const auto [found, added] = entries.try_emplace(job.path);
            Entry& entry = found->second;
            const bool changed = !added && !SameWork(entry.job, job);
            if (changed && entry.state == State::kDone) {
                dropped.push_back(std::move(entry.result));
                entry.state = State::kQueued;
            }
            if (added || changed)
                entry.job = job; // one being made now is made again when it ends
            // Entries still queued from an earlier call are listed again, so the list holds all
            // the waiting work in the new order.
            if (entry.state == State::kQueued)
                queued.push_back(MakeJob(shared_, std::move(job)));
        }
    }
    // The table is complete by now, so a job that begins at once finds its entry.
    queue_.Replace(std::move(queued));
}

void ThumbnailWorkers::Ensure(ThumbnailJob job)
{
    std::optional<DecoderQueue::Job> queued;
    {
        const std::lock_guard lock(shared_->mutex);
        const auto [entry, added] = shared_->entries.try_emplace(job.path);
        if (!added)
            return;
        entry->second.job = job;
        queued = MakeJob(shared_, std::move(job));
    }
    queue_.Add(std::move(*queued));
}

std::optional<ThumbnailResult> ThumbnailWorkers::Take(const std::string& path)
{
    const std::lock_guard lock(shared_->mutex);
    const auto found = shared_->entries.find(path);
    if (found == shared_->entries.end() || found->second.state != State::kDone)
        return std::nullopt;
    ThumbnailResult result = std::move(found->second.result);
    shared_->entries.erase(found);
    return result;
}

void ThumbnailWorkers::Cancel()
{
    std::unordered_map<std::string, Entry> dropped; // freed outside the lock
    {
        const std::lock_guard lock(shared_->mutex);
        // A running job is thus recognised as stale even when its path has been added again since.
        ++shared_->generation;
        dropped.swap(shared_->entries);
    }
    queue_.Cancel();
}

void ThumbnailWorkers::SetPaused(bool paused) { queue_.SetPaused(paused); }

void ThumbnailWorkers::WaitIdle() { queue_.WaitIdle(); }

std::size_t ThumbnailWorkers::Queued() const { return queue_.Queued(); }

void ThumbnailWorkers::Run(const std::shared_ptr<Shared>& shared, const ThumbnailJob& job, std::uint64_t generation)
{
    {
        const std::lock_guard lock(shared->mutex);
        const auto found = shared->entries.find(job.path);
        // Dropped, queued twice and begun by the other job, or wanted otherwise now.
        if (generation != shared->generation || found == shared->entries.end() ||
            found->second.state != State::kQueued || !SameWork(found->second.job, job))
            return;
        found->second.state = State::kRunning;
    }
    // Decoded without the mutex, so the table stays usable meanwhile; the entry must be looked up
    // again afterwards.
    ThumbnailResult result = shared->decoder(job);
    const std::lock_guard lock(shared->mutex);
    const auto found = shared->entries.find(job.path);
    if (generation != shared->generation || found == shared->entries.end())
        return; // cancelled meanwhile: the result goes with this scope
    if (SameWork(found->second.job, job)) {
        found->second.state = State::kDone;
        found->second.result = std::move(result);
        return;
    }
    // Wanted at another size while it was made: made again.
    found->second.state = State::kQueued;
    // Still under the mutex, so the destructor cannot clear the pointer between the test and the
    // call.
    if (shared->queue != nullptr)
        shared->queue->Add(MakeJob(shared, found->second.job));
}

// For 10 to 15 with 12 to 13 visible and keptFirst 8 the order is 12, 13, 10, 11, 14, 15, 9, 8. A
// negative firstVisible means that nothing is visible.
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
