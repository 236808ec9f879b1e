#include "editing/core/PixelWork.h"

#include <algorithm>
#include <thread>

namespace {

// Below this, starting a thread costs more than the half it takes over.
constexpr qint64 kParallelPixels = qint64(1) << 18;

}  // namespace

void splitInTwo(int count, qint64 pixels, const std::function<void(int begin, int end)>& work) {
    if (pixels < kParallelPixels || count < 2) {
        work(0, count);
        return;
    }
    const int middle = count / 2;
    std::thread second(work, middle, count);
    work(0, middle);
    second.join();
}
