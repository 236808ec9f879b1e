#pragma once

#include "platform/ImageCodec.h"

#include <vips/vips8>

// What the encoders of the platform share. Not for use outside src/platform.
namespace encoding {

// Whether the type keeps the ICC profile, EXIF and XMP.
bool holdsMetadata(BitmapFileType type);
// The compression factor within 0 to 1 (NaN: 0).
float clampedFactor(float compressionFactor);
const char* typeName(BitmapFileType type);

// Saves `in` (8-bit, 3 bands, or 4 with alpha for a type that keeps it) as `type` (not
// BMP) through libvips' savers, TIFF through our own writer, with `metadata` when
// `keepMetadata`; nothing else that `in` carries is written. Throws vips::VError.
QByteArray encodeWithVips(vips::VImage in, const ImageMetadata& metadata, BitmapFileType type, float factor,
                          bool keepMetadata);

}  // namespace encoding
