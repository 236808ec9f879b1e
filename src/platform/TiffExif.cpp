#include "platform/TiffExif.h"

#include "platform/ExifParsing.h"
#include "platform/TiffTarget.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <tiffio.h>
#include <vector>

using namespace tifftarget;

namespace {

// Component `i` of a numeric entry, as a number.
double componentOf(const ExifEntry& entry, unsigned i, ExifByteOrder order) {
    const unsigned char* at = entry.data + i * exif_format_get_size(entry.format);
    switch (entry.format) {
        case EXIF_FORMAT_SBYTE: return double(static_cast<signed char>(*at));
        case EXIF_FORMAT_SHORT: return exif_get_short(at, order);
        case EXIF_FORMAT_SSHORT: return exif_get_sshort(at, order);
        case EXIF_FORMAT_LONG: return exif_get_long(at, order);
        case EXIF_FORMAT_SLONG: return exif_get_slong(at, order);
        case EXIF_FORMAT_RATIONAL: {
            const ExifRational r = exif_get_rational(at, order);
            return r.denominator ? double(r.numerator) / r.denominator : 0.0;
        }
        case EXIF_FORMAT_SRATIONAL: {
            const ExifSRational r = exif_get_srational(at, order);
            return r.denominator ? double(r.numerator) / r.denominator : 0.0;
        }
        default: return *at;  // BYTE, UNDEFINED
    }
}

bool isNumeric(ExifFormat format) {
    switch (format) {
        case EXIF_FORMAT_BYTE: case EXIF_FORMAT_UNDEFINED: case EXIF_FORMAT_SBYTE:
        case EXIF_FORMAT_SHORT: case EXIF_FORMAT_SSHORT: case EXIF_FORMAT_LONG: case EXIF_FORMAT_SLONG:
        case EXIF_FORMAT_RATIONAL: case EXIF_FORMAT_SRATIONAL: return true;
        default: return false;
    }
}

// `count` values of `entry` (missing ones 0) as libtiff stores the field: `size`-byte
// floats for rationals, `size`-byte integers otherwise.
std::vector<unsigned char> valuesFor(const ExifEntry& entry, ExifByteOrder order, TIFFDataType type, int size,
                                     unsigned count) {
    std::vector<unsigned char> values(size_t(count) * size_t(size), 0);
    const bool real = type == TIFF_RATIONAL || type == TIFF_SRATIONAL || type == TIFF_FLOAT || type == TIFF_DOUBLE;
    for (unsigned i = 0; i < std::min(count, unsigned(entry.components)); ++i) {
        const double value = componentOf(entry, i, order);
        unsigned char* at = values.data() + size_t(i) * size_t(size);
        if (real && size == 4) {
            const float f = float(value);
            std::memcpy(at, &f, 4);
        } else if (real) {
            std::memcpy(at, &value, 8);
        } else {
            // Two's complement: the same bits serve signed and unsigned fields.
            const auto whole = quint64(qint64(value));
            const auto put = [at](auto narrow) { std::memcpy(at, &narrow, sizeof narrow); };
            if (size == 1) put(quint8(whole));
            else if (size == 2) put(quint16(whole));
            else if (size == 4) put(quint32(whole));
            else put(whole);
        }
    }
    return values;
}

// Sets `entry` on the current directory in the form libtiff's field for it takes. False
// when libtiff does not know the tag or the value does not fit it.
bool setTag(TIFF* tiff, const ExifEntry& entry, ExifByteOrder order) {
    const TIFFField* field = TIFFFindField(tiff, entry.tag, TIFF_ANY);
    if (!field || !entry.data || !entry.components) return false;
    const TIFFDataType type = TIFFFieldDataType(field);
    if (type == TIFF_ASCII) {
        if (entry.format != EXIF_FORMAT_ASCII) return false;
        const std::string text(reinterpret_cast<const char*>(entry.data), strnlen(reinterpret_cast<const char*>(entry.data), entry.size));
        return TIFFSetField(tiff, entry.tag, text.c_str());
    }
    if (!isNumeric(entry.format)) return false;
    const int size = TIFFFieldSetGetSize(field);
    const int writeCount = TIFFFieldWriteCount(field);
    if (size <= 0 || size > 8) return false;
    if (TIFFFieldPassCount(field)) {
        const std::vector<unsigned char> values = valuesFor(entry, order, type, size, entry.components);
        if (TIFFFieldSetGetCountSize(field) == 2)
            return TIFFSetField(tiff, entry.tag, int(std::min<unsigned long>(entry.components, 0xFFFF)), values.data());
        return TIFFSetField(tiff, entry.tag, uint32_t(entry.components), values.data());
    }
    if (writeCount == 1) {
        if (type == TIFF_RATIONAL || type == TIFF_SRATIONAL || type == TIFF_FLOAT || type == TIFF_DOUBLE)
            return TIFFSetField(tiff, entry.tag, componentOf(entry, 0, order));
        if (size == 8) return TIFFSetField(tiff, entry.tag, uint64_t(qint64(componentOf(entry, 0, order))));
        return TIFFSetField(tiff, entry.tag, uint32_t(qint64(componentOf(entry, 0, order))));
    }
    if (writeCount <= 1) return false;  // per-sample and other forms no EXIF tag has
    // A fixed count: libtiff copies exactly that many.
    const std::vector<unsigned char> values = valuesFor(entry, order, type, size, unsigned(writeCount));
    return TIFFSetField(tiff, entry.tag, values.data());
}

// Writes the tags of `content` as a new custom directory (EXIF or GPS, made by `create`)
// at the end of the file. Its offset, or 0 when none of the tags could be set.
uint64_t writeDirectory(TIFF* tiff, const TargetFile& file, const ExifContent& content, ExifByteOrder order,
                        int (*create)(TIFF*)) {
    if (!content.count) return 0;
    // libtiff 4.5 starts a custom directory over the current one without freeing its values
    // or its codec's state. Going back to no compression has libtiff free that state.
    uint16_t compression = COMPRESSION_NONE;
    if (TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression) && compression != COMPRESSION_NONE)
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFFreeDirectory(tiff);
    if (create(tiff) != 0) fail(file, "cannot start an EXIF directory");
    bool any = false;
    for (unsigned i = 0; i < content.count; ++i) any = setTag(tiff, *content.entries[i], order) || any;
    if (!any) return 0;
    uint64_t offset = 0;
    if (!TIFFWriteCustomDirectory(tiff, &offset)) fail(file, "cannot write an EXIF directory");
    return offset;
}

