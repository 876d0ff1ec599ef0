// The program's one set of background decoding threads. Each client (a mosaic's thumbnail
// workers, and any later work that decodes away from the window) owns a DecoderQueue of its
// own on the shared pool: its jobs are run in its order, it can be paused, replaced and
// cancelled by itself, and the threads take turns between the queues that have work.
//
// Jobs touch no window, no GDI object and no module-level state; a job reports its outcome
// through what it captured.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class DecoderQueue;

// The number of online cores, at least 1 and at most limit.
int OnlineCores(int limit);
// The default number of decoding threads: every core but one, which stays for the window.
int DefaultDecoderThreads();

class DecoderPool {
public:
    explicit DecoderPool(int threads);
    // Drops every queued job and waits for the jobs being run.
    ~DecoderPool();
    DecoderPool(const DecoderPool&) = delete;
    DecoderPool& operator=(const DecoderPool&) = delete;

    int Threads() const { return static_cast<int>(threads_.size()); }
    // Waits until no job of any queue runs (nothing new begins meanwhile only if nothing is
    // queued); for the end of the program, once its windows are gone.
    void WaitForRunningJobs();

private:
    friend class DecoderQueue;
    struct Queue;
    void Work();
    // The next queue in turn that may start a job, or null (under mutex_).
    std::shared_ptr<Queue> NextReady();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<std::shared_ptr<Queue>> queues_;
    std::size_t turn_ = 0;
    int running_ = 0;
    bool stopping_ = false;
    std::vector<std::jthread> threads_;
};

// The pool the whole program shares, made on first use with the default number of threads.
std::shared_ptr<DecoderPool> SharedDecoderPool();

class DecoderQueue {
public:
    struct Job {
        std::string key; // what the job is about (a picture path), for Remove
        std::function<void()> run;
    };

    explicit DecoderQueue(std::shared_ptr<DecoderPool> pool);
    // Drops the queued jobs and leaves at once: a job being run finishes on its thread, and
    // what it captured must outlive it (a pool of its own waits for it when it ends).
    ~DecoderQueue();
    DecoderQueue(const DecoderQueue&) = delete;
    DecoderQueue& operator=(const DecoderQueue&) = delete;

    // The queue becomes jobs, in their order; what was queued and not begun is dropped.
    void Replace(std::vector<Job> jobs);
    void Add(Job job);
    // Drops the queued jobs with this key; true when one was dropped.
    bool Remove(const std::string& key);
    // Drops every queued job; jobs being run finish.
    void Cancel();
    // While paused no job of this queue begins; the ones running finish.
    void SetPaused(bool paused);
    // Waits until nothing of this queue runs and nothing is queued (or the queue is paused).
    void WaitIdle();
    std::size_t Queued() const;
    int Running() const;
    int Threads() const { return pool_->Threads(); }

private:
    std::shared_ptr<DecoderPool> pool_;
    std::shared_ptr<DecoderPool::Queue> queue_;
};
