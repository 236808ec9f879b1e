#pragma once

#include <vips/vips8>

namespace encoding {

// Writes `in` (8-bit sRGB, 3 bands, or 4 with alpha) into `target`, from its start, as a
// TIFF file in strips of 128 rows, deflate over horizontal differencing, with the tags
// libvips' TIFF saver writes: the resolution `in` carries, orientation 1, and its ICC
// profile and XMP packet when it has them. Each strip is compressed whole, which lets libtiff use libdeflate (a quarter
// faster than zlib at the same level, and smaller); libvips' saver hands libtiff one row
// at a time, which only zlib can take. The target is not ended, so that more can be
// added. Throws vips::VError.
void saveTiff(const vips::VImage& in, const vips::VTarget& target);

}  // namespace encoding
