// The lists of a mosaic on a large directory: file names added one by one to a sorted
// array in directory order (unsorted), or all together, and looked up again, and appended
// to an array.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>
#include <vector>

#include "foundation/marray.h"
#include "foundation/msorted_array.h"
#include "foundation/mstring.h"

namespace {

std::vector<MString> ShuffledNames(int n)
{
    std::vector<MString> names;
    names.reserve(static_cast<std::size_t>(n));
    char text[32];
    for (int i = 0; i < n; ++i) {
        std::snprintf(text, sizeof text, "IMG_%07d", i);
        names.emplace_back(text);
    }
    std::shuffle(names.begin(), names.end(), std::mt19937(7));
    return names;
}

// One Add after another into a sorted array of the given ownership mode.
void SortedAddInMode(benchmark::State& state, int mode)
{
    auto names = ShuffledNames(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        MSortedArray list(0, mode);
        for (auto& name : names)
            list.Add(&name);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void SortedAdd(benchmark::State& state) { SortedAddInMode(state, MSortedArray::kCloneAndDelete); }

void SortedIndexOf(benchmark::State& state)
{
    auto names = ShuffledNames(static_cast<int>(state.range(0)));
    MSortedArray list(0, MSortedArray::kBorrow);
    for (auto& name : names)
        list.Add(&name);
    for (auto _ : state) {
        int sum = 0;
        for (auto& name : names)
            sum += list.IndexOf(&name);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The master list of a directory scan: the names added one Add after another, and all
// together with AddAll (the same order), both storing the pointers.
void SortedAddOneByOne(benchmark::State& state) { SortedAddInMode(state, MSortedArray::kBorrow); }

void SortedAddAll(benchmark::State& state)
{
    auto names = ShuffledNames(static_cast<int>(state.range(0)));
    std::vector<MObject*> objects;
    for (auto& name : names)
        objects.push_back(&name);
    for (auto _ : state) {
        MSortedArray list(0, MSortedArray::kBorrow);
        list.AddAll(objects);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The display list of a mosaic: items appended with Add to an array without holes.
void ArrayAdd(benchmark::State& state)
{
    auto names = ShuffledNames(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        MArray list(0, MArray::kBorrow);
        for (auto& name : names)
            list.Add(&name);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(SortedAdd)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SortedAddOneByOne)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SortedAddAll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SortedIndexOf)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ArrayAdd)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
