#pragma once

#include <QByteArray>
#include <vips/vips8>

// Adds to `tiff`, a target holding a whole single-page TIFF file, the EXIF block `exif`
// ("Exif\0\0" first, as libexif and libvips hold it): its descriptive main tags (make,
// model, date, artist, ...) where the TIFF's main IFD has none, the rest in an EXIF IFD
// and a GPS IFD that the main IFD points at. The pixels, profile and XMP stay as they are.
// Tags libtiff does not know are left out; nothing is added for a block libexif cannot
// read. Throws std::runtime_error when libtiff cannot read or rewrite the file, which then
// reads as it did (bytes may have been added past its end, which nothing points at).
void addExifToTiff(const vips::VTarget& tiff, const QByteArray& exif);
