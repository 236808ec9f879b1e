// The TIFF writer: every pixel back in place whatever the strips' cut, and the tags
// libvips' own saver writes, read back with libtiff.
#include "platform/ImageEncoding.h"
#include "platform/TiffTarget.h"
#include "platform/TiffWriter.h"
#include "platform/VipsBridge.h"
#include "support/PhotoFixtures.h"
#include "support/WriterFixtures.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using vips::VImage;

namespace {

// Saves into memory. An error from saveTiff() passes through to the caller, which the refusal test
// relies on.
QByteArray tiffOf(const VImage& in) {
    return encoding::savedBytes([&](const vips::VTarget& target) { encoding::saveTiff(in, target); });
}

struct Shape {
    int width, height, bands;
};

class TiffWriterPixels : public ::testing::TestWithParam<Shape> {};

TEST_P(TiffWriterPixels, ComeBackExactly) {
    const Shape shape = GetParam();
    // The pattern depends only on the shape asked for, so the input serves as the expected output.
    const VImage in = bandPattern(shape.width, shape.height, shape.bands);
    const VImage out = decodedAtOnce(tiffOf(in));
    ASSERT_EQ(out.width(), shape.width);
    ASSERT_EQ(out.height(), shape.height);
    ASSERT_EQ(out.bands(), shape.bands);
    // Both sides are widened to int first, so the difference keeps its sign whatever the formats
    // are.
    EXPECT_EQ((out.cast(VIPS_FORMAT_INT) - in.cast(VIPS_FORMAT_INT)).abs().max(), 0.0);
}

// One row; exactly one strip; two strips and one row more; many strips with alpha.
INSTANTIATE_TEST_SUITE_P(Shapes, TiffWriterPixels,
                         ::testing::Values(Shape{37, 1, 3}, Shape{64, 128, 3}, Shape{301, 257, 3}, Shape{50, 700, 4}));

// libtiff's view of the main directory.
struct Directory {
    // The widths matter: TIFFGetField takes untyped pointers and writes 16 bits, 32 bits or a
    // float as the tag demands. A tag that is absent leaves its zero here.
    uint16_t compression = 0, predictor = 0, orientation = 0, unit = 0;
    uint32_t rowsPerStrip = 0;
    float xres = 0, yres = 0;
    std::vector<uint16_t> extraSamples;
};

// Copies the bytes into a memory target, because tifftarget::open() reads through a target and not
// from a buffer.
Directory directoryOf(const QByteArray& bytes) {
    const vips::VTarget target = vips::VTarget::new_to_memory();
    vips_target_write(target.get_target(), bytes.constData(), size_t(bytes.size()));
    // Declared before the TIFF handle, so it is destroyed after it: the handle works through this
    // object until it closes.
    tifftarget::TargetFile file{target.get_target(), {}};
    const tifftarget::TiffPtr tiff = tifftarget::open(file, "r");
    Directory d;
    // A file that does not open gives an all-zero directory, which the tests' comparisons then
    // report.
    if (!tiff) return d;
    TIFFGetField(tiff.get(), TIFFTAG_COMPRESSION, &d.compression);
    TIFFGetField(tiff.get(), TIFFTAG_PREDICTOR, &d.predictor);
    TIFFGetField(tiff.get(), TIFFTAG_ORIENTATION, &d.orientation);
    TIFFGetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, &d.rowsPerStrip);
    TIFFGetField(tiff.get(), TIFFTAG_RESOLUTIONUNIT, &d.unit);
    TIFFGetField(tiff.get(), TIFFTAG_XRESOLUTION, &d.xres);
    TIFFGetField(tiff.get(), TIFFTAG_YRESOLUTION, &d.yres);
    uint16_t count = 0;
    uint16_t* extra = nullptr;
    // The array belongs to libtiff and lives no longer than the handle, so it is copied. Without
    // the tag the list stays empty.
    if (TIFFGetField(tiff.get(), TIFFTAG_EXTRASAMPLES, &count, &extra)) d.extraSamples.assign(extra, extra + count);
    return d;
}

TEST(TiffWriterTags, DeflateOverDifferencingInStripsOf128RowsUpright) {
    // 300 rows take more than two strips (128, 128 and 44), and the fourth band calls for an extra
    // sample.
    const Directory d = directoryOf(tiffOf(bandPattern(40, 300, 4)));
    EXPECT_EQ(d.compression, COMPRESSION_ADOBE_DEFLATE);
    EXPECT_EQ(d.predictor, PREDICTOR_HORIZONTAL);
    EXPECT_EQ(d.rowsPerStrip, 128u);
    EXPECT_EQ(d.orientation, ORIENTATION_TOPLEFT);
    EXPECT_EQ(d.extraSamples, std::vector<uint16_t>{EXTRASAMPLE_UNASSALPHA});
}

TEST(TiffWriterTags, ResolutionPerCentimetreUnlessTheImageSaysInches) {
    const Directory plain = directoryOf(tiffOf(bandPattern(8, 8, 3)));
    EXPECT_EQ(plain.unit, RESUNIT_CENTIMETER);
    EXPECT_FLOAT_EQ(plain.xres, 10.0f);   // one pixel a millimetre
    EXPECT_FLOAT_EQ(plain.yres, 10.0f);

    // libvips holds resolution in pixels per millimetre whatever the unit: 300 / 25.4 is about
    // 11.81, which the writer has to turn back into 300 per inch. The two axes differ so that a
    // swap would show.
    VImage inches = bandPattern(8, 8, 3).copy(VImage::option()->set("xres", 300 / 25.4)->set("yres", 150 / 25.4));
    inches.set("resolution-unit", "in");
    const Directory d = directoryOf(tiffOf(inches));
    EXPECT_EQ(d.unit, RESUNIT_INCH);
    // Not exact, as the value has been through a division and a float.
    EXPECT_NEAR(d.xres, 300.0f, 0.01);
    EXPECT_NEAR(d.yres, 150.0f, 0.01);
}

TEST(TiffWriterTags, ProfileAndXmpWhenTheImageCarriesThem) {
    // An image without metadata must give a file without it, or the checks below would prove
    // little.
    const VImage bare = decodedAtOnce(tiffOf(bandPattern(8, 8, 3)));
    EXPECT_TRUE(blobOf(bare, VIPS_META_ICC_NAME).isEmpty());
    EXPECT_TRUE(blobOf(bare, VIPS_META_XMP_NAME).isEmpty());

    const QByteArray xmp = photo::xmpPacket(1);
    const VImage in = photo::withMetadata(bandPattern(8, 8, 3), photo::displayP3Profile(), {}, xmp);
    const VImage out = decodedAtOnce(tiffOf(in));
    EXPECT_EQ(blobOf(out, VIPS_META_ICC_NAME), photo::displayP3Profile());
    EXPECT_EQ(blobOf(out, VIPS_META_XMP_NAME), blobOf(in, VIPS_META_XMP_NAME));
}

TEST(TiffWriterInput, AnythingButEightBitRgbOrRgbaIsRefused) {
    // One input breaks one condition each: three bands of 16 bits, then 8 bits in a single band.
    EXPECT_THROW(tiffOf(bandPattern(8, 8, 3).cast(VIPS_FORMAT_USHORT)), vips::VError);
    EXPECT_THROW(tiffOf(bandPattern(8, 8, 3)[0]), vips::VError);
}

}  // namespace
