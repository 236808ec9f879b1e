// libtiff adds a photo's EXIF to the TIFF file libvips wrote: main, EXIF and GPS tags read
// back with libexif, the pixels, profile and XMP as they were.
#include "platform/ExifParsing.h"
#include "platform/ImageEncoding.h"
#include "platform/TiffExif.h"
#include "platform/VipsBridge.h"
#include "support/PhotoFixtures.h"

#include <cstring>
#include <glib.h>
#include <sstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

using vips::VImage;

namespace {

// The value fields are libexif's own 32-bit types, so they go to exif_set_rational as they stand.
struct Rational {
    ExifLong numerator, denominator;
};

// One tag of the test photo: text, a short, bytes or rationals.
struct Tag {
    // Exactly one of the four value fields may be filled. add() sizes its buffer by the first
    // filled one, in the order text, shorts, bytes, rationals, but copies every one that holds
    // something.
    ExifIfd ifd;
    ExifTag tag;
    const char* text = nullptr;
    std::vector<ExifShort> shorts = {};
    std::vector<ExifByte> bytes = {};
    std::vector<Rational> rationals = {};
};

// One list serves both sides of the test: photoExif() writes these tags and the test looks each
// one up again, so a tag added here is checked without further code. libexif defines the GPS tags
// as plain numbers outside ExifTag, hence the casts.
const std::vector<Tag>& photoTags() {
    static const std::vector<Tag> tags = {
        {EXIF_IFD_0, EXIF_TAG_MAKE, "Pelmora Camera Co"},
        {EXIF_IFD_0, EXIF_TAG_MODEL, "PC-1"},
        {EXIF_IFD_0, EXIF_TAG_ARTIST, "A. Photographer"},
        {EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, "2024:05:17 10:20:30"},
        {EXIF_IFD_EXIF, EXIF_TAG_LENS_MODEL, "PC 35mm f/2"},
        {EXIF_IFD_EXIF, EXIF_TAG_EXPOSURE_TIME, nullptr, {}, {}, {{1, 250}}},
        {EXIF_IFD_EXIF, EXIF_TAG_FNUMBER, nullptr, {}, {}, {{28, 10}}},
        {EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH, nullptr, {}, {}, {{35, 1}}},
        {EXIF_IFD_EXIF, EXIF_TAG_ISO_SPEED_RATINGS, nullptr, {400}},
        {EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION, nullptr, {300}},
        {EXIF_IFD_GPS, ExifTag(EXIF_TAG_GPS_VERSION_ID), nullptr, {}, {2, 3, 0, 0}},
        {EXIF_IFD_GPS, ExifTag(EXIF_TAG_GPS_LATITUDE_REF), "N"},
        {EXIF_IFD_GPS, ExifTag(EXIF_TAG_GPS_LATITUDE), nullptr, {}, {}, {{48, 1}, {51, 1}, {2400, 100}}},
        {EXIF_IFD_GPS, ExifTag(EXIF_TAG_GPS_LONGITUDE_REF), "E"},
        {EXIF_IFD_GPS, ExifTag(EXIF_TAG_GPS_LONGITUDE), nullptr, {}, {}, {{2, 1}, {21, 1}, {75, 10}}},
        {EXIF_IFD_GPS, ExifTag(EXIF_TAG_GPS_ALTITUDE), nullptr, {}, {}, {{35, 1}}},
    };
    return tags;
}

// Fills an entry by hand, with format, count and size taken from whichever value field is set,
// then hands it to the directory the tag names.
void add(ExifData* data, const Tag& tag) {
    // Numbers are stored in the block's byte order, so that order must be set before the first tag
    // is added.
    const ExifByteOrder order = exif_data_get_byte_order(data);
    ExifEntry* entry = exif_entry_new();
    entry->tag = tag.tag;
    unsigned size = 0;
    if (tag.text) {
        entry->format = EXIF_FORMAT_ASCII;
        // EXIF counts the closing NUL as part of the text: "PC-1" has 5 components and 5 bytes.
        entry->components = std::strlen(tag.text) + 1;
        size = unsigned(entry->components);
    } else if (!tag.shorts.empty()) {
        entry->format = EXIF_FORMAT_SHORT;
        entry->components = tag.shorts.size();
        size = unsigned(2 * tag.shorts.size());
    } else if (!tag.bytes.empty()) {
        entry->format = EXIF_FORMAT_BYTE;
        entry->components = tag.bytes.size();
        size = unsigned(tag.bytes.size());
    } else {
        entry->format = EXIF_FORMAT_RATIONAL;
        entry->components = tag.rationals.size();
        // A rational is two 32-bit numbers, so the three of a latitude take 24 bytes.
        size = unsigned(8 * tag.rationals.size());
    }
    entry->size = size;
    // libexif frees this buffer with the entry, through its default allocator, so it has to come
    // from malloc and not from new.
    entry->data = static_cast<unsigned char*>(std::malloc(size));
    if (tag.text) std::memcpy(entry->data, tag.text, size);
    // The copies need no branch: a loop over an empty vector does nothing.
    for (size_t i = 0; i < tag.shorts.size(); ++i) exif_set_short(entry->data + 2 * i, order, tag.shorts[i]);
    for (size_t i = 0; i < tag.bytes.size(); ++i) entry->data[i] = tag.bytes[i];
    for (size_t i = 0; i < tag.rationals.size(); ++i)
        exif_set_rational(entry->data + 8 * i, order, {tag.rationals[i].numerator, tag.rationals[i].denominator});
    // The directory takes a reference of its own, so dropping ours leaves it the sole owner of the
    // entry.
    exif_content_add_entry(data->ifd[tag.ifd], entry);
    exif_entry_unref(entry);
}

QByteArray photoExif(ExifByteOrder order) {
    ExifData* data = exif_data_new();
    exif_data_set_byte_order(data, order);
    for (const Tag& tag : photoTags()) add(data, tag);
    // Holds the block while savedExif() reads it and releases it on return.
    const ExifDataPtr owned(data);
    return savedExif(data);
}

// What libvips writes for a 300 x 200 photo with transparency: two strips, deflated.
// `tiff` with the EXIF added, as a file in memory holds it afterwards, also when adding
// failed (`failed` then set).
QByteArray tiffWithExif(const QByteArray& tiff, const QByteArray& exif, bool* failed = nullptr) {
    // The TIFF is written first because addExifToTiff() works on what the target already holds.
    // Its error is caught inside the lambda, so savedBytes() still finishes and returns the bytes
    // as the failure left them.
    return encoding::savedBytes([&](const vips::VTarget& target) {
        vips_target_write(target.get_target(), tiff.constData(), size_t(tiff.size()));
        try {
            addExifToTiff(target, exif);
        } catch (const std::runtime_error&) {
            // A caller that passes no flag gets the exception itself.
            if (!failed) throw;
            *failed = true;
        }
    });
}

// Makes the 300 x 200 photo. Its four bands differ, so a mix-up of bands or rows would show in the
// pixels. The first band is x, which the cast clips to 255 from column 256 on; the fourth starts
// at 100, so alpha is never zero.
QByteArray tiffFromVips() {
    const VImage xy = VImage::xyz(300, 200);
    const VImage pixels = xy[0].bandjoin(xy[1]).bandjoin((xy[0] + xy[1]) / 2).bandjoin(xy[0] / 2 + 100)
                              .cast(VIPS_FORMAT_UCHAR)
                              .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    // The EXIF argument is left empty: the tags the test finds later must come from
    // addExifToTiff().
    const VImage photo = photo::withMetadata(pixels, photo::displayP3Profile(), {}, photo::xmpPacket(1));
    void* data = nullptr;
    size_t size = 0;
    photo.write_to_buffer(".tif", &data, &size,
                          VImage::option()->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE));
    // Copied before g_free releases the buffer libvips allocated.
    QByteArray bytes(static_cast<const char*>(data), qsizetype(size));
    g_free(data);
    return bytes;
}

