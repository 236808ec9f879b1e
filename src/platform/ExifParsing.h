#pragma once

#include <QByteArray>
#include <libexif/exif-data.h>
#include <memory>

struct ExifDataRelease {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};
using ExifDataPtr = std::unique_ptr<ExifData, ExifDataRelease>;

// `exif` ("Exif\0\0" first) read as it is: no tag dropped as unknown, nothing added or
// "fixed". Null when it holds no main or EXIF tag.
ExifDataPtr parsedExif(const QByteArray& exif);

// `data` written out as an EXIF block ("Exif\0\0" first).
QByteArray savedExif(ExifData* data);
