// One memory budget for the pictures of a process, shared by all its threads: a damaged or
// huge file can make a decoder ask for a gigabyte, and a dozen decoders at once would ask for
// more than the machine has.
//
// Every large block (GlobalBlock) is counted while it lives, and so is memory that a library
// holds for a decode (Held). A worker thread decoding a picture (inside a WorkerDecode) waits
// while its block does not fit into what is free; the
// window thread and every other thread never wait, their blocks are counted all the same and
// the workers wait for them. A block that does not fit (larger than the whole budget, or
// while the window thread holds much) is not refused here: its worker waits until every
// other worker decode waits too, and then the one holding most goes on alone, so that the
// workers never wait for each other in a circle and one of them always progresses.
//
// A decode that holds part of its memory while it waits for the rest makes the one that goes
// alone go beyond the budget by what the waiting ones hold. A decode therefore says how many
// blocks as large as its largest it holds at its most (the picture and the picture object's
// copy of it): room for all of them is set aside when the largest is taken, so that it waits
// before it holds its picture, not between the picture and its copy.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

class DecodeBudget {
public:
    // Blocks below this are not counted: they cost nothing worth a lock.
    static constexpr std::uint64_t kCountedBytes = std::uint64_t{1} << 20;
    // A decoded picture is copied once into the picture object (and for an export kept
    // beside it for the writer): two blocks of the picture's size at once.
    static constexpr std::uint64_t kPictureAndCopy = 2;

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

    // Marks the calling thread as a worker decoding one picture until the scope ends; it holds
    // at its most `copies` blocks as large as its largest.
    class WorkerDecode {
    public:
        explicit WorkerDecode(DecodeBudget& budget = Process(), std::uint64_t copies = 1);
        explicit WorkerDecode(std::uint64_t copies) : WorkerDecode(Process(), copies) {}
        ~WorkerDecode();
        WorkerDecode(const WorkerDecode&) = delete;
        WorkerDecode& operator=(const WorkerDecode&) = delete;

    private:
        friend class DecodeBudget;
        DecodeBudget& budget_;
        WorkerDecode* outer_;
        std::uint64_t copies_;
        std::uint64_t held_ = 0;    // taken by this decode and not yet given back here
        std::uint64_t largest_ = 0; // its largest single take
        std::uint64_t aside_ = 0;   // set aside for its later blocks: counted, not yet taken
        std::uint64_t Charge() const { return held_ + aside_; }
        // What stays set aside when it holds `held` and its largest take is `largest`.
        std::uint64_t AsideFor(std::uint64_t held, std::uint64_t largest) const
        {
            const std::uint64_t room = copies_ * largest;
            return room > held ? room - held : 0;
        }
    };

    // Memory that a library holds for the calling thread's decode (its own buffers, which no
    // GlobalBlock holds), counted from before the library takes it until the scope ends.
    class Held {
    public:
        explicit Held(std::uint64_t bytes, DecodeBudget& budget = Process());
        ~Held();
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        DecodeBudget& budget_;
        std::uint64_t bytes_;
    };

private:
    // Whether the waiting decode may go on beyond the budget: every worker decode waits, and
    // of them it is charged the most (the oldest wait among equals), so one of them always goes.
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
