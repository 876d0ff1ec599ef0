// Large blocks stay out of the heap arenas once the program has said so at start, so that
// freeing a decoded picture gives its memory back to the system.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/memory_trim.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELLUMI_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VELLUMI_OWN_ALLOCATOR 1
#endif
#endif

TEST(MemoryTrim, ABlockOfTheSizeOfOneFreedBeforeIsStillMappedApart)
{
#if !defined(__GLIBC__) || defined(VELLUMI_OWN_ALLOCATOR)
    GTEST_SKIP() << "the heap of the C library is not in use here";
#else
    KeepLargeBlocksOutOfTheHeap();
    constexpr std::size_t kPicture = 8u << 20; // the pixels of a 1920 x 1440 picture
    // Freeing a mapped block of this size would, left to itself, raise the heap's threshold
    // to it, and the next block of that size would stay in an arena when freed.
    void* first = std::malloc(kPicture);
    ASSERT_NE(first, nullptr);
    std::memset(first, 1, kPicture);
    std::free(first);
    const std::size_t mappedBefore = mallinfo2().hblkhd;
    void* second = std::malloc(kPicture);
    ASSERT_NE(second, nullptr);
    std::memset(second, 2, kPicture);
    EXPECT_GE(mallinfo2().hblkhd, mappedBefore + kPicture) << "the block came from an arena";
    std::free(second);
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore) << "it went back to the system when freed";
#endif
}
