// The measured part of the memory tests: work that together needs more than the process's
// decode budget, run with a budget of one and a half times what one of its pictures takes.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/kernel/decode_budget.h"
#include "tests/support/child_process.h"

namespace testing_budget {

// What the measurement gives: kWithinBudget, or the step that failed.
inline constexpr int kWithinBudget = 10;
inline constexpr int kNotCounted = 21;
inline constexpr int kWorkFailed = 22;
inline constexpr int kBeyondBudget = 23;
inline constexpr int kBeyondResident = 24;
inline constexpr int kNoResidentReset = 99;

// `one`: the budget's peak while one picture was made alone. Room for one and a half: two at
// once would need twice as much, so every picture but one waits; none may wait while it holds
// its picture, or the one let on alone would go beyond the budget by what the others hold.
// The process's resident peak may pass the budget only by a little for the rest.
inline int WithinBudget(std::uint64_t one, const std::function<bool()>& work)
{
    if (one < (std::uint64_t{20} << 20))
        return kNotCounted; // the pictures' memory is not counted at all
    DecodeBudget& budget = DecodeBudget::Process();
    const std::uint64_t limit = one + one / 2;
    budget.SetLimit(limit);
    budget.ResetPeak();
    if (!child_process::ResetPeakResident())
        return kNoResidentReset;
    const std::uint64_t before = child_process::ResidentBytes();
    if (!work())
        return kWorkFailed;
    if (budget.Peak() > limit)
        return kBeyondBudget;
    return child_process::PeakResidentBytes() - before < limit + (std::uint64_t{24} << 20) ? kWithinBudget
                                                                                           : kBeyondResident;
}

} // namespace testing_budget
