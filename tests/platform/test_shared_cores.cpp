// libvips' own threads per image when a batch converts several images at once.
#include "platform/Platform.h"

#include <gtest/gtest.h>
#include <thread>
#include <vips/vips.h>

namespace {

TEST(SharedCores, EachImageGetsAnEqualShareAndAtLeastOneThread) {
    struct Case {
        int workers, cores, threads;
    };
    // The division rounds down, 8 cores for 3 workers giving 2, and never goes below 1, as 4
    // workers on 2 cores show. Zero workers count as one.
    for (const Case c : {Case{1, 2, 2}, Case{2, 2, 1}, Case{4, 2, 1}, Case{2, 8, 4}, Case{3, 8, 2}, Case{0, 4, 4}}) {
        EXPECT_EQ(libvipsThreadsFor(c.workers, c.cores), c.threads) << c.workers << " workers on " << c.cores << " cores";
    }
}

TEST(SharedCores, SetsLibvipsThreadsUnlessTheUserChoseThem) {
    const int before = vips_concurrency_get();
    const int cores = int(std::thread::hardware_concurrency());
    shareCoresAmong(cores);
    EXPECT_EQ(vips_concurrency_get(), 1);
    // The setting is process-wide, so it is put back before the second half, which expects it to
    // stay at this value while VIPS_CONCURRENCY is set.
    vips_concurrency_set(before);

    qputenv("VIPS_CONCURRENCY", "3");
    shareCoresAmong(cores);
    EXPECT_EQ(vips_concurrency_get(), before);
    qunsetenv("VIPS_CONCURRENCY");
}

}  // namespace
