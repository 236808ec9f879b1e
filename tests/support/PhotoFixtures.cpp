/*
 * Makes the photos and metadata that tests start from and reads back what a saved file carries.
 * EXIF blocks are built tag by tag with libexif, then attached to an image together with a profile
 * and XMP as libvips metadata fields. After a save, the file is opened again and the same fields
 * are unpacked into a plain record that tests can compare. The small helpers at the top are shared
 * by both directions.
 */
#include "support/PhotoFixtures.h"

#include "platform/ExifParsing.h"
#include "platform/Platform.h"

#include <QFile>
#include <cstdlib>
#include <cstring>
#include <glib.h>
#include <libexif/exif-data.h>

using vips::VImage;

namespace photo {
namespace {

// Builds the entry by hand, so the text can have any length. The size counts the closing NUL, and
// the buffer comes from malloc because libexif frees it with the entry.
void addAscii(ExifData* data, ExifIfd ifd, ExifTag tag, const char* text) {
    ExifEntry* entry = exif_entry_new();
    const size_t size = std::strlen(text) + 1;
    entry->tag = tag;
    entry->format = EXIF_FORMAT_ASCII;
    entry->components = size;
    entry->size = unsigned(size);
    entry->data = static_cast<unsigned char*>(std::malloc(size));
    std::memcpy(entry->data, text, size);
    exif_content_add_entry(data->ifd[ifd], entry);
    exif_entry_unref(entry);
}

void addShort(ExifData* data, ExifIfd ifd, ExifTag tag, int value) {
    ExifEntry* entry = exif_entry_new();
    // The entry goes into its directory before it is initialized: exif_entry_initialize does
    // nothing for an entry without a parent. It then allocates the data that the next line writes
    // to.
    exif_content_add_entry(data->ifd[ifd], entry);
    exif_entry_initialize(entry, tag);
    exif_set_short(entry->data, exif_data_get_byte_order(data), ExifShort(value));
    // The directory holds its own reference, so only ours is given up.
    exif_entry_unref(entry);
}

// Rationals numerator/denominator, as many components as pairs given.
void addRationals(ExifData* data, ExifIfd ifd, ExifTag tag, std::initializer_list<std::pair<unsigned, unsigned>> values) {
    ExifEntry* entry = exif_entry_new();
    entry->tag = tag;
    entry->format = EXIF_FORMAT_RATIONAL;
    entry->components = values.size();
    // Two 32-bit numbers each: three pairs, as for a latitude, make 24 bytes.
    entry->size = unsigned(8 * values.size());
    entry->data = static_cast<unsigned char*>(std::malloc(entry->size));
    unsigned char* at = entry->data;
    for (const auto& [n, d] : values) {
        // Written in the block's byte order, which therefore has to be set before any number is
        // added.
        exif_set_rational(at, exif_data_get_byte_order(data), ExifRational{n, d});
        at += 8;
    }
    exif_content_add_entry(data->ifd[ifd], entry);
    exif_entry_unref(entry);
}

// Empty when the tag is missing or is not text.
QString asciiOf(ExifData* data, ExifIfd ifd, ExifTag tag) {
    ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], tag);
    return entry && entry->format == EXIF_FORMAT_ASCII ? QString::fromLatin1(reinterpret_cast<const char*>(entry->data)).trimmed()
                                                       : QString();
}

// A missing tag gives 0, which callers cannot tell from a stored 0. Any format other than a long
// is read as a short.
int numberOf(ExifData* data, ExifIfd ifd, ExifTag tag) {
    ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], tag);
    if (!entry) return 0;
    const ExifByteOrder order = exif_data_get_byte_order(data);
    return entry->format == EXIF_FORMAT_LONG ? int(exif_get_long(entry->data, order)) : int(exif_get_short(entry->data, order));
}

QByteArray blobOf(const VImage& image, const char* field) {
    // Asked first because get_blob throws for a field that is not there.
    if (!image.get_typeof(field)) return {};
    size_t size = 0;
    const void* data = image.get_blob(field, &size);
    // A deep copy, so the result outlives the image that owns the blob.
    return QByteArray(static_cast<const char*>(data), qsizetype(size));
}

