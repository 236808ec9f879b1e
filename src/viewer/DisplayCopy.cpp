#include "viewer/DisplayCopy.h"

#include "platform/Trace.h"
#include "platform/VipsBridge.h"

void DisplayCopy::build(const ImagePtr& image, QSize size) {
    image_ = image;
    copy_ = image ? resampleForDisplay(*image, size) : QImage();
}

void DisplayCopy::clear() {
    image_.reset();
    copy_ = QImage();
}

QImage resampleForDisplay(const Image& image, QSize size) {
    if (size.isEmpty() || image.pixels().isNull()) return {};
    try {
        vips::VImage in = toVips(image);
        const bool alpha = image.hasAlpha();
        if (alpha) in = in.premultiply();
        const double hscale = double(size.width()) / image.pixelsWide();
        const double vscale = double(size.height()) / image.pixelsHigh();
        vips::VImage out = in.resize(hscale, vips::VImage::option()->set("vscale", vscale)->set(
                                                  "kernel", VIPS_KERNEL_LANCZOS3));
        // Rounding inside resize can leave a pixel more or less; the copy must fit exactly.
        if (out.width() != size.width() || out.height() != size.height())
            out = out.embed(0, 0, size.width(), size.height(),
                            vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
        out = out.cast(VIPS_FORMAT_UCHAR);
        if (out.bands() == 3) out = out.bandjoin_const({255});
        const QImage::Format format = alpha ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBX8888;
        QImage result(size, format);
        const size_t bytes = size_t(result.sizeInBytes());
        size_t written = 0;
        void* memory = out.write_to_memory(&written);
        if (written == bytes) std::memcpy(result.bits(), memory, bytes);
        g_free(memory);
        return written == bytes ? result : QImage();
    } catch (const vips::VError& e) {
        trace::log(QStringLiteral("Cannot scale the image for display: %1").arg(QString::fromUtf8(e.what())));
        return {};
    }
}
