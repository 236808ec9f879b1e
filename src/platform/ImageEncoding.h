#pragma once

#include "platform/ImageCodec.h"

#include <functional>
#include <vips/vips8>

// What the encoders of the platform share. Not for use outside src/platform.
namespace encoding {

// Whether the type keeps the ICC profile, EXIF and XMP.
bool holdsMetadata(BitmapFileType type);
// The compression factor within 0 to 1 (NaN: 0).
float clampedFactor(float compressionFactor);
const char* typeName(BitmapFileType type);

// Writes `in` (8-bit, 3 bands, or 4 with alpha for a type that keeps it) into `target` as
// `type`: TIFF, PNG and BMP through our own writers, the others through libvips' savers,
// with `metadata` when `keepMetadata`; nothing else that `in` carries is written. Ends the
// target. Throws vips::VError.
void save(vips::VImage in, const ImageMetadata& metadata, BitmapFileType type, float factor, bool keepMetadata,
          const vips::VTarget& target);

// The bytes `save` writes into a target in memory.
QByteArray savedBytes(const std::function<void(const vips::VTarget&)>& save);

}  // namespace encoding