// libvips reads from the given bytes without copying them and decodes on demand, so `tiff` must
// outlive the image.
VImage decoded(const QByteArray& tiff) { return VImage::new_from_buffer(tiff.constData(), size_t(tiff.size()), ""); }

// The tag as libexif reads it from the file: its value as text, numbers joined by spaces.
std::string valueOf(ExifData* data, const Tag& tag) {
    const ExifEntry* entry = exif_content_get_entry(data->ifd[tag.ifd], tag.tag);
    // A text and not a failure, so that the comparison in the test shows which value is absent.
    if (!entry) return "(missing)";
    if (entry->format == EXIF_FORMAT_ASCII) return reinterpret_cast<const char*>(entry->data);
    const ExifByteOrder order = exif_data_get_byte_order(data);
    std::ostringstream values;
    for (unsigned i = 0; i < entry->components; ++i) {
        const unsigned char* at = entry->data + i * exif_format_get_size(entry->format);
        // Goes by the format found in the file, not the one put in: a width of 300 reads "300"
        // whether it is stored as a short or a long. For a rational this first value is replaced
        // just below.
        double value = entry->format == EXIF_FORMAT_SHORT ? exif_get_short(at, order)
                       : entry->format == EXIF_FORMAT_LONG ? exif_get_long(at, order)
                                                           : *at;
        if (entry->format == EXIF_FORMAT_RATIONAL) {
            const ExifRational r = exif_get_rational(at, order);
            // Compares as a quotient, so a fraction stored in other terms still agrees: 2400/100
            // and 24/1 both give "24".
            value = double(r.numerator) / r.denominator;
        }
        values << (i ? " " : "") << value;
    }
    return values.str();
}

