#pragma once

#include "platform/Image.h"

#include <QImage>
#include <QSize>

// A smoothly resampled copy of an image at the size it is shown, so that a redraw only
// blits it. Kept for one image and one size; rebuilt when either changes.
class DisplayCopy {
public:
    bool isFor(const ImagePtr& image, QSize size) const { return image_ == image && copy_.size() == size; }
    bool isForImage(const ImagePtr& image) const { return image_ == image && !copy_.isNull(); }
    void build(const ImagePtr& image, QSize size);
    // Takes a copy made elsewhere (in the background, with the decode).
    void adopt(const ImagePtr& image, QImage copy);
    const QImage& copy() const { return copy_; }
    void clear();

private:
    ImagePtr image_;
    QImage copy_;   // premultiplied, ready to draw
};

// `image` resampled smoothly to exactly `size` pixels, in the screen's own format, its
// colours turned from the image's profile (if any) into sRGB.
QImage resampleForDisplay(const Image& image, QSize size);

// The size of the display copy of `image` in a view of `bounds`: the device pixels the
// fitted or zoomed image covers, never more than the image's own pixels when zoomed (the
// painter enlarges the copy). Empty when it needs none: an image without a colour profile
// drawn at its pixel size or larger is drawn straight from its pixels.
QSize displayCopySize(QSizeF bounds, const Image& image, bool proportional, qreal devicePixelRatio,
                      float zoom = 1.0f);
