/*
 * Routes region combining through one process-wide slot that a scope object can fill, with
 * CombineRgn as the fallback while it is empty.
 */
#include "mosaic/drag_regions.h"

#include <utility>

#include "platform/gdi/gdi_region.h"

namespace {

RegionCombiner& Combiner()
{
    static RegionCombiner combiner;
    return combiner;
}

} // namespace

int CombineDragRegions(HRGN dest, HRGN source1, HRGN source2, int mode)
{
    if (Combiner())
        return Combiner()(dest, source1, source2, mode);
    return CombineRgn(dest, source1, source2, mode);
}

ScopedRegionCombiner::ScopedRegionCombiner(RegionCombiner combine) : previous_(std::move(Combiner()))
{
    Combiner() = std::move(combine);
}

// Nested scopes must end in reverse order, or a stale combiner is put back.
ScopedRegionCombiner::~ScopedRegionCombiner() { Combiner() = std::move(previous_); }
