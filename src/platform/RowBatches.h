#pragma once

#include <functional>
#include <vips/vips8>

namespace encoding {

// Computes `in` through libvips' sink and hands its rows, top to bottom, to `write`
// `batch` whole rows at a time (fewer at the end): `rows` holds `count` rows, each
// `in`'s full width, the first being row `top`, and may be changed by `write` (libtiff's
// predictor works in place). For writers that code a fixed number of rows at once (TIFF
// strips, JPEG 2000 tile rows). False when libvips or `write` fails.
using RowBatchWriter = std::function<bool(unsigned char* rows, int top, int count)>;
bool writeRowBatches(const vips::VImage& in, int batch, const RowBatchWriter& write);

}  // namespace encoding
