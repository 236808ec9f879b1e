#include "editing/core/Transforms.h"

#include "editing/core/PixelWork.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cmath>
#include <vips/vips8>

using vips::VImage;

namespace {

// libvips' reduce refuses a Lanczos 3 mask much wider than this many pixels per output
// pixel; beyond it resize must shrink by a box filter first.
constexpr double kLargestReduce = 100;

VImage lanczos3(const VImage& in, int width, int height) {
    const double hscale = double(width) / in.width();
    const double vscale = double(height) / in.height();
    auto options = VImage::option()->set("vscale", vscale)->set("kernel", VIPS_KERNEL_LANCZOS3);
    // A gap of 0 keeps libvips to Lanczos 3 alone. Its default box pre-shrink was several
    // times slower here: reduce reads overlapping rows of the lazily shrunk image, which
    // is computed again for each read.
    if (std::max(1 / hscale, 1 / vscale) <= kLargestReduce) options->set("gap", 0.0);
    VImage out = in.resize(hscale, options);
    // libvips rounds the output size itself; an edge pixel more or less is repeated or cut.
    if (out.width() != width || out.height() != height)
        out = out.embed(0, 0, width, height, VImage::option()->set("extend", VIPS_EXTEND_COPY));
    return out;
}

// `bands` bands of `format` over memory the caller keeps alive.
VImage wrap(const void* data, int width, int height, VipsBandFormat format, size_t bytesPerPixel) {
    return VImage::new_from_memory(const_cast<void*>(data), bytesPerPixel * width * height, width, height, 4, format);
}

// Resampled straight into the result's memory, the padding byte set in the pipeline.
QImage resizeOpaque(const QImage& source, int width, int height) {
    QImage result = newPackedImage(width, height, QImage::Format_RGBX8888);
    const VImage rgb = wrap(source.constBits(), source.width(), source.height(), VIPS_FORMAT_UCHAR, 4)
                           .extract_band(0, VImage::option()->set("n", 3));
    lanczos3(rgb, width, height).bandjoin_const({255}).write(wrap(result.bits(), width, height, VIPS_FORMAT_UCHAR, 4));
    return result;
}

// Colours times alpha and alpha times 255, exact in 16 bits: transparent pixels weigh
// nothing, so their colour cannot bleed in, and a solid colour comes back unchanged.
PixelMemory<quint16> premultiplied(const QImage& source) {
    const size_t values = size_t(source.width()) * source.height() * 4;
    PixelMemory<quint16> result = newPixelMemory<quint16>(values);
    const uchar* in = source.constBits();
    quint16* out = result.get();
    const qsizetype rowValues = qsizetype(source.width()) * 4;
    splitInTwo(source.height(), qint64(source.width()) * source.height(), [=](int begin, int end) {
        for (qsizetype i = begin * rowValues; i < end * rowValues; i += 4) {
            const unsigned a = in[i + 3];
            for (int band = 0; band < 3; ++band) out[i + band] = quint16(in[i + band] * a);
            out[i + 3] = quint16(a * 255);
        }
    });
    return result;
}

QImage unpremultiplied(const quint16* in, int width, int height) {
    QImage result = newPackedImage(width, height, QImage::Format_RGBA8888);
    uchar* out = result.bits();
    const qsizetype rowValues = qsizetype(width) * 4;
    splitInTwo(height, qint64(width) * height, [=](int begin, int end) {
        for (qsizetype i = begin * rowValues; i < end * rowValues; i += 4) {
            const unsigned a = in[i + 3];
            const double scale = a ? 255.0 / a : 0.0;
            for (int band = 0; band < 3; ++band)
                out[i + band] = uchar(std::min(255.0, in[i + band] * scale + 0.5));
            out[i + 3] = uchar((a + 127) / 255);
        }
    });
    return result;
}

QImage resizeWithAlpha(const QImage& source, int width, int height) {
    const PixelMemory<quint16> in = premultiplied(source);
    const PixelMemory<quint16> out = newPixelMemory<quint16>(size_t(width) * height * 4);
    lanczos3(wrap(in.get(), source.width(), source.height(), VIPS_FORMAT_USHORT, 8), width, height)
        .write(wrap(out.get(), width, height, VIPS_FORMAT_USHORT, 8));
    return unpremultiplied(out.get(), width, height);
}

}  // namespace

ImagePtr resizeImage(const Image& source, float width, float height) {
    trace::write(QString::asprintf("W:%f H:%f\n", double(width), double(height)));
    const QSizeF nominal(width, height);
    const int w = std::max(1L, std::lround(width));
    const int h = std::max(1L, std::lround(height));
    const QImage& pixels = source.pixels();
    if (QSize(w, h) == pixels.size()) return std::make_shared<const Image>(pixels, nominal);
    QImage result = source.hasAlpha() ? resizeWithAlpha(pixels, w, h) : resizeOpaque(pixels, w, h);
    return std::make_shared<const Image>(std::move(result), nominal);
}
