#include "platform/kernel/memory_trim.h"

#include <cstddef> // defines __GLIBC__ on the GNU C library

// Under a sanitizer the sanitizer's allocator serves every block; the C library's heap is
// not in use and must not be walked (its functions then crash on an uninitialised heap).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELLUMI_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VELLUMI_SANITIZER_HEAP 1
#endif
#endif

#if defined(__GLIBC__) && !defined(VELLUMI_SANITIZER_HEAP)
#include <malloc.h>
#define VELLUMI_GLIBC_HEAP 1
#endif

void ReturnFreeMemoryToSystem()
{
#if defined(VELLUMI_GLIBC_HEAP)
    ::malloc_trim(0);
#endif
}

void KeepLargeBlocksOutOfTheHeap()
{
#if defined(VELLUMI_GLIBC_HEAP)
    // A fixed threshold of 1 MB: a picture's rows and pixels above it come from their own
    // mappings. Setting it turns off the heap's habit of raising the threshold to the size
    // of every large block freed, which keeps later blocks of that size in the arenas.
    ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // Below that, the heap keeps up to 8 MB free at its top instead of giving back every
    // 128 KB: the small blocks of each thumbnail (a resampled copy, a PNG being written)
    // would otherwise be returned to the system and faulted in again for every picture.
    // Memory is still returned at once where the program asks for it (ReturnFreeMemoryToSystem).
    ::mallopt(M_TRIM_THRESHOLD, 8 << 20);
#endif
}

void ReuseLargeBlocks()
{
#if defined(VELLUMI_GLIBC_HEAP)
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}
