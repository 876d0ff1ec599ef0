// How a drag combines the regions of the thumbnail's old and new places: CombineRgn, unless
// a test puts a combination of its own in its place to show what a failed one does.
#pragma once
#include <functional>

#include "platform/gdi/gdi_types.h"

using RegionCombiner = std::function<int(HRGN dest, HRGN source1, HRGN source2, int mode)>;

// CombineRgn, or the combination in place.
int CombineDragRegions(HRGN dest, HRGN source1, HRGN source2, int mode);

// While one lives, drags combine their regions with combine.
class ScopedRegionCombiner {
public:
    explicit ScopedRegionCombiner(RegionCombiner combine);
    ~ScopedRegionCombiner();
    ScopedRegionCombiner(const ScopedRegionCombiner&) = delete;
    ScopedRegionCombiner& operator=(const ScopedRegionCombiner&) = delete;

private:
    RegionCombiner previous_;
};
