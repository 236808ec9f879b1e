#pragma once

#include <QByteArray>

// `tiff`, a whole single-page TIFF file, with the EXIF block `exif` ("Exif\0\0" first, as
// libexif and libvips hold it) added: its descriptive main tags (make, model, date, artist,
// ...) where the TIFF's main IFD has none, the rest in an EXIF IFD and a GPS IFD that the
// main IFD points at. The pixels, profile and XMP stay as they are. Tags libtiff does not
// know are left out. Throws std::runtime_error when libtiff cannot read or rewrite `tiff`.
QByteArray tiffWithExif(const QByteArray& tiff, const QByteArray& exif);
