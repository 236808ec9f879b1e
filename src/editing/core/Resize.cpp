#include "editing/core/Transforms.h"

#include "editing/core/BoxShrink.h"
#include "editing/core/PixelWork.h"
#include "platform/Trace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>
#include <vips/vips8>

using vips::VImage;

// Lanczos 3 from libvips' reduce, after an exact box average by a whole factor when
// shrinking by 4 or more, much as libvips' own resize does with its default gap of 2.
// The box step is done here: libvips 8.14's shrink, and the resize pipeline built on it,
// ran many times slower than reduce itself. It also keeps reduce's factor under 4, where
// its 8-bit results of a flat colour stay exact.

namespace {

// 16-bit colours times alpha, alpha times 255: exact, so a solid colour comes back
// unchanged, and transparent pixels weigh nothing, so their colour cannot bleed in.
constexpr auto premultiply = [](const uchar* p) {
    const uint32_t a = p[3];
    return std::array<uint32_t, 4>{p[0] * a, p[1] * a, p[2] * a, a * 255};
};
constexpr auto asIs = [](const uchar* p) { return std::array<uint32_t, 4>{p[0], p[1], p[2], p[3]}; };

int boxFactor(int from, int to) { return std::max(1, from / to / 2); }

// The first `bands` of pixels of four uchar or quint16 values, in memory the caller keeps.
template <typename T>
VImage wrap(T* values, int width, int height, int bands = 4) {
    const VipsBandFormat format = sizeof(T) == 1 ? VIPS_FORMAT_UCHAR : VIPS_FORMAT_USHORT;
    const size_t bytes = sizeof(T) * 4 * size_t(width) * size_t(height);
    void* data = const_cast<std::remove_const_t<T>*>(values);  // libvips only reads a source
    const VImage all = VImage::new_from_memory(data, bytes, width, height, 4, format);
    return bands == 4 ? all : all.extract_band(0, VImage::option()->set("n", bands));
}

VImage lanczos3(const VImage& in, int width, int height) {
    const double hscale = double(width) / in.width();
    const double vscale = double(height) / in.height();
    // A gap of 0: no box step inside libvips, which would be the slow one.
    VImage out = in.resize(
        hscale, VImage::option()->set("vscale", vscale)->set("kernel", VIPS_KERNEL_LANCZOS3)->set("gap", 0.0));
    // libvips rounds the output size itself; an edge pixel more or less is repeated or cut.
    if (out.width() != width || out.height() != height)
        out = out.embed(0, 0, width, height, VImage::option()->set("extend", VIPS_EXTEND_COPY));
    return out;
}

// Resampled straight into the result's memory, the padding byte set in the pipeline.
QImage resizeOpaque(const QImage& source, QSize box, int width, int height) {
    PixelBlock<uchar> shrunk;
    if (box != QSize(1, 1)) shrunk = boxShrink<uchar>(source, box, asIs);
    const VImage rgb = shrunk.values ? wrap(shrunk.values.get(), shrunk.width, shrunk.height, 3)
                                     : wrap(source.constBits(), source.width(), source.height(), 3);
    QImage result = newPackedImage(width, height, QImage::Format_RGBX8888);
    lanczos3(rgb, width, height).bandjoin_const({255}).write(wrap(result.bits(), width, height));
    return result;
}

// libvips' 16-bit masks sum to a little less than one (up to 0.2%), enough to turn
// opaque pixels slightly transparent; each output column's and row's gain, measured on a
// constant, is divided out of the alpha.
std::vector<double> gains(int from, int to, bool across) {
    constexpr double level = 65025;
    const VImage line = (VImage::black(across ? from : 1, across ? 1 : from) + level).cast(VIPS_FORMAT_USHORT);
    const VImage out = lanczos3(line, across ? to : 1, across ? 1 : to).cast(VIPS_FORMAT_DOUBLE);
    size_t size = 0;
    double* values = static_cast<double*>(out.write_to_memory(&size));
    std::vector<double> result(values, values + to);
    g_free(values);
    for (double& gain : result) gain /= level;
    return result;
}

QImage unpremultiplied(const PixelBlock<quint16>& in, const std::vector<double>& across,
                       const std::vector<double>& down) {
    QImage result = newPackedImage(in.width, in.height, QImage::Format_RGBA8888);
    uchar* out = result.bits();
    const quint16* values = in.values.get();
    const int width = in.width;
    splitInTwo(in.height, qint64(in.width) * in.height, [=, &across, &down](int begin, int end) {
        for (int y = begin; y < end; ++y)
            for (int x = 0; x < width; ++x) {
                const size_t i = (size_t(y) * width + x) * 4;
                const double a = values[i + 3];
                const double scale = a > 0 ? 255 / a : 0;
                for (int k = 0; k < 3; ++k) out[i + k] = uchar(std::min(255.0, values[i + k] * scale + 0.5));
                out[i + 3] = uchar(std::min(255.0, a / (255 * across[x] * down[y]) + 0.5));
            }
    });
    return result;
}

QImage resizeWithAlpha(const QImage& source, QSize box, int width, int height) {
    const PixelBlock<quint16> shrunk = boxShrink<quint16>(source, box, premultiply);
    PixelBlock<quint16> resampled{newPixelMemory<quint16>(size_t(width) * height * 4), width, height};
    lanczos3(wrap(shrunk.values.get(), shrunk.width, shrunk.height), width, height)
        .write(wrap(resampled.values.get(), width, height));
    return unpremultiplied(resampled, gains(shrunk.width, width, true), gains(shrunk.height, height, false));
}

}  // namespace

ImagePtr resizeImage(const Image& source, float width, float height) {
    trace::write(QString::asprintf("W:%f H:%f\n", double(width), double(height)));
    const QSizeF nominal(width, height);
    const int w = std::max(1L, std::lround(width));
    const int h = std::max(1L, std::lround(height));
    const QImage& pixels = source.pixels();
    if (QSize(w, h) == pixels.size()) return std::make_shared<const Image>(pixels, nominal, source.metadata());
    const QSize box(boxFactor(pixels.width(), w), boxFactor(pixels.height(), h));
    QImage result = source.hasAlpha() ? resizeWithAlpha(pixels, box, w, h) : resizeOpaque(pixels, box, w, h);
    return std::make_shared<const Image>(std::move(result), nominal, source.metadata());
}
