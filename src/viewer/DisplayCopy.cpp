#include "viewer/DisplayCopy.h"

#include "platform/ColourProfile.h"
#include "viewer/ImagePlacement.h"

void DisplayCopy::build(const ImagePtr& image, QSize size) {
    image_ = image;
    copy_ = image ? resampleForDisplay(*image, size) : QImage();
}

void DisplayCopy::adopt(const ImagePtr& image, QImage copy) {
    image_ = image;
    copy_ = std::move(copy);
}

void DisplayCopy::clear() {
    image_.reset();
    copy_ = QImage();
}

QImage resampleForDisplay(const Image& image, QSize size) {
    if (size.isEmpty() || image.pixels().isNull()) return {};
    // Qt's smooth scaling averages every source pixel when shrinking (no aliasing) and
    // interpolates when enlarging; on a 24-megapixel photo it takes tens of milliseconds,
    // where libvips' resize from memory takes over a second here.
    QImage scaled = image.pixels().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The screen is taken as sRGB. The colour transform runs here, once per copy and on the
    // shown pixels only, never at a paint.
    if (image.hasColourProfile()) scaled = inSrgb(Image(std::move(scaled), {}, image.metadata())).pixels();
    return scaled.convertToFormat(image.hasAlpha() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

QSize displayCopySize(QSizeF bounds, const Image& image, bool proportional, qreal devicePixelRatio,
                      float zoom) {
    if (image.size().isEmpty()) return {};
    const ImagePlacement p = placeImage(bounds, image.size(), proportional, zoom);
    const QSizeF target(p.k * float(image.size().width()), p.k * float(image.size().height()));
    QSize devicePixels = (target * devicePixelRatio).toSize();
    if (devicePixels.isEmpty()) return {};
    // Zoomed in, the copy stays at the image's pixel size: the painter enlarges it as it
    // draws only the part in sight, instead of a copy many times the image's size.
    if (!proportional) devicePixels = devicePixels.boundedTo(image.pixels().size());
    // Pixels in another colour space than the screen's always go through a display copy.
    if (image.hasColourProfile()) return devicePixels;
    if (devicePixels == image.pixels().size()) return {};
    return devicePixels;
}
