#include "platform/kernel/memory_trim.h"

#include <cstddef> // defines __GLIBC__ on the GNU C library
#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ReturnFreeMemoryToSystem()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

void KeepLargeBlocksOutOfTheHeap()
{
#if defined(__GLIBC__)
    // A fixed threshold of 1 MB: a picture's rows and pixels above it come from their own
    // mappings. Setting it turns off the heap's habit of raising the threshold to the size
    // of every large block freed, which keeps later blocks of that size in the arenas.
    ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}
