// One memory budget for the pictures of a process, shared by all its threads: a damaged or
// huge file can make a decoder ask for a gigabyte, and a dozen decoders at once would ask for
// more than the machine has.
//
// Every large block (GlobalBlock) is counted while it lives. A worker thread decoding a
// picture (inside a WorkerDecode) waits while its block does not fit into what is free; the
// window thread and every other thread never wait, their blocks are counted all the same and
// the workers wait for them. A block that does not fit (larger than the whole budget, or
// while the window thread holds much) is not refused here: its worker waits until every
// other worker decode waits too, and then the one holding most goes on alone, so that the
// workers never wait for each other in a circle and one of them always progresses.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

class DecodeBudget {
public:
    // Blocks below this are not counted: they cost nothing worth a lock.
    static constexpr std::uint64_t kCountedBytes = std::uint64_t{1} << 20;

    explicit DecodeBudget(std::uint64_t limit);
    DecodeBudget(const DecodeBudget&) = delete;
    DecodeBudget& operator=(const DecodeBudget&) = delete;

    // The budget of this process: a quarter of the physical memory, at most 4 GB.
    static DecodeBudget& Process();
    static std::uint64_t DefaultLimit();

    // Counts bytes for the calling thread, waiting first when it is a worker decode and the
    // bytes are not free. Give returns them.
    void Take(std::uint64_t bytes);
    void Give(std::uint64_t bytes);

    std::uint64_t Limit() const;
    void SetLimit(std::uint64_t limit);
    std::uint64_t InUse() const;
    // The most that was in use at once since the last ResetPeak.
    std::uint64_t Peak() const;
    void ResetPeak();
    // How many worker decodes wait for memory now.
    int Waiting() const;

    // Marks the calling thread as a worker decoding one picture until the scope ends.
    class WorkerDecode {
    public:
        explicit WorkerDecode(DecodeBudget& budget = Process());
        ~WorkerDecode();
        WorkerDecode(const WorkerDecode&) = delete;
        WorkerDecode& operator=(const WorkerDecode&) = delete;

    private:
        friend class DecodeBudget;
        DecodeBudget& budget_;
        WorkerDecode* outer_;
        std::uint64_t held_ = 0; // taken by this decode and not yet given back here
    };

private:
    // Whether the waiting decode may go on beyond the budget: every worker decode waits, and
    // of them it holds the most (the oldest wait among equals), so one of them always goes.
    bool GoesAlone(const WorkerDecode& decode, std::uint64_t ticket) const;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t limit_;
    std::uint64_t inUse_ = 0;
    std::uint64_t peak_ = 0;
    int activeDecodes_ = 0;
    int waiting_ = 0;
    std::uint64_t nextTicket_ = 0;
    // The waiting decodes, for GoesAlone: their held bytes and tickets.
    struct Waiter {
        const WorkerDecode* decode;
        std::uint64_t ticket;
    };
    std::vector<Waiter> waiters_;
};
