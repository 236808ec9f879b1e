#include "platform/VipsBridge.h"

#include "platform/PixelMemory.h"

#include <algorithm>
#include <cstring>
#include <glib.h>

using vips::VImage;

VImage toRgbBands(VImage in) {
    if (in.format() == VIPS_FORMAT_USHORT) in = in >> 8;
    if (in.format() != VIPS_FORMAT_UCHAR) in = in.cast(VIPS_FORMAT_UCHAR);
    if (in.bands() > 4) in = in.extract_band(0, VImage::option()->set("n", 4));
    if (in.bands() <= 2) {
        const VImage grey = in.extract_band(0);
        const VImage rgb = VImage::bandjoin({grey, grey, grey});
        in = in.bands() == 2 ? rgb.bandjoin(in.extract_band(1)) : rgb;
    }
    return in;
}

VImage toVips(const Image& image) {
    const QImage& pixels = image.pixels();
    VImage wrapped = VImage::new_from_memory(const_cast<uchar*>(pixels.constBits()), size_t(pixels.sizeInBytes()),
                                             pixels.width(), pixels.height(), 4, VIPS_FORMAT_UCHAR)
                         .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    // The padding byte of an opaque image is no alpha; leaving it out keeps savers from writing one.
    return image.hasAlpha() ? wrapped : wrapped.extract_band(0, VImage::option()->set("n", 3));
}

namespace {

// Outputs up to this many pixels (a 512 x 512 thumbnail) are computed on the calling thread.
constexpr qint64 kSmallOutputPixels = 512 * 512;

// Computes all of `in` (4 uchar bands) on the calling thread into `pixels`. For a small
// output, libvips' workers would mostly wait on the one reading the file, and where the
// caller is one of several workers already filling the cores they only crowd them. Strips
// from top to bottom, of the height libvips' own sinks would ask for: a whole tall image
// at once overflows the pipeline's caches, which then slow down with every line.
void computeHere(const VImage& in, QImage& pixels) {
    int tileWidth = 0, tileHeight = 0, lines = 0;
    vips_get_tile_size(in.get_image(), &tileWidth, &tileHeight, &lines);
    lines = std::max(lines, 1);
    VipsRegion* region = vips_region_new(in.get_image());
    const size_t lineBytes = size_t(in.width()) * 4;
    int failed = 0;
    for (int top = 0; top < in.height() && !failed; top += lines) {
        const VipsRect strip{0, top, in.width(), std::min(lines, in.height() - top)};
        failed = vips_region_prepare(region, &strip);
        for (int y = top; !failed && y < top + strip.height; ++y)
            std::memcpy(pixels.scanLine(y), VIPS_REGION_ADDR(region, 0, y), lineBytes);
    }
    g_object_unref(region);
    if (failed) throw vips::VError();
}

}  // namespace

ImagePtr fromVips(VImage in, QSizeF nominalSize) {
    in = toRgbBands(in);
    const bool alpha = in.bands() == 4;
    // Opaque pixels get their padding byte inside the pipeline, so libvips writes the QImage's
    // own buffer, one in huge pages: a fresh large buffer is otherwise slow to fill.
    if (!alpha) in = in.bandjoin_const({255});
    QImage pixels = newPackedImage(in.width(), in.height(), alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    if (qint64(in.width()) * in.height() <= kSmallOutputPixels)
        computeHere(in, pixels);
    else
        in.write(VImage::new_from_memory(pixels.bits(), size_t(pixels.sizeInBytes()), in.width(), in.height(), 4,
                                         VIPS_FORMAT_UCHAR));
    return std::make_shared<const Image>(std::move(pixels), nominalSize);
}

QString vipsErrorMessage(const vips::VError& error) {
    vips_error_clear();
    const QStringList lines = QString::fromUtf8(error.what()).split('\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QStringLiteral("libvips gave no reason") : lines.join(QStringLiteral("; "));
}
