#pragma once

#include <vips/vips8>

namespace encoding {

// The PSNR in dB from which the lossy coder asks no more. An 8-bit photo coded to its last
// bit plane comes back at 51-54 dB, so higher targets only keep more of the last passes,
// and what those add (60 dB against the file held here) is less than rounding to 8 bits
// takes away (59 dB). From here up the lower bit planes are also coded raw ("lazy" mode):
// at this target that costs no size and saves about 8 % of the coder's time.
constexpr int kJpeg2000HighestTarget = 65;

// Writes `in` (8 bits, 3 bands, or 4 with alpha) into `target`, from its start, as a JP2
// file through OpenJPEG, in the layout libvips' saver uses: tiles of 512 x 512 coded as
// each row of tiles arrives from libvips (no whole-image copy), RPCL order, 64 x 64 code
// blocks, 256 x 256 precincts, one layer, and resolutions down to about 32 pixels. Lossless
// is the reversible 5/3 wavelet; lossy is the 9/7 one with the PSNR target `quality` dB,
// held at kJpeg2000HighestTarget. Below that target the file is byte for byte the one
// libvips writes. The target is not ended. Throws vips::VError.
void saveJpeg2000(const vips::VImage& in, int quality, bool lossless, const vips::VTarget& target);

}  // namespace encoding
