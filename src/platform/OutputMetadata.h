#pragma once

#include <QByteArray>
#include <QSize>

// Metadata made fit for an output whose pixels are stored upright at `pixels`.

// The EXIF block with the orientation 1, the pixel dimensions of the output and no
// embedded thumbnail (it would show the picture before any edit). Empty when `exif` is
// empty or not readable EXIF.
QByteArray exifForOutput(const QByteArray& exif, QSize pixels);

// The XMP packet with any orientation set to 1.
QByteArray xmpForOutput(const QByteArray& xmp);
