#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>
#include <vips/vips8>

// Photos as phones and cameras make them: a colour profile, EXIF with an orientation, a
// date and a camera, an embedded thumbnail, XMP. Made in the test with libvips and libexif.
namespace photo {

// libvips' own Display P3 profile.
QByteArray displayP3Profile();
// A pure sRGB red as Display P3 stores it.
constexpr int kP3Red[3] = {234, 51, 35};

// An EXIF block ("Exif\0\0" first) with the orientation, camera maker and date taken, and
// a small embedded thumbnail.
constexpr const char* kCamera = "Pelmora Camera Co";
constexpr const char* kDateTaken = "2024:05:17 10:20:30";
QByteArray exifBlock(int orientation);

// An EXIF block of a photo with its shooting data: camera make and model, lens, date taken,
// 1/200 s at f/2.8, ISO 400, 50 mm, and a GPS position (52° 22' 12.34" N, 4° 53' 42" E).
QByteArray shootingExifBlock();

// An XMP packet naming `orientation` as an attribute.
QByteArray xmpPacket(int orientation);

// `image` with the given blobs attached (empty ones left out), ready to be saved.
vips::VImage withMetadata(vips::VImage image, const QByteArray& profile, const QByteArray& exif = {},
                          const QByteArray& xmp = {}, int orientation = 1);

// A w x h image of one colour (3 bands, sRGB-labelled uchar).
vips::VImage solid(int w, int h, QColor colour);

// Writes `image` to `path` with the saver its suffix picks, keeping its metadata.
void save(const vips::VImage& image, const QString& path);

// What a file carries, read back with libvips and libexif.
struct Carried {
    bool readable = false;
    QByteArray profile;
    bool hasExif = false, hasXmp = false;
    int orientation = 0;  // 0: no orientation tag
    QString camera, dateTaken;
    QSize exifPixels;     // the EXIF pixel dimensions, when given
    bool hasThumbnail = false;
    QByteArray xmp;
};
Carried carriedBy(const QString& path);

// The first pixel of a file as libvips reads it, without any colour transform.
QColor storedPixel(const QString& path, int x = 0, int y = 0);

}  // namespace photo
