#include "platform/kernel/decode_budget.h"

#include <algorithm>
#include <unistd.h>

namespace {

// The worker decode of the calling thread, innermost first; null on other threads.
thread_local DecodeBudget::WorkerDecode* currentDecode = nullptr;

constexpr std::uint64_t kMostBudget = std::uint64_t{4} << 30;

} // namespace

DecodeBudget::DecodeBudget(std::uint64_t limit) : limit_(limit) {}

std::uint64_t DecodeBudget::DefaultLimit()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return kMostBudget;
    return std::min(static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 4, kMostBudget);
}

DecodeBudget& DecodeBudget::Process()
{
    static DecodeBudget budget(DefaultLimit());
    return budget;
}

bool DecodeBudget::GoesAlone(const WorkerDecode& decode, std::uint64_t ticket) const
{
    if (waiting_ < activeDecodes_)
        return false;
    for (const Waiter& other : waiters_) {
        if (other.decode == &decode)
            continue;
        const bool chargedMore = other.decode->Charge() > decode.Charge();
        const bool waitsLonger = other.decode->Charge() == decode.Charge() && other.ticket < ticket;
        if (chargedMore || waitsLonger)
            return false;
    }
    return true;
}

void DecodeBudget::Take(std::uint64_t bytes)
{
    WorkerDecode* decode = currentDecode != nullptr && &currentDecode->budget_ == this ? currentDecode : nullptr;
    std::unique_lock lock(mutex_);
    // A decode is charged for the bytes and for what its largest take sets aside beyond them;
    // bytes that were set aside for it are not charged twice.
    std::uint64_t more = bytes;
    std::uint64_t largest = 0;
    std::uint64_t aside = 0;
    if (decode != nullptr) {
        largest = std::max(decode->largest_, bytes);
        aside = decode->AsideFor(decode->held_ + bytes, largest);
        more = decode->held_ + bytes + aside - decode->Charge();
    }
    if (decode != nullptr && inUse_ + more > limit_) {
        const std::uint64_t ticket = nextTicket_++;
        waiters_.push_back({decode, ticket});
        ++waiting_;
        // Others that wait may now be the ones to go alone.
        changed_.notify_all();
        changed_.wait(lock, [&] { return inUse_ + more <= limit_ || GoesAlone(*decode, ticket); });
        --waiting_;
        std::erase_if(waiters_, [decode](const Waiter& w) { return w.decode == decode; });
    }
    inUse_ += more;
    peak_ = std::max(peak_, inUse_);
    if (decode != nullptr) {
        decode->held_ += bytes;
        decode->largest_ = largest;
        decode->aside_ = aside;
    }
}

void DecodeBudget::Give(std::uint64_t bytes)
{
    {
        const std::lock_guard lock(mutex_);
        inUse_ -= std::min(inUse_, bytes);
        if (currentDecode != nullptr && &currentDecode->budget_ == this) {
            // What the decode gives back stays set aside for it as far as its room reaches:
            // the copy of its picture comes after the reader's own blocks are gone.
            WorkerDecode& decode = *currentDecode;
            decode.held_ -= std::min(decode.held_, bytes);
            const std::uint64_t aside = decode.AsideFor(decode.held_, decode.largest_);
            inUse_ += aside - decode.aside_;
            decode.aside_ = aside;
        }
    }
    changed_.notify_all();
}

std::uint64_t DecodeBudget::Limit() const
{
    const std::lock_guard lock(mutex_);
    return limit_;
}

void DecodeBudget::SetLimit(std::uint64_t limit)
{
    {
        const std::lock_guard lock(mutex_);
        limit_ = limit;
    }
    changed_.notify_all();
}

std::uint64_t DecodeBudget::InUse() const
{
    const std::lock_guard lock(mutex_);
    return inUse_;
}

std::uint64_t DecodeBudget::Peak() const
{
    const std::lock_guard lock(mutex_);
    return peak_;
}

void DecodeBudget::ResetPeak()
{
    const std::lock_guard lock(mutex_);
    peak_ = inUse_;
}

int DecodeBudget::Waiting() const
{
    const std::lock_guard lock(mutex_);
    return waiting_;
}

DecodeBudget::WorkerDecode::WorkerDecode(DecodeBudget& budget, std::uint64_t copies)
    : budget_(budget), outer_(currentDecode), copies_(std::max<std::uint64_t>(copies, 1))
{
    // A decode inside a decode of the same budget is part of it.
    if (outer_ != nullptr && &outer_->budget_ == &budget_)
        return;
    {
        const std::lock_guard lock(budget_.mutex_);
        ++budget_.activeDecodes_;
    }
    currentDecode = this;
}

DecodeBudget::WorkerDecode::~WorkerDecode()
{
    if (currentDecode != this)
        return; // nested in a decode of the same budget
    currentDecode = outer_;
    {
        // What was set aside and never taken is free again; blocks that outlive the decode
        // stay counted until they are freed.
        const std::lock_guard lock(budget_.mutex_);
        budget_.inUse_ -= std::min(budget_.inUse_, aside_);
        aside_ = 0;
        --budget_.activeDecodes_;
    }
    // One decode fewer: a waiting one may now go alone.
    budget_.changed_.notify_all();
}

DecodeBudget::Held::Held(std::uint64_t bytes, DecodeBudget& budget) : budget_(budget), bytes_(bytes)
{
    budget_.Take(bytes_);
}

DecodeBudget::Held::~Held() { budget_.Give(bytes_); }
