// The allocator keeps what the image pipelines free for their next allocations.
#include "platform/MemoryReuse.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <malloc.h>

namespace {

// AddressSanitizer's allocator replaces glibc's and takes none of its settings.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kGlibcAllocator = false;
#else
constexpr bool kGlibcAllocator = true;
#endif

size_t mappedBlocks() { return mallinfo2().hblks; }

void* touched(size_t bytes) {
    void* block = std::malloc(bytes);
    std::memset(block, 1, bytes);
    return block;
}

TEST(MemoryReuse, StripSizedBlocksComeFromTheHeapAndStayThereWhenFreed) {
    if (!kGlibcAllocator) GTEST_SKIP() << "not glibc's allocator";
    memoryreuse::keepFreedMemory();
    const size_t mapped = mappedBlocks();
    constexpr size_t strip = memoryreuse::kMappedFrom / 2;
    void* block = touched(strip);
    EXPECT_EQ(mappedBlocks(), mapped);   // not mapped on its own
    std::free(block);
    // Freed at the top of the heap, it is kept there for the next one, not trimmed away.
    EXPECT_GE(mallinfo2().keepcost, strip);
}

TEST(MemoryReuse, WholeImagesAreStillMappedAndReturned) {
    if (!kGlibcAllocator) GTEST_SKIP() << "not glibc's allocator";
    memoryreuse::keepFreedMemory();
    const size_t mapped = mappedBlocks();
    void* photo = touched(memoryreuse::kMappedFrom + (1 << 20));
    EXPECT_EQ(mappedBlocks(), mapped + 1);
    std::free(photo);
    EXPECT_EQ(mappedBlocks(), mapped);
}

}  // namespace
