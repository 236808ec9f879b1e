/*
 * Brings pixels into the one layout an Image holds, four bytes a pixel without row padding, and
 * makes altered copies instead of changing an image in place.
 */
#include "platform/Image.h"

namespace {

QImage toStoredFormat(QImage pixels) {
    const QImage::Format wanted = pixels.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888;
    if (pixels.format() != wanted) pixels.convertTo(wanted);
    // VipsBridge wraps the rows as one block, so a padded external buffer is copied out.
    if (!pixels.isNull() && pixels.bytesPerLine() != qsizetype(pixels.width()) * 4) pixels = pixels.copy();
    return pixels;
}

}  // namespace

Image::Image(QImage pixels) : pixels_(toStoredFormat(std::move(pixels))), size_(pixels_.size()) {}

// `size_` reads `pixels_`, so `pixels_` must stay declared first. A nominal size with either side
// zero or negative gives way to the pixel size.
Image::Image(QImage pixels, QSizeF nominalSize, ImageMetadata metadata)
    : pixels_(toStoredFormat(std::move(pixels))),
      size_(nominalSize.isEmpty() ? QSizeF(pixels_.size()) : nominalSize),
      metadata_(std::move(metadata)) {}

Image Image::asDamaged() const {
    Image copy = *this;
    copy.damaged_ = true;
    return copy;
}

Image Image::withMetadata(ImageMetadata metadata) const {
    Image copy = *this;
    copy.metadata_ = std::move(metadata);
    return copy;
}
