#pragma once

#include <QSizeF>

// Where an image lands in a view: scaled by `k`, then moved by (tx, ty) from the view's
// origin. Computed in 32-bit floats, as the view draws.
struct ImagePlacement {
    float k = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;
};

// Proportional: the largest factor at which the whole image fits, centred. Otherwise the
// zoom factor (1, the natural size, unless the user zoomed), centred. The image's size must
// not be empty.
inline ImagePlacement placeImage(QSizeF bounds, QSizeF image, bool proportional, float zoom = 1.0f) {
    const float bw = float(bounds.width()), bh = float(bounds.height());
    const float iw = float(image.width()), ih = float(image.height());
    const float rx = bw / iw, ry = bh / ih;
    ImagePlacement p;
    p.k = proportional ? (rx < ry ? rx : ry) : zoom;
    p.tx = 0.5f * (bw - p.k * iw);
    p.ty = 0.5f * (bh - p.k * ih);
    return p;
}
