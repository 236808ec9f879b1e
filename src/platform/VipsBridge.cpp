#include "platform/VipsBridge.h"

#include "platform/PixelMemory.h"
#include "platform/VipsThreads.h"

#include <algorithm>
#include <cstring>
#include <glib.h>

using vips::VImage;

QByteArray blobOf(const VImage& in, const char* field) {
    if (!in.get_typeof(field)) return {};
    size_t size = 0;
    const void* data = in.get_blob(field, &size);
    return QByteArray(static_cast<const char*>(data), qsizetype(size));
}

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

// Computes all of `in` into the rows at `destination`, `stride` bytes apart, strip by strip.
// - Not through libvips' thread pool: in libvips 8.14 one of its workers can abort the whole
//   program on an assertion when another's strip fails at the same moment (a damaged file).
// - One thread: a file read front to back (JPEG, PNG) that two threads ask for strips at
//   once can be asked for lines it has passed, and then fails as if damaged. Where the
//   caller is one of several workers filling the cores, more would only crowd them.
// - A thread of libvips' kind: elsewhere libvips frees a pipeline's buffers and allocates
//   them zeroed again for every strip (28 times the allocations on a 640 x 480 thumbnail of
//   a photo).
// - Strips of the height libvips' own sinks would ask for: a whole tall image at once
//   overflows the pipeline's caches, which then slow down with every line.
void computeInStrips(const VImage& in, uchar* destination, size_t stride) {
    bool failed = false;
    runOnVipsThread([&] {
        int tileWidth = 0, tileHeight = 0, lines = 0;
        vips_get_tile_size(in.get_image(), &tileWidth, &tileHeight, &lines);
        lines = std::max(lines, 1);
        const size_t lineBytes = VIPS_IMAGE_SIZEOF_LINE(in.get_image());
        VipsRegion* region = vips_region_new(in.get_image());
        for (int top = 0; top < in.height() && !failed; top += lines) {
            const VipsRect strip{0, top, in.width(), std::min(lines, in.height() - top)};
            failed = vips_region_prepare(region, &strip) != 0;
            for (int y = top; !failed && y < top + strip.height; ++y)
                std::memcpy(destination + stride * size_t(y), VIPS_REGION_ADDR(region, 0, y), lineBytes);
        }
        g_object_unref(region);
    });
    if (failed) throw vips::VError();
}

}  // namespace

ImagePtr fromVips(VImage in, QSizeF nominalSize) {
    in = toRgbBands(in);
    const bool alpha = in.bands() == 4;
    // Opaque pixels get their padding byte inside the pipeline, so the strips go straight
    // into the QImage's own buffer, one in huge pages: a fresh large buffer is otherwise
    // slow to fill.
    if (!alpha) in = in.bandjoin_const({255});
    QImage pixels = newPackedImage(in.width(), in.height(), alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    computeInStrips(in, pixels.bits(), size_t(pixels.bytesPerLine()));
    return std::make_shared<const Image>(std::move(pixels), nominalSize);
}

VImage computedInMemory(const VImage& in) {
    // A memory image with `in`'s header and metadata, as libvips' copy_memory makes it.
    VImage out(vips_image_new_memory());
    if (vips_image_pipelinev(out.get_image(), VIPS_DEMAND_STYLE_THINSTRIP, in.get_image(), nullptr) != 0 ||
        vips_image_write_prepare(out.get_image()) != 0)
        throw vips::VError();
    computeInStrips(in, static_cast<uchar*>(VIPS_IMAGE_ADDR(out.get_image(), 0, 0)),
                    VIPS_IMAGE_SIZEOF_LINE(out.get_image()));
    return out;
}

QString vipsErrorMessage(const vips::VError& error) {
    vips_error_clear();
    const QStringList lines = QString::fromUtf8(error.what()).split('\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QStringLiteral("libvips gave no reason") : lines.join(QStringLiteral("; "));
}
