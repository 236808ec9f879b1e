// transforms-bench: median times of the four image transforms on a 6000 x 4000 image held
// in memory, opaque and with alpha, against a memcpy of the same pixels (memory speed).
#include "editing/core/Transforms.h"
#include "platform/Platform.h"
#include "platform/Trace.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 7;

double medianMilliseconds(const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Photo-like content: gradients with fine detail, and for the alpha image a transparent
// band and a soft edge.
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

void report(const char* name, double ms) { std::printf("  %-28s %8.1f ms\n", name, ms); }

void benchImage(const Image& image, double memcpyMs) {
    trace::Capture quiet;  // keeps the transforms' trace lines out of the table
    ImagePtr kept;
    report("rotate clockwise", medianMilliseconds([&] { kept = rotateImage(image, true); }));
    report("rotate counter-clockwise", medianMilliseconds([&] { kept = rotateImage(image, false); }));
    report("flip upside down", medianMilliseconds([&] { kept = flipImage(image, true); }));
    report("flip left-right", medianMilliseconds([&] { kept = flipImage(image, false); }));
    const double grey = medianMilliseconds([&] { kept = rgb2grayscale(image); });
    report("grey", grey);
    report("resize to 1200 x 800", medianMilliseconds([&] { kept = resizeImage(image, 1200, 800); }));
    report("resize to 3000 x 2000", medianMilliseconds([&] { kept = resizeImage(image, 3000, 2000); }));
    std::printf("  grey / memcpy: %.1f\n", grey / memcpyMs);
}

}  // namespace

int main(int, char** argv) {
    if (!initPlatform(argv[0])) return 1;
    const Image opaque = makeImage(false);
    const Image alpha = makeImage(true);
    const QImage& pixels = opaque.pixels();
    std::vector<uchar> copy(size_t(pixels.sizeInBytes()));
    std::memcpy(copy.data(), pixels.constBits(), copy.size());  // pages touched before timing
    const double memcpyMs =
        medianMilliseconds([&] { std::memcpy(copy.data(), pixels.constBits(), copy.size()); });
    std::printf("6000 x 4000 pixels, median of %d runs\n", kRuns);
    report("memcpy of the pixels", memcpyMs);
    std::printf("opaque (RGBX):\n");
    benchImage(opaque, memcpyMs);
    std::printf("with alpha (RGBA):\n");
    benchImage(alpha, memcpyMs);
    return 0;
}