// Must format just as valueOf() does, through a double and a default stream: {28, 10} gives "2.8"
// and the latitude "48 51 24".
std::string expectedValueOf(const Tag& tag) {
    if (tag.text) return tag.text;
    std::ostringstream values;
    const char* separator = "";
    const auto join = [&](double value) {
        values << separator << value;
        separator = " ";
    };
    for (ExifShort value : tag.shorts) join(value);
    for (ExifByte value : tag.bytes) join(value);
    for (const Rational& r : tag.rationals) join(double(r.numerator) / r.denominator);
    return values.str();
}

// The parameter is the byte order of the EXIF block handed in, not of the TIFF it goes into.
class TiffExif : public ::testing::TestWithParam<ExifByteOrder> {};

TEST_P(TiffExif, AddsMainExifAndGpsTagsAndLeavesPixelsProfileAndXmpAsTheyWere) {
    const QByteArray plain = tiffFromVips();
    const QByteArray tiff = tiffWithExif(plain, photoExif(GetParam()));

    // A TIFF file is laid out as an EXIF block is.
    const ExifDataPtr data = parsedExif(QByteArray("Exif\0\0", 6) + tiff);
    // Has to stop the test here, since the loop reads through the pointer.
    ASSERT_TRUE(data);
    for (const Tag& tag : photoTags()) {
        SCOPED_TRACE(exif_tag_get_name(tag.tag));
        EXPECT_EQ(valueOf(data.get(), tag), expectedValueOf(tag));
    }

    const VImage before = decoded(plain), after = decoded(tiff);
    // Sizes come first: libvips enlarges the smaller of two images before it subtracts them.
    ASSERT_EQ(after.width(), 300);
    ASSERT_EQ(after.height(), 200);
    ASSERT_EQ(after.bands(), 4);
    // Subtracting 8-bit images gives a signed result in libvips, so a darker pixel counts as much
    // as a brighter one.
    EXPECT_EQ((after - before).abs().max(), 0.0);
    EXPECT_EQ(blobOf(after, VIPS_META_ICC_NAME), photo::displayP3Profile());
    EXPECT_EQ(blobOf(after, VIPS_META_XMP_NAME), blobOf(before, VIPS_META_XMP_NAME));
}

// gtest accepts only letters, digits and underscores in these names.
INSTANTIATE_TEST_SUITE_P(ByteOrders, TiffExif, ::testing::Values(EXIF_BYTE_ORDER_INTEL, EXIF_BYTE_ORDER_MOTOROLA),
                         [](const auto& info) { return std::string(exif_byte_order_get_name(info.param)); });

TEST(TiffExifInput, UnreadableExifLeavesTheTiffAsItIsAndNoTiffIsRefused) {
    const QByteArray plain = tiffFromVips();
    // The length is given because the text holds NULs: 6 bytes of header and 7 more. EXIF that
    // cannot be read is no error, and the file stays byte for byte the same.
    EXPECT_EQ(tiffWithExif(plain, QByteArray("Exif\0\0garbage", 13)), plain);
    const QByteArray notTiff("not a TIFF at all");
    EXPECT_THROW(tiffWithExif(notTiff, photoExif(EXIF_BYTE_ORDER_INTEL)), std::runtime_error);
    bool failed = false;
    // The same refusal with the flag set, to see that the target's bytes were left alone.
    EXPECT_EQ(tiffWithExif(notTiff, photoExif(EXIF_BYTE_ORDER_INTEL), &failed), notTiff);
    EXPECT_TRUE(failed);
}

}  // namespace
