#include "viewer/DisplayCopy.h"

#include "platform/ColourProfile.h"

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
    // Qt's smooth scaling averages every source pixel when shrinking (no aliasing) and
    // interpolates when enlarging; on a 24-megapixel photo it takes tens of milliseconds,
    // where libvips' resize from memory takes over a second here.
    QImage scaled = image.pixels().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The screen is taken as sRGB. The colour transform runs here, once per copy and on the
    // shown pixels only, never at a paint.
    if (image.hasColourProfile()) scaled = inSrgb(Image(std::move(scaled), {}, image.metadata())).pixels();
    return scaled.convertToFormat(image.hasAlpha() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}
