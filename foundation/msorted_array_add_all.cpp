// Many objects added to a sorted array at once, in the order one Add after another gives.
//
// Add puts a new object in front of whichever equal object its halving search meets first,
// so the order among equal objects depends on the length of the array and on where the run
// of equals lies in it at the time of each Add. Those are counts: the objects before the run
// and the objects in it. With the runs of the new objects known in advance (one sort), a
// Fenwick tree gives these counts for each object in turn, the search is replayed on them
// alone, and only the runs of equals are kept as lists. The array is written once at the end.
#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

#include "foundation/msortable.h"
#include "foundation/msorted_array.h"

namespace {

// Counts per run of equal objects, with prefix sums.
class RunCounts {
public:
    explicit RunCounts(std::size_t runs) : tree_(runs + 1, 0) {}
    void Increment(std::size_t run)
    {
        for (std::size_t i = run + 1; i < tree_.size(); i += i & (~i + 1))
            ++tree_[i];
    }
    // The count of the runs before run.
    int Before(std::size_t run) const
    {
        int sum = 0;
        for (std::size_t i = run; i > 0; i -= i & (~i + 1))
            sum += tree_[i];
        return sum;
    }

private:
    std::vector<int> tree_;
};

// The index at which Add stores an object into an array of n objects of which the first
// `less` order before it and the next `equal` are equal to it: the search of Search,
// step by step, on those counts.
int ReplayedPosition(int n, int less, int equal)
{
    enum class Order { kLess, kEqual, kGreater };
    const auto at = [&](int i) { return i < less ? Order::kLess : i < less + equal ? Order::kEqual : Order::kGreater; };
    if (n == 0)
        return 0;
    int low = 0;
    int high = n - 1;
    int mid = (high - low) / 2;
    if (at(low) == Order::kGreater)
        return 0;
    if (at(low) == Order::kEqual)
        return low;
    if (at(high) == Order::kEqual)
        return high;
    if (at(high) == Order::kLess)
        return high + 1;
    for (;;) {
        const Order order = at(mid);
        if (order == Order::kEqual)
            return mid;
        if (order == Order::kGreater)
            high = mid;
        else
            low = mid;
        mid = low + (high - low) / 2;
        if (mid == low)
            return high;
    }
}

} // namespace

int MSortedArray::AddAll(std::span<MObject* const> objects)
{
    if (objects.empty())
        return 1;
    if (ClonesObjects())
        return 0;
    const int stored = highest_ + 1;
    if (objects.size() > static_cast<std::size_t>(SlotLimit() - stored))
        return 0;
    const int added = static_cast<int>(objects.size());
    std::vector<const MSortable*> keys(objects.size());
    for (std::size_t j = 0; j < objects.size(); ++j) {
        if (objects[j] == nullptr || !objects[j]->IsSortable())
            return 0;
        keys[j] = static_cast<const MSortable*>(objects[j]);
    }
    for (int i = 0; i < stored; ++i)
        if (SortableAt(i) == nullptr)
            return 0;

    // 1. The runs of equal new objects, in the array's order.
    std::vector<std::size_t> byOrder(objects.size());
    std::iota(byOrder.begin(), byOrder.end(), std::size_t{0});
    std::stable_sort(byOrder.begin(), byOrder.end(),
                     [&](std::size_t a, std::size_t b) { return (*keys[a] < *keys[b]) != 0; });
    std::vector<std::size_t> runOf(objects.size());
    std::vector<std::size_t> firstOfRun;
    std::vector<int> addedInRun;
    for (std::size_t j : byOrder) {
        if (firstOfRun.empty() || (*keys[firstOfRun.back()] == *keys[j]) == 0) {
            firstOfRun.push_back(j);
            addedInRun.push_back(0);
        }
        runOf[j] = firstOfRun.size() - 1;
        ++addedInRun.back();
    }
    const std::size_t runs = firstOfRun.size();

    // 2. Where each run lies among the stored objects (their equals start it), with the
    // comparisons Search makes: the stored object's operators against the new one.
    std::vector<int> storedBefore(runs);
    std::vector<int> storedEqual(runs);
    std::vector<std::vector<MObject*>> members(runs);
    for (std::size_t r = 0; r < runs; ++r) {
        const MSortable& x = *keys[firstOfRun[r]];
        int low = 0;
        int high = stored;
        while (low < high) {
            const int mid = low + (high - low) / 2;
            if ((*SortableAt(mid) < x) != 0)
                low = mid + 1;
            else
                high = mid;
        }
        int end = low;
        while (end < stored && (*SortableAt(end) == x) != 0)
            ++end;
        storedBefore[r] = low;
        storedEqual[r] = end - low;
        for (int i = low; i < end; ++i)
            members[r].push_back(Slot(i));
    }
    // A run of one new object and no stored equal has but one order.
    const auto alone = [&](std::size_t r) { return addedInRun[r] == 1 && storedEqual[r] == 0; };
    bool anyLongRun = false;
    for (std::size_t r = 0; r < runs; ++r)
        anyLongRun = anyLongRun || !alone(r);

    // 3. Each new object of a longer run where its Add would put it, in front of the equal
    // object at that place.
    if (anyLongRun) {
        RunCounts addedRuns(runs);
        std::vector<int> addedEqual(runs, 0);
        for (int j = 0; j < added; ++j) {
            const std::size_t r = runOf[static_cast<std::size_t>(j)];
            if (!alone(r)) {
                const int less = storedBefore[r] + addedRuns.Before(r);
                const int equal = storedEqual[r] + addedEqual[r];
                // (Kept inside the run also for objects whose operators disagree.)
                const int at = std::clamp(ReplayedPosition(stored + j, less, equal) - less, 0, equal);
                members[r].insert(members[r].begin() + at, objects[static_cast<std::size_t>(j)]);
                ++addedEqual[r];
            }
            addedRuns.Increment(r);
        }
    }

    // 4. The stored objects between the runs, and the runs, written once.
    if (GetCapacity() < stored + added && !Grow(stored + added - 6))
        return 0;
    std::vector<MObject*> order;
    order.reserve(static_cast<std::size_t>(stored) + static_cast<std::size_t>(added));
    int next = 0;
    for (std::size_t r = 0; r < runs; ++r) {
        for (; next < storedBefore[r]; ++next)
            order.push_back(Slot(next));
        if (alone(r))
            order.push_back(objects[firstOfRun[r]]);
        else
            order.insert(order.end(), members[r].begin(), members[r].end());
        next = storedBefore[r] + storedEqual[r];
    }
    for (; next < stored; ++next)
        order.push_back(Slot(next));
    for (int i = 0; i < stored + added; ++i)
        SetSlot(i, order[static_cast<std::size_t>(i)]);
    highest_ = stored + added - 1;
    return 1;
}
