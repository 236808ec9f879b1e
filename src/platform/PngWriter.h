#pragma once

#include <vips/vips8>

namespace encoding {

// Writes `in` (8-bit, 1 to 4 bands: grey, grey and alpha, RGB, RGBA) into `target`, from
// its start, as a PNG file with the chunks libvips' PNG saver writes: the resolution `in`
// carries, and its ICC profile, XMP packet (compressed text) and EXIF block when it has
// them. Every row gets the "up" filter. The filtered rows are deflated 128 at a time by
// libdeflate at level 2 (DeflateRuns.h), holding no more than 128 rows: on photos a tenth
// smaller than zlib at level 2 (libvips' saver with the same filter), in 5-7 % less CPU
// time (deflating takes half of zlib's, finding where each run ends most of the rest).
// The target is not ended. Throws vips::VError.
void savePng(const vips::VImage& in, const vips::VTarget& target);

}  // namespace encoding