// The EXIF main tags that describe the picture rather than the layout of its bytes.
constexpr ttag_t kDescriptiveTags[] = {TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_MAKE, TIFFTAG_MODEL, TIFFTAG_SOFTWARE,
                                       TIFFTAG_DATETIME, TIFFTAG_ARTIST, TIFFTAG_COPYRIGHT};

void addExif(TargetFile& file, ExifData& data) {
    const ExifByteOrder order = exif_data_get_byte_order(&data);
    const TiffPtr tiff = open(file, "r+");
    if (!tiff) fail(file, "cannot read the TIFF");
    const uint64_t exifOffset = writeDirectory(tiff.get(), file, *data.ifd[EXIF_IFD_EXIF], order, TIFFCreateEXIFDirectory);
    const uint64_t gpsOffset = writeDirectory(tiff.get(), file, *data.ifd[EXIF_IFD_GPS], order, TIFFCreateGPSDirectory);
    if (!TIFFSetDirectory(tiff.get(), 0)) fail(file, "cannot go back to the main directory");
    for (const ttag_t tag : kDescriptiveTags) {
        const ExifEntry* entry = exif_content_get_entry(data.ifd[EXIF_IFD_0], ExifTag(tag));
        char* present = nullptr;
        if (entry && !TIFFGetField(tiff.get(), tag, &present)) setTag(tiff.get(), *entry, order);
    }
    if (exifOffset) TIFFSetField(tiff.get(), TIFFTAG_EXIFIFD, exifOffset);
    if (gpsOffset) TIFFSetField(tiff.get(), TIFFTAG_GPSIFD, gpsOffset);
    if (!TIFFRewriteDirectory(tiff.get())) fail(file, "cannot rewrite the main directory");
}

}  // namespace

void addExifToTiff(const vips::VTarget& tiffFile, const QByteArray& exif) {
    const ExifDataPtr data = parsedExif(exif);
    if (!data) return;
    TargetFile file{tiffFile.get_target(), {}};
    // libtiff writes the new directories past the end and then points the header at the
    // main one's new copy: with the header put back, the file is the one it was.
    char header[8] = {};
    const bool headerRead =
        vips_target_seek(file.target, 0, SEEK_SET) == 0 && vips_target_read(file.target, header, sizeof header) == 8;
    try {
        if (!headerRead) fail(file, "cannot read the TIFF");
        addExif(file, *data);
        if (!file.error.empty()) fail(file, "cannot add EXIF to the TIFF");
    } catch (const std::runtime_error&) {
        if (headerRead && vips_target_seek(file.target, 0, SEEK_SET) == 0)
            vips_target_write(file.target, header, sizeof header);
        vips_error_clear();
        throw;
    }
}
