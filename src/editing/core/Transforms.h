#pragma once

#include "platform/Image.h"

// The image transforms. Each returns a new image and leaves its source alone.

// A quarter turn: clockwise puts source row r, column c at row c, column H - 1 - r
// (H the source's pixel height); counter-clockwise at row W - 1 - c, column r. The
// result's nominal size is the source's pixel height by pixel width. Prints "Giro 90"
// (clockwise) or "Giro -90".
ImagePtr rotateImage(const Image& source, bool clockwise);

// A mirror image: `horizontal` true exchanges top and bottom (upside down), false
// exchanges left and right. The nominal size is the source's.
ImagePtr flipImage(const Image& source, bool horizontal);

// An opaque grey image: each pixel rint((R x 0.299 + G x 0.587) + B x 0.114) in double
// precision, half-way values going to the even neighbour. The nominal size is the source's.
ImagePtr rgb2grayscale(const Image& source);

// The whole image scaled to `width` x `height` (nominal size exactly as given, fractions
// kept; pixel size rounded, at least 1 x 1), resampled with Lanczos 3; transparent pixels
// stay transparent. Prints "W:%f H:%f\n" with the requested size first. The size must be
// positive and finite (callers check).
ImagePtr resizeImage(const Image& source, float width, float height);
