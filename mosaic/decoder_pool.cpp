/*
 * Runs the jobs of several clients on one fixed set of threads. Each DecoderQueue registers its
 * job list with the pool, and the threads in Work take jobs from the lists in turn and run them
 * outside the lock. The pool's one mutex guards all lists, counters and the turn. wake_ tells
 * threads that a job may be ready, idle_ tells waiting clients that their condition may have come
 * true.
 */
#include "mosaic/decoder_pool.h"

#include <algorithm>
#include <unistd.h>

int OnlineCores(int limit)
{
    // sysconf gives −1 on failure, which the clamp turns into one core.
    const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    return static_cast<int>(std::clamp<long>(cores, 1, std::max(limit, 1)));
}

// Leaves one core to the rest of the program: 8 cores give 7 threads, a single core still gives 1.
int DefaultDecoderThreads() { return std::max(1, OnlineCores(64) - 1); }

// One client's jobs, guarded by the pool's mutex. The pool holds it while a job of it runs,
// so that the client may go meanwhile.
struct DecoderPool::Queue {
    std::deque<DecoderQueue::Job> jobs;
    int running = 0;
    bool paused = false;
};

DecoderPool::DecoderPool(int threads)
{
    for (int i = 0; i < std::max(threads, 1); ++i)
        threads_.emplace_back([this] { Work(); });
}

DecoderPool::~DecoderPool()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        for (const auto& queue : queues_)
            queue->jobs.clear();
    }
    // Outside the lock, as is the join: a thread needs the mutex to finish its job, so joining
    // while holding it would never end.
    wake_.notify_all();
    threads_.clear(); // joins: each thread ends after the job it is running
}

std::shared_ptr<DecoderPool> SharedDecoderPool()
{
    static const std::shared_ptr<DecoderPool> pool = std::make_shared<DecoderPool>(DefaultDecoderThreads());
    return pool;
}

// Jobs still queued do not count, and threads may start them right after this returns.
void DecoderPool::WaitForRunningJobs()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return running_ == 0; });
}

// The caller holds the mutex. With three queues and turn_ 1 the order is 1, 2, 0; if queue 0 is
// taken, turn_ becomes (1 + 2 + 1) % 3 = 1 again.
std::shared_ptr<DecoderPool::Queue> DecoderPool::NextReady()
{
    // Round robin, so that one queue's long list does not hold up another's.
    for (std::size_t i = 0; i < queues_.size(); ++i) {
        const std::shared_ptr<Queue>& queue = queues_[(turn_ + i) % queues_.size()];
        if (!queue->paused && !queue->jobs.empty()) {
            turn_ = (turn_ + i + 1) % queues_.size();
            return queue;
        }
    }
    return nullptr;
}

void DecoderPool::Work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        std::shared_ptr<Queue> queue;
        wake_.wait(lock, [&] { return stopping_ || (queue = NextReady()) != nullptr; });
        if (stopping_)
            return;
        DecoderQueue::Job job = std::move(queue->jobs.front());
        queue->jobs.pop_front();
        // Counted before the lock is released, so no waiting client sees the job as neither queued
        // nor running.
        ++queue->running;
        ++running_;
        lock.unlock();
        job.run();
        job.run = nullptr; // what the job captured goes before the queue is told
        lock.lock();
        --queue->running;
        --running_;
        idle_.notify_all();
    }
}

DecoderQueue::DecoderQueue(std::shared_ptr<DecoderPool> pool)
    : pool_(std::move(pool)), queue_(std::make_shared<DecoderPool::Queue>())
{
    const std::lock_guard lock(pool_->mutex_);
    pool_->queues_.push_back(queue_);
}

// Drops the waiting jobs but does not wait for a running one; a client whose data that job uses
// must call WaitIdle first.
DecoderQueue::~DecoderQueue()
{
    const std::lock_guard lock(pool_->mutex_);
    queue_->jobs.clear();
    std::erase(pool_->queues_, queue_);
    pool_->turn_ = 0;
}

void DecoderQueue::Replace(std::vector<Job> jobs)
{
    {
        const std::lock_guard lock(pool_->mutex_);
        queue_->jobs.assign(std::make_move_iterator(jobs.begin()), std::make_move_iterator(jobs.end()));
    }
    // Both signals: the new list may bring work, or be empty and leave the queue idle.
    pool_->wake_.notify_all();
    pool_->idle_.notify_all();
}

void DecoderQueue::Add(Job job)
{
    {
        const std::lock_guard lock(pool_->mutex_);
        queue_->jobs.push_back(std::move(job));
    }
    pool_->wake_.notify_all();
}

// Removes every waiting job with the key. A job already running is not stopped, and alone it gives
// false.
bool DecoderQueue::Remove(const std::string& key)
{
    std::size_t removed = 0;
    {
        const std::lock_guard lock(pool_->mutex_);
        removed = std::erase_if(queue_->jobs, [&](const Job& job) { return job.key == key; });
    }
    pool_->idle_.notify_all();
    return removed != 0;
}

void DecoderQueue::Cancel()
{
    {
        const std::lock_guard lock(pool_->mutex_);
        queue_->jobs.clear();
    }
    pool_->idle_.notify_all();
}

void DecoderQueue::SetPaused(bool paused)
{
    {
        const std::lock_guard lock(pool_->mutex_);
        queue_->paused = paused;
    }
    pool_->wake_.notify_all();
    pool_->idle_.notify_all();
}

// A paused queue is idle even with jobs waiting. Never call this from one of the queue's own jobs:
// it would wait for itself.
void DecoderQueue::WaitIdle()
{
    std::unique_lock lock(pool_->mutex_);
    pool_->idle_.wait(lock, [this] { return queue_->running == 0 && (queue_->jobs.empty() || queue_->paused); });
}

std::size_t DecoderQueue::Queued() const
{
    const std::lock_guard lock(pool_->mutex_);
    return queue_->jobs.size();
}

int DecoderQueue::Running() const
{
    const std::lock_guard lock(pool_->mutex_);
    return queue_->running;
}
