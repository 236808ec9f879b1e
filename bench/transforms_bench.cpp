// transforms-bench: median times of the four image transforms on a 6000 x 4000 image held
// in memory, opaque and with alpha, against a memcpy of the same pixels (memory speed).
#include "editing/core/Transforms.h"
#include "platform/Platform.h"
#include "platform/Trace.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 7;

double processCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Timing {
    double wall;  // elapsed
    double cpu;   // all threads together: steadier than the elapsed time on a busy machine
};

// One run first, untimed: the first huge pages and libvips' threads come from it.
Timing measure(const std::function<void()>& work) {
    work();
    std::vector<double> wall, cpu;
    for (int i = 0; i < kRuns; ++i) {
        const double cpuStart = processCpuMilliseconds();
        QElapsedTimer timer;
        timer.start();
        work();
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(processCpuMilliseconds() - cpuStart);
    }
    return {median(wall), median(cpu)};
}

// Gradients and a fine pattern; the alpha image is transparent on its left third, then
// fades in.
Image makeImage(bool alpha) {
    const int w = 6000, h = 4000;
    QImage pixels(w, h, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    for (int y = 0; y < h; ++y) {
        uchar* p = pixels.scanLine(y);
        for (int x = 0; x < w; ++x, p += 4) {
            p[0] = uchar(x * 255 / w);
            p[1] = uchar(y * 255 / h);
            p[2] = uchar((x ^ y) & 0xff);
            p[3] = alpha ? uchar(std::clamp((x - 2000) / 4, 0, 255)) : 255;
        }
    }
    return Image(pixels);
}

Timing report(const char* name, const std::function<void()>& work) {
    const Timing t = measure(work);
    std::printf("  %-26s %8.1f %8.1f\n", name, t.wall, t.cpu);
    return t;
}

void benchImage(const Image& image, const Timing& copy) {
    trace::Capture quiet;  // keeps the transforms' trace lines out of the table
    report("rotate clockwise", [&] { rotateImage(image, true); });
    report("rotate counter-clockwise", [&] { rotateImage(image, false); });
    report("flip upside down", [&] { flipImage(image, true); });
    report("flip left-right", [&] { flipImage(image, false); });
    const Timing grey = report("grey", [&] { rgb2grayscale(image); });
    report("resize to 1200 x 800", [&] { resizeImage(image, 1200, 800); });
    report("resize to 3000 x 2000", [&] { resizeImage(image, 3000, 2000); });
    std::printf("  grey / memcpy: %.1f (elapsed)\n", grey.wall / copy.wall);
}

}  // namespace

int main(int, char** argv) {
    if (!initPlatform(argv[0])) return 1;
    const Image opaque = makeImage(false);
    const Image alpha = makeImage(true);
    const QImage& pixels = opaque.pixels();
    std::vector<uchar> target(size_t(pixels.sizeInBytes()));
    std::printf("6000 x 4000 pixels, median of %d runs, ms:  elapsed      cpu\n", kRuns);
    const Timing copy = report("memcpy of the pixels", [&] {
        std::memcpy(target.data(), pixels.constBits(), target.size());
    });
    std::printf("opaque (RGBX):\n");
    benchImage(opaque, copy);
    std::printf("with alpha (RGBA):\n");
    benchImage(alpha, copy);
    return 0;
}
