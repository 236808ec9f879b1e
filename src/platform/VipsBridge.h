#pragma once

#include "platform/Image.h"

#include <QByteArray>
#include <QString>
#include <vips/vips8>

// Moves pixels between our Image and libvips. toVips() wraps the image's memory without
// copying: the VImage must not outlive `image`; it has 4 bands when the image has alpha,
// else 3 (the padding byte left out). fromVips() computes `in` fully and
// takes its pixels (uchar, 3 or 4 bands expected; 1 or 2 bands are widened to RGB),
// strip by strip on one thread of libvips' kind while the caller waits (see
// VipsBridge.cpp).
vips::VImage toVips(const Image& image);
ImagePtr fromVips(vips::VImage in, QSizeF nominalSize = {});

// `in` computed into memory with its metadata, as VImage::copy_memory() does, but strip
// by strip as fromVips() computes, rather than through libvips' thread pool. Throws
// vips::VError.
vips::VImage computedInMemory(const vips::VImage& in);

// The bytes of the blob `field` (an ICC profile, EXIF, XMP) that `in` carries; empty when
// it has none.
QByteArray blobOf(const vips::VImage& in, const char* field);

// Brings any image to 3 or 4 uchar bands (4: alpha); 16-bit values are scaled down, not
// clipped; grey becomes RGB.
vips::VImage toRgbBands(vips::VImage in);

// The error as one line for the log; clears libvips' error buffer, which otherwise keeps
// every earlier message too.
QString vipsErrorMessage(const vips::VError& error);