// Empty bytes mean leave the field alone; they do not remove one already there. The bytes are
// copied, but the image's own header is changed, so it must not be shared with other users.
void setBlob(VImage& image, const char* field, const QByteArray& bytes) {
    if (!bytes.isEmpty()) vips_image_set_blob_copy(image.get_image(), field, bytes.constData(), size_t(bytes.size()));
}

}  // namespace

// Uses the "p3" profile built into libvips, so no profile file is needed.
QByteArray displayP3Profile() {
    VipsBlob* blob = VImage::profile_load("p3");
    size_t size = 0;
    const void* data = vips_area_get_data(reinterpret_cast<VipsArea*>(blob), &size, nullptr, nullptr, nullptr);
    QByteArray bytes(static_cast<const char*>(data), qsizetype(size));
    // Given back only after the bytes have been copied out.
    vips_area_unref(reinterpret_cast<VipsArea*>(blob));
    return bytes;
}

QByteArray exifBlock(int orientation) {
    ExifData* data = exif_data_new();
    // Comes before the tags, since addShort() stores its number in the order set here.
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
    addAscii(data, EXIF_IFD_0, EXIF_TAG_MAKE, kCamera);
    addShort(data, EXIF_IFD_0, EXIF_TAG_ORIENTATION, orientation);
    addAscii(data, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, kDateTaken);
    // The thumbnail: a few bytes stand in for a JPEG, with the tags that point at it.
    static const unsigned char thumbnail[] = {0xFF, 0xD8, 0xFF, 0xD9};
    // libexif frees the thumbnail along with the block, so it needs a malloc copy and not the
    // static array.
    data->data = static_cast<unsigned char*>(std::malloc(sizeof thumbnail));
    std::memcpy(data->data, thumbnail, sizeof thumbnail);
    data->size = sizeof thumbnail;
    addShort(data, EXIF_IFD_1, EXIF_TAG_COMPRESSION, 6);
    // Holds the block until savedExif() has read it.
    const ExifDataPtr owned(data);
    return savedExif(data);
}

// Values chosen to need working out by a reader: 28/10 is f/2.8, 1234/100 is 12.34 seconds of
// latitude, and the exposure is 1/200 s.
QByteArray shootingExifBlock() {
    ExifData* data = exif_data_new();
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
    addAscii(data, EXIF_IFD_0, EXIF_TAG_MAKE, kCamera);
    addAscii(data, EXIF_IFD_0, EXIF_TAG_MODEL, "Model 7");
    addAscii(data, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, kDateTaken);
    addAscii(data, EXIF_IFD_EXIF, EXIF_TAG_LENS_MODEL, "50mm F1.8");
    addRationals(data, EXIF_IFD_EXIF, EXIF_TAG_EXPOSURE_TIME, {{1, 200}});
    addRationals(data, EXIF_IFD_EXIF, EXIF_TAG_FNUMBER, {{28, 10}});
    addRationals(data, EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH, {{50, 1}});
    addShort(data, EXIF_IFD_EXIF, EXIF_TAG_ISO_SPEED_RATINGS, 400);
    addAscii(data, EXIF_IFD_GPS, ExifTag(EXIF_TAG_GPS_LATITUDE_REF), "N");
    addRationals(data, EXIF_IFD_GPS, ExifTag(EXIF_TAG_GPS_LATITUDE), {{52, 1}, {22, 1}, {1234, 100}});
    addAscii(data, EXIF_IFD_GPS, ExifTag(EXIF_TAG_GPS_LONGITUDE_REF), "E");
    addRationals(data, EXIF_IFD_GPS, ExifTag(EXIF_TAG_GPS_LONGITUDE), {{4, 1}, {53, 1}, {42, 1}});
    const ExifDataPtr owned(data);
    return savedExif(data);
}

QByteArray xmpPacket(int orientation) {
    return QStringLiteral(
               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
               "<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" "
               "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" tiff:Orientation=\"%1\">"
               "<dc:creator><rdf:Seq><rdf:li>A. Photographer</rdf:li></rdf:Seq></dc:creator>"
               "</rdf:Description></rdf:RDF></x:xmpmeta>")
        .arg(orientation)
        .toUtf8();
}

VImage withMetadata(VImage image, const QByteArray& profile, const QByteArray& exif, const QByteArray& xmp,
                    int orientation) {
    // A copy shares the pixels but has its own header, so the caller's image keeps its metadata as
    // it was.
    image = image.copy();
    setBlob(image, VIPS_META_ICC_NAME, profile);
    setBlob(image, VIPS_META_EXIF_NAME, exif);
    setBlob(image, VIPS_META_XMP_NAME, xmp);
    // Set in every case, even when all three blobs are empty.
    image.set(VIPS_META_ORIENTATION, orientation);
    return image;
}

