#pragma once

#include <QByteArray>
#include <vips/vips8>

namespace encoding {

// `rgb` (8 bits, 3 bands) as a 24-bit uncompressed BMP file: the two headers (100 dots
// per inch), then the rows bottom up, blue-green-red, each padded to 4 bytes. Each row is
// put in its place in the file as libvips computes it, with no whole-image copy between.
// Throws vips::VError, also when the file would pass the format's 4 GiB limit.
QByteArray encodeBmp(const vips::VImage& rgb);

}  // namespace encoding
