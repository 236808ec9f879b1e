/*
 * Fills an ImageFileInfo in two stages: first facts from the file system, then what the image
 * header gives through libvips. EXIF values pass through exifText, which strips the wrapper
 * libvips puts round them, and the GPS pair goes on to gpsCoordinate. An absent tag yields an
 * empty string, so it does not stop the fields after it. A libvips error ends the second stage and
 * leaves what was already set.
 */
#include "platform/ImageFileInfo.h"

#include "platform/ColourProfile.h"
#include "platform/Platform.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <vips/vips8>

namespace {

// libvips gives EXIF fields as "RAW (VALUE, TYPE, N components, M bytes)": the raw data,
// then the value as libexif writes it for people ("f/2.8", "1/200 sec.", "50.0 mm").
QString exifText(const vips::VImage& image, const char* field) {
    // Asking for the type first keeps an absent field from leaving a message in libvips' error
    // buffer.
    if (image.get_typeof(field) == 0) return {};
    const char* raw = nullptr;
    if (vips_image_get_string(image.get_image(), field, &raw) != 0 || !raw) return {};
    // The value group is greedy, so commas inside a value survive: "52/1 22/1 1234/100 (52, 22,
    // 12.34, Rational, 3 components, 24 bytes)" gives "52, 22, 12.34". Text without this layout is
    // returned whole, trimmed.
    static const QRegularExpression layout(
        QStringLiteral(R"(^.*? \((.*), [^,]+, \d+ components, \d+ bytes\)$)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = layout.match(QString::fromUtf8(raw));
    return (match.hasMatch() ? match.captured(1) : QString::fromUtf8(raw)).trimmed();
}

// "52, 22, 12.34" and "N" as 52° 22' 12.34" N.
QString gpsCoordinate(const QString& degreesMinutesSeconds, const QString& reference) {
    // An absent field arrives as an empty string, splits into no parts and so gives an empty
    // coordinate.
    const QStringList parts = degreesMinutesSeconds.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() != 3) return {};
    return QStringLiteral("%1° %2' %3\" %4")
        .arg(parts[0].trimmed(), parts[1].trimmed(), parts[2].trimmed(), reference);
}

// Matches by prefix because loader names carry a suffix: "jpegload" becomes "JPEG". A loader not
// listed keeps its own name.
QString formatName(const QString& loader) {
    static const std::pair<const char*, const char*> names[] = {
        {"jpeg", "JPEG"}, {"png", "PNG"},  {"gif", "GIF"},       {"tiff", "TIFF"}, {"jp2k", "JPEG 2000"},
        {"webp", "WebP"}, {"heif", "HEIF"}, {"jxl", "JPEG XL"}, {"magick", "BMP"},
    };
    for (const auto& [prefix, name] : names)
        if (loader.startsWith(QLatin1String(prefix))) return QString::fromLatin1(name);
    return loader;
}

// Bits of one band, not of a whole pixel; 0 for the formats not listed, such as the complex ones.
int bitsOf(VipsBandFormat format) {
    switch (format) {
    case VIPS_FORMAT_UCHAR: case VIPS_FORMAT_CHAR: return 8;
    case VIPS_FORMAT_USHORT: case VIPS_FORMAT_SHORT: return 16;
    case VIPS_FORMAT_UINT: case VIPS_FORMAT_INT: case VIPS_FORMAT_FLOAT: return 32;
    case VIPS_FORMAT_DOUBLE: return 64;
    default: return 0;
    }
}

}  // namespace

ImageFileInfo readImageFileInfo(const QString& path) {
    ImageFileInfo info;
    const QFileInfo file(path);
    info.name = file.fileName();
    info.folder = file.absolutePath();
    // Name and folder come from the path alone; for a missing file or a directory the size stays
    // -1.
    if (!file.isFile()) return info;
    info.fileBytes = file.size();
    info.modified = file.lastModified();
    loadLoaderModules();   // libvips chooses the loader here
    try {
        const vips::VImage image = vips::VImage::new_from_file(
            path.toUtf8().constData(), vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        const char* loader = nullptr;
        if (vips_image_get_string(image.get_image(), "vips-loader", &loader) == 0 && loader)
            info.format = formatName(QString::fromUtf8(loader));
        info.pixels = QSize(image.width(), image.height());
        info.bands = image.bands();
        info.bitsPerSample = bitsOf(image.format());
        // get_blob throws on a missing field, which would skip all the EXIF below for an image
        // without a profile.
        if (image.get_typeof(VIPS_META_ICC_NAME) != 0) {
            size_t length = 0;
            const void* data = image.get_blob(VIPS_META_ICC_NAME, &length);
            info.profileName = colourProfileName(QByteArray(static_cast<const char*>(data), qsizetype(length)));
        }
        info.cameraMake = exifText(image, "exif-ifd0-Make");
        info.cameraModel = exifText(image, "exif-ifd0-Model");
        info.lens = exifText(image, "exif-ifd2-LensModel");
        info.dateTaken = exifText(image, "exif-ifd2-DateTimeOriginal");
        info.exposureTime = exifText(image, "exif-ifd2-ExposureTime");
        info.aperture = exifText(image, "exif-ifd2-FNumber");
        info.iso = exifText(image, "exif-ifd2-ISOSpeedRatings");
        // Later EXIF renamed this tag, so either name may hold the value.
        if (info.iso.isEmpty()) info.iso = exifText(image, "exif-ifd2-PhotographicSensitivity");
        info.focalLength = exifText(image, "exif-ifd2-FocalLength");
        const QString latitude = gpsCoordinate(exifText(image, "exif-ifd3-GPSLatitude"),
                                               exifText(image, "exif-ifd3-GPSLatitudeRef"));
        const QString longitude = gpsCoordinate(exifText(image, "exif-ifd3-GPSLongitude"),
                                                exifText(image, "exif-ifd3-GPSLongitudeRef"));
        // Half a position is of no use, so both coordinates must be complete.
        if (!latitude.isEmpty() && !longitude.isEmpty()) info.gpsPosition = latitude + QStringLiteral(", ") + longitude;
    } catch (const vips::VError&) {
        // Not an image libvips reads (our own BMP reader has no header to give): the file's
        // own facts stay.
        vips_error_clear();
    }
    return info;
}
