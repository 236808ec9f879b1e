// Tasks handed to libvips-kind threads: run there, waited for, and as many at once as
// there are callers.
#include "platform/VipsThreads.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vips/vips.h>

namespace {

TEST(VipsThreads, RunTheTaskOnALibvipsThreadAndWaitForIt) {
    ASSERT_FALSE(vips_thread_isvips());
    for (int round = 0; round < 3; ++round) {   // a kept thread serves again
        bool onVipsThread = false, finished = false;
        std::thread::id ran;
        runOnVipsThread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            onVipsThread = vips_thread_isvips();
            ran = std::this_thread::get_id();
            finished = true;
        });
        EXPECT_TRUE(finished);
        EXPECT_TRUE(onVipsThread);
        EXPECT_NE(ran, std::this_thread::get_id());
    }
}

// Each task waits for the other to start: one thread for both would never see that.
TEST(VipsThreads, CallersAtOnceEachGetAThreadOfTheirOwn) {
    std::atomic<int> started{0};
    std::atomic<int> sawTheOther{0};
    const auto task = [&] {
        ++started;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (started < 2 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        if (started == 2) ++sawTheOther;
    };
    std::thread other([&] { runOnVipsThread(task); });
    runOnVipsThread(task);
    other.join();
    EXPECT_EQ(sawTheOther, 2);
}

}  // namespace
