// The PNG writer: every pixel back in place, read by libvips (libpng) and by Qt, in runs
// of rows cut anywhere; and the chunks libvips' own saver writes.
#include "platform/ImageEncoding.h"
#include "platform/PngWriter.h"
#include "platform/VipsBridge.h"
#include "support/PhotoFixtures.h"
#include "support/WriterFixtures.h"

#include <QImage>
#include <gtest/gtest.h>
#include <vector>

using vips::VImage;

namespace {

QByteArray pngOf(const VImage& in) {
    return encoding::savedBytes([&](const vips::VTarget& target) { encoding::savePng(in, target); });
}

struct Shape {
    int width, height, bands;
};

class PngWriterPixels : public ::testing::TestWithParam<Shape> {};

TEST_P(PngWriterPixels, ComeBackExactly) {
    const Shape shape = GetParam();
    const VImage in = bandPattern(shape.width, shape.height, shape.bands);
    const QByteArray png = pngOf(in);
    const VImage out = decodedAtOnce(png);
    ASSERT_EQ(out.width(), shape.width);
    ASSERT_EQ(out.height(), shape.height);
    ASSERT_EQ(out.bands(), shape.bands);
    EXPECT_EQ((out.cast(VIPS_FORMAT_INT) - in.cast(VIPS_FORMAT_INT)).abs().max(), 0.0);
    // Another reader: Qt's, through its own PNG decoder.
    const QImage read = QImage::fromData(png, "PNG");
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.size(), QSize(shape.width, shape.height));
    const int x = shape.width - 1, y = shape.height - 1;
    EXPECT_EQ(shape.bands >= 3 ? qRed(read.pixel(x, y)) : qGray(read.pixel(x, y)), int(in.getpoint(x, y)[0]));
}

// One row; exactly one run of rows; runs and a row more, in every band count.
INSTANTIATE_TEST_SUITE_P(Shapes, PngWriterPixels,
                         ::testing::Values(Shape{37, 1, 3}, Shape{64, 128, 3}, Shape{301, 257, 1}, Shape{301, 257, 2},
                                           Shape{301, 257, 3}, Shape{50, 700, 4}));

TEST(PngWriter, WritesTheProfileXmpAndExifOnlyWhenGivenAndTheResolution) {
    const VImage plain = bandPattern(20, 300, 3);
    const QByteArray profile = photo::displayP3Profile(), exif = photo::exifBlock(1), xmp = photo::xmpPacket(1);
    const VImage out = decodedAtOnce(pngOf(photo::withMetadata(plain, profile, exif, xmp)));
    EXPECT_EQ(blobOf(out, VIPS_META_ICC_NAME), profile);
    EXPECT_EQ(blobOf(out, VIPS_META_XMP_NAME), xmp);
    // The chunk holds the block without JPEG's "Exif\0\0" in front.
    EXPECT_EQ(blobOf(out, VIPS_META_EXIF_NAME), exif.mid(6));
    EXPECT_DOUBLE_EQ(out.xres(), 1.0);

    const VImage bare = decodedAtOnce(pngOf(plain));
    for (const char* field : {VIPS_META_ICC_NAME, VIPS_META_XMP_NAME, VIPS_META_EXIF_NAME})
        EXPECT_EQ(bare.get_typeof(field), GType(0)) << field;
}

}  // namespace