VImage solid(int w, int h, QColor colour) {
    // Adding three constants to a one-band black image gives three bands. The sum is floating
    // point, hence the cast back to 8 bits.
    return (VImage::black(w, h) + std::vector<double>{double(colour.red()), double(colour.green()), double(colour.blue())})
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

void save(const VImage& image, const QString& path) {
    loadLoaderModules();   // the HEIF and JPEG XL savers come with the loaders' modules
    image.write_to_file(QFile::encodeName(path).constData());
}

// A file that cannot be opened gives the record's defaults, not an exception. An error later on
// keeps the fields filled up to then.
Carried carriedBy(const QString& path) {
    Carried carried;
    try {
        const VImage image = VImage::new_from_file(QFile::encodeName(path).constData());
        // Opening reads the header and leaves the pixels for later, so this does not prove that
        // they decode.
        carried.readable = true;
        carried.profile = blobOf(image, VIPS_META_ICC_NAME);
        carried.xmp = blobOf(image, VIPS_META_XMP_NAME);
        carried.hasXmp = !carried.xmp.isEmpty();
        QByteArray exif = blobOf(image, VIPS_META_EXIF_NAME);
        // libvips 8.14 reads no EXIF from TIFF. A TIFF file is laid out as an EXIF block
        // is, so libexif reads its main IFD and the EXIF and GPS IFDs it points at (small
        // files only: libexif reads the first 64 KiB).
        const bool tiff = exif.isEmpty() && image.get_string("vips-loader") == std::string("tiffload");
        if (tiff) {
            QFile file(path);
            // The whole file becomes the block; the header libexif expects is put in front of it
            // below.
            if (file.open(QIODevice::ReadOnly)) exif = file.readAll();
        }
        // PNG's eXIf chunk holds the block without its "Exif" header.
        if (!exif.isEmpty() && !exif.startsWith(QByteArray("Exif\0\0", 6))) exif.prepend(QByteArray("Exif\0\0", 6));
        if (exif.isEmpty()) return carried;
        // Read as it is: libexif adds none of the tags EXIF requires.
        ExifData* data = exif_data_new();
        // Must come before the load: with the option still set, libexif would fill in missing
        // tags, and they would look as if the file had carried them.
        exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
        exif_data_load_data(data, reinterpret_cast<const unsigned char*>(exif.constData()), unsigned(exif.size()));
        // Every TIFF has a main IFD; its EXIF is the EXIF IFD or the camera's name.
        carried.hasExif = !tiff || data->ifd[EXIF_IFD_EXIF]->count > 0 || exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_MAKE);
        carried.orientation = numberOf(data, EXIF_IFD_0, EXIF_TAG_ORIENTATION);
        carried.camera = asciiOf(data, EXIF_IFD_0, EXIF_TAG_MAKE);
        carried.dateTaken = asciiOf(data, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL);
        // Missing dimensions come out as 0 x 0.
        carried.exifPixels = QSize(numberOf(data, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION),
                                   numberOf(data, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION));
        // Either sign counts, the thumbnail's bytes or leftover tags in its directory, so a
        // half-removed thumbnail is noticed.
        carried.hasThumbnail = data->data != nullptr || data->ifd[EXIF_IFD_1]->count > 0;
        exif_data_unref(data);
    } catch (const vips::VError&) {
        // libvips keeps error text in a shared buffer, where it would otherwise turn up in the
        // next error's message.
        vips_error_clear();
    }
    return carried;
}

// Reads the pixel as it lies in the file, without applying the orientation. Unlike carriedBy(), it
// lets libvips' errors through.
QColor storedPixel(const QString& path, int x, int y) {
    const VImage image = VImage::new_from_file(QFile::encodeName(path).constData());
    const std::vector<double> values = image.getpoint(x, y);
    // With one or two bands the first is the grey level, repeated for all three channels.
    if (values.size() < 3) return QColor(int(values[0]), int(values[0]), int(values[0]));
    return QColor(int(values[0]), int(values[1]), int(values[2]));
}

}  // namespace photo
