#pragma once

#include <vips/vips8>

namespace encoding {

// Writes `rgb` (8 bits, 3 bands) into `target`, from its start, as a 24-bit uncompressed
// BMP file: the two headers (100 dots per inch), then the rows bottom up, blue-green-red,
// each padded to 4 bytes. Each area of rows libvips computes goes to its place in the file
// at once, with no whole-image copy between. The target is not ended. Throws
// vips::VError, also when the file would pass the format's 4 GiB limit.
void saveBmp(const vips::VImage& rgb, const vips::VTarget& target);

}  // namespace encoding
