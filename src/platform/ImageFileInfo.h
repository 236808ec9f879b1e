#pragma once

#include <QDateTime>
#include <QSize>
#include <QString>

// What the image information panel shows of a file: the file itself, the image as stored
// (before it is turned into 8-bit RGBA), and the photo's EXIF essentials. Empty strings for
// what the file does not say.
struct ImageFileInfo {
    QString name, folder;
    qint64 fileBytes = -1;
    QDateTime modified;
    QString format;          // "JPEG", "PNG", ...
    QSize pixels;            // as stored, before the EXIF orientation is applied
    int bands = 0;
    int bitsPerSample = 0;
    QString profileName;     // the ICC profile's description
    QString cameraMake, cameraModel, lens, dateTaken, exposureTime, aperture, iso, focalLength;
    QString gpsPosition;     // "52° 22' 12.3\" N, 4° 53' 42.1\" E"
};

// Reads the file's header (no pixels) through libvips. Only what can be read is filled in;
// the file's name, folder, size and date are there whenever the file is.
ImageFileInfo readImageFileInfo(const QString& path);
