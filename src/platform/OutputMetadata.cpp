/*
 * Rewrites EXIF and XMP blocks to match pixels already turned upright. EXIF is parsed into a
 * libexif tree, edited there and serialised again, while XMP is patched in place as text.
 */
#include "platform/OutputMetadata.h"

#include "platform/ExifParsing.h"

#include <QRegularExpression>
#include <QString>
#include <cstdlib>

namespace {

// Sets `tag` of `ifd` to `value`, in a new entry of the tag's standard format.
void setNumber(ExifData* data, ExifIfd ifd, ExifTag tag, quint32 value) {
    ExifContent* content = data->ifd[ifd];
    // Dropping the old entry also discards any odd format or length it came with.
    if (ExifEntry* old = exif_content_get_entry(content, tag)) exif_content_remove_entry(content, old);
    ExifEntry* entry = exif_entry_new();
    exif_content_add_entry(content, entry);  // first: the entry takes its byte order from there
    exif_entry_initialize(entry, tag);
    const ExifByteOrder order = exif_data_get_byte_order(data);
    if (entry->format == EXIF_FORMAT_LONG && entry->size >= 4) exif_set_long(entry->data, order, value);
    else if (entry->format == EXIF_FORMAT_SHORT && entry->size >= 2) exif_set_short(entry->data, order, ExifShort(value));
    // The content holds its own reference; this releases the one from exif_entry_new.
    exif_entry_unref(entry);
}

void dropThumbnail(ExifData* data) {
    // libexif's default allocator is the C library's.
    std::free(data->data);
    // Cleared so that libexif neither saves nor frees the released bytes again.
    data->data = nullptr;
    data->size = 0;
    ExifContent* thumbnailIfd = data->ifd[EXIF_IFD_1];
    while (thumbnailIfd->count > 0) exif_content_remove_entry(thumbnailIfd, thumbnailIfd->entries[0]);
}

}  // namespace

ExifDataPtr parsedExif(const QByteArray& exif) {
    ExifDataPtr data(exif_data_new());
    if (!data) return nullptr;
    // Both options must be off before loading, or libexif would drop tags it does not know and
    // alter entries to fit the standard.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), reinterpret_cast<const unsigned char*>(exif.constData()), unsigned(exif.size()));
    // The load call returns no status, so finding no entries in either main directory is taken as
    // unreadable.
    if (!data->ifd[EXIF_IFD_0]->count && !data->ifd[EXIF_IFD_EXIF]->count) return nullptr;
    return data;
}

QByteArray exifForOutput(const QByteArray& exif, QSize pixels) {
    if (exif.isEmpty()) return {};
    const ExifDataPtr data = parsedExif(exif);
    if (!data) return {};
    setNumber(data.get(), EXIF_IFD_0, EXIF_TAG_ORIENTATION, 1);
    setNumber(data.get(), EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION, quint32(pixels.width()));
    setNumber(data.get(), EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION, quint32(pixels.height()));
    dropThumbnail(data.get());
    return savedExif(data.get());
}

QByteArray savedExif(ExifData* data) {
    unsigned char* bytes = nullptr;
    unsigned size = 0;
    exif_data_save_data(data, &bytes, &size);
    // If saving yields nothing, `bytes` stays null and the result is empty.
    QByteArray result(reinterpret_cast<const char*>(bytes), qsizetype(size));
    std::free(bytes);
    return result;
}

QByteArray xmpForOutput(const QByteArray& xmp) {
    if (xmp.isEmpty()) return {};
    // As an attribute (tiff:Orientation="6") or an element (<tiff:Orientation>6</...>); one
    // digit replaced by one keeps the packet's length and padding.
    static const QRegularExpression orientation(QStringLiteral(R"((tiff:Orientation\s*(?:=\s*["']|>)\s*)[1-8])"));
    // Latin-1 maps each byte to one character, so match positions in the string are also byte
    // offsets here, even when the packet holds multi-byte UTF-8.
    QByteArray result = xmp;
    for (const QRegularExpressionMatch& match : orientation.globalMatch(QString::fromLatin1(xmp)))
        result[match.capturedEnd(1)] = '1';
    return result;
}
