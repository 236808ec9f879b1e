// The allocator keeps what the image pipelines free for their next allocations.
#include "platform/MemoryReuse.h"

#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <malloc.h>
#include <string>
#include <thread>
#include <vector>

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

// The viewer's settings and the batch command's larger ones.
struct Setting {
    const char* name;
    void (*apply)();
    size_t mappedFrom, keptAtTop;
};

class MemoryReuse : public ::testing::TestWithParam<Setting> {
protected:
    void SetUp() override {
        if (!kGlibcAllocator) GTEST_SKIP() << "not glibc's allocator";
        GetParam().apply();
    }
    void TearDown() override { memoryreuse::keepFreedMemory(); }
};

TEST_P(MemoryReuse, BlocksUnderTheLimitComeFromTheHeapAndStayThereWhenFreed) {
    const size_t mapped = mappedBlocks();
    const size_t strip = GetParam().mappedFrom / 2;
    void* block = touched(strip);
    EXPECT_EQ(mappedBlocks(), mapped);   // not mapped on its own
    std::free(block);
    // Freed at the top of the heap, it is kept there for the next one, not trimmed away.
    EXPECT_GE(mallinfo2().keepcost, strip);
}

TEST_P(MemoryReuse, WholeImagesAreStillMappedAndReturned) {
    const size_t mapped = mappedBlocks();
    // Larger than all a heap keeps free at its top, so it cannot come from there.
    void* photo = touched(GetParam().keptAtTop + GetParam().mappedFrom);
    EXPECT_EQ(mappedBlocks(), mapped + 1);
    std::free(photo);
    EXPECT_EQ(mappedBlocks(), mapped);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, MemoryReuse,
    ::testing::Values(Setting{"Viewer", memoryreuse::keepFreedMemory, memoryreuse::kMappedFrom, memoryreuse::kKeptAtTop},
                      Setting{"Batch", memoryreuse::keepBatchBlocks, memoryreuse::kBatchMappedFrom,
                              memoryreuse::kBatchKeptAtTop}),
    [](const ::testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

// The heaps the allocator has, from its own report.
int heaps() {
    char* text = nullptr;
    size_t length = 0;
    std::FILE* report = open_memstream(&text, &length);
    malloc_info(0, report);
    std::fclose(report);
    int count = 0;
    for (const char* at = text; (at = std::strstr(at, "<heap nr=")) != nullptr; ++at) ++count;
    std::free(text);
    return count;
}

TEST(MemoryReuseDeathTest, ThreadsWorkingAtOnceShareOneHeap) {
    if (!kGlibcAllocator) GTEST_SKIP() << "not glibc's allocator";
    // A fresh process, where every thread is new: otherwise threads take heaps left behind
    // by threads that have ended, and one heap per thread would not show.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            memoryreuse::shareOneHeap();
            const int before = heaps();
            constexpr int kThreads = 4;
            std::barrier allHolding(kThreads);
            std::vector<std::thread> threads;
            for (int i = 0; i < kThreads; ++i)
                threads.emplace_back([&] {
                    void* block = touched(memoryreuse::kMappedFrom / 4);
                    allHolding.arrive_and_wait();
                    std::free(block);
                });
            for (std::thread& thread : threads) thread.join();
            std::fprintf(stderr, "heaps: %d more\n", heaps() - before);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "heaps: 0 more");
}

}  // namespace
