#pragma once

#include <vips/vips8>

// libvips' horizontal Lanczos 3 reduction (reduceh with its "gap": a box shrink by the
// whole part of factor / gap first), giving the same pixels. 8-bit images of one to four
// bands are reduced by our own loop, which multiplies two taps of every band at once; any
// other image goes through libvips' reduceh. libvips' loop takes each band and tap in turn
// and was a fifth of a resizing conversion.
namespace widthreduction {

enum class Loop {
    Vector,    // SSE2 where the build has it, else Portable
    Portable,  // one tap and band at a time, as libvips does
};

// `in` narrowed by `factor` (at least 1) to round(width / factor) pixels. Lazy, as a
// libvips operation is. Throws vips::VError.
vips::VImage reduceWidth(vips::VImage in, double factor, double gap, Loop loop = Loop::Vector);

}  // namespace widthreduction
