#include "platform/kernel/decode_budget.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Polls until the condition holds; false after ten seconds (a hang, not a speed goal).
bool Eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A worker decode on its own thread that takes its bytes and holds them until released.
class Worker {
public:
    Worker(DecodeBudget& budget, std::uint64_t bytes, std::uint64_t copies = 1)
        : budget_(budget), thread_([this, &budget, bytes, copies] {
              const DecodeBudget::WorkerDecode decode(budget, copies);
              budget.Take(bytes);
              holding_ = true;
              while (!release_)
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              budget.Give(bytes);
          })
    {
    }
    // A worker still waiting when a check failed is let through, so that the test ends.
    ~Worker()
    {
        release_ = true;
        if (!holding_)
            budget_.SetLimit(UINT64_MAX);
        thread_.join();
    }
    bool holding() const { return holding_; }
    void Release() { release_ = true; }

private:
    DecodeBudget& budget_;
    std::atomic<bool> holding_{false};
    std::atomic<bool> release_{false};
    std::thread thread_;
};

} // namespace

TEST(DecodeBudget, TheDefaultIsAQuarterOfTheMemoryAndAtMostFourGigabytes)
{
    const std::uint64_t limit = DecodeBudget::DefaultLimit();
    EXPECT_LE(limit, std::uint64_t{4} << 30);
    EXPECT_GE(limit, std::uint64_t{64} << 20);
}

TEST(DecodeBudget, AWorkerWaitsUntilItsBytesAreFree)
{
    DecodeBudget budget(100);
    Worker first(budget, 70);
    ASSERT_TRUE(Eventually([&] { return first.holding(); }));
    Worker second(budget, 50);
    ASSERT_TRUE(Eventually([&] { return budget.Waiting() == 1; }));
    EXPECT_FALSE(second.holding());
    EXPECT_EQ(budget.InUse(), 70u);
    first.Release();
    ASSERT_TRUE(Eventually([&] { return second.holding(); }));
    EXPECT_LE(budget.Peak(), 100u);
}

TEST(DecodeBudget, TheWindowThreadNeverWaitsAndTheWorkersWaitForIt)
{
    DecodeBudget budget(100);
    budget.Take(90); // this thread is no worker: it is counted, beyond the budget if need be
    budget.Take(90);
    EXPECT_EQ(budget.InUse(), 180u);
    {
        // A worker that is the only decode never waits for ever for what the window holds.
        Worker worker(budget, 20);
        ASSERT_TRUE(Eventually([&] { return worker.holding(); }));
    }
    budget.Give(180);
    Worker first(budget, 60);
    ASSERT_TRUE(Eventually([&] { return first.holding(); }));
    // With another worker decoding, a worker waits for what the window thread took.
    budget.Take(50);
    Worker second(budget, 30);
    ASSERT_TRUE(Eventually([&] { return budget.Waiting() == 1; }));
    budget.Give(50);
    ASSERT_TRUE(Eventually([&] { return second.holding(); }));
}

TEST(DecodeBudget, APictureLargerThanTheBudgetIsDecodedAlone)
{
    DecodeBudget budget(100);
    Worker small(budget, 40);
    ASSERT_TRUE(Eventually([&] { return small.holding(); }));
    Worker large(budget, 150);
    ASSERT_TRUE(Eventually([&] { return budget.Waiting() == 1; }));
    EXPECT_FALSE(large.holding());
    small.Release();
    ASSERT_TRUE(Eventually([&] { return large.holding(); }));
    EXPECT_EQ(budget.InUse(), 150u);
    // Meanwhile another worker waits for the large one, even for bytes that the budget has.
    Worker next(budget, 10);
    ASSERT_TRUE(Eventually([&] { return budget.Waiting() == 1; }));
    large.Release();
    ASSERT_TRUE(Eventually([&] { return next.holding(); }));
}

TEST(DecodeBudget, WorkersThatEachHoldPartAndWaitForMoreNeverDeadlock)
{
    DecodeBudget budget(100);
    std::atomic<int> finished{0};
    auto decode = [&] {
        const DecodeBudget::WorkerDecode scope(budget);
        budget.Take(60);
        budget.Take(60);
        budget.Give(60);
        budget.Give(60);
        ++finished;
    };
    for (int round = 0; round < 50; ++round) {
        std::thread a(decode), b(decode), c(decode);
        a.join();
        b.join();
        c.join();
    }
    EXPECT_EQ(finished.load(), 150);
    EXPECT_EQ(budget.InUse(), 0u);
    // Only one of them ever went beyond the budget at a time.
    EXPECT_LE(budget.Peak(), 180u);
}

TEST(DecodeBudget, ADecodeSetsAsideRoomForTheCopyOfItsPictureBeforeItHoldsIt)
{
    DecodeBudget budget(100);
    std::optional<Worker> other;
    {
        const DecodeBudget::WorkerDecode decode(budget, 2);
        budget.Take(40);
        EXPECT_EQ(budget.InUse(), 80u); // the picture and the room for its copy
        // Another such decode waits before it holds anything.
        other.emplace(budget, 40, 2);
        ASSERT_TRUE(Eventually([&] { return budget.Waiting() == 1; }));
        EXPECT_EQ(budget.InUse(), 80u);
        // The copy comes out of the room without waiting; the reader's block given back
        // keeps the room for the decode.
        budget.Take(40);
        EXPECT_EQ(budget.InUse(), 80u);
        budget.Give(40);
        EXPECT_EQ(budget.InUse(), 80u);
        EXPECT_FALSE(other->holding());
        budget.Give(40);
    }
    // Once the decode ends its room is free.
    ASSERT_TRUE(Eventually([&] { return other->holding(); }));
    EXPECT_EQ(budget.InUse(), 80u);
    other.reset();
    EXPECT_EQ(budget.InUse(), 0u);
}

TEST(DecodeBudget, MoreDecodesThanFitNeverGoBeyondTheBudgetWhenNoneIsLargerThanIt)
{
    // Each decode takes its picture and then a copy of it. Taken one at a time, three
    // pictures would fill the budget and all three copies would wait; the one let on alone
    // would then hold 120. Each decode goes on to its copy only once the others have their
    // pictures or one of them waits.
    DecodeBudget budget(100);
    constexpr int kDecodes = 4;
    std::atomic<int> finished{0};
    std::atomic<int> pictures{0};
    auto decode = [&] {
        const DecodeBudget::WorkerDecode scope(budget, 2);
        budget.Take(30);
        ++pictures;
        EXPECT_TRUE(Eventually([&] { return pictures == kDecodes || budget.Waiting() > 0; }));
        budget.Take(30);
        budget.Give(30);
        budget.Give(30);
        ++finished;
    };
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < kDecodes; ++i)
            threads.emplace_back(decode);
    }
    EXPECT_EQ(finished.load(), kDecodes);
    EXPECT_EQ(budget.InUse(), 0u);
    EXPECT_LE(budget.Peak(), 100u);
}
