/*
 * Checks that a file cut short is still decoded as far as its data goes and is marked as damaged,
 * while one cut inside its header is refused. For each case the fixture writes the whole file and
 * a shortened copy, and the tests decode both, so the intact image serves as the reference for the
 * damaged one. The same marking is checked for decoding to a smaller size.
 */
#include "platform/ImageCodec.h"
#include "platform/Trace.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <functional>
#include <glib.h>
#include <gtest/gtest.h>
#include <vips/vips8>

using vips::VImage;

namespace {

constexpr int kWide = 240, kHigh = 160;

// Noise, so a cut PNG keeps only part of its rows; a smooth ramp, so a JPEG cut at 1,000
// bytes still holds its first rows.
VImage noise() {
    // Each call makes its own noise image, so the three bands differ.
    const auto band = [] { return VImage::gaussnoise(kWide, kHigh).cast(VIPS_FORMAT_UCHAR); };
    return VImage::bandjoin(std::vector<VImage>{band(), band(), band()});
}

VImage ramp() {
    // x reaches 239 and y 159, so the cast to 8 bits loses nothing but the half in the third band.
    const VImage xy = VImage::xyz(kWide, kHigh);
    const VImage x = xy.extract_band(0), y = xy.extract_band(1);
    return VImage::bandjoin(std::vector<VImage>{x, y, (x + y) * 0.5}).cast(VIPS_FORMAT_UCHAR);
}

QByteArray encoded(const VImage& image, const char* suffix) {
    void* data = nullptr;
    size_t size = 0;
    image.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .write_to_buffer(suffix, &data, &size, VImage::option()->set("strip", true));
    // The QByteArray makes its own copy, so the buffer that libvips allocated can be freed
    // straight after.
    QByteArray bytes(static_cast<const char*>(data), qsizetype(size));
    g_free(data);
    return bytes;
}

QByteArray qtEncoded(const char* format) {
    QImage image(kWide, kHigh, QImage::Format_RGB888);
    for (int y = 0; y < kHigh; ++y)
        for (int x = 0; x < kWide; ++x) image.setPixel(x, y, qRgb(x, y, (x * y) & 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

struct Damage {
    const char* label;
    const char* name;
    std::function<QByteArray()> whole;
    double kept;  // bytes kept; below 1, that share of the file
    // Must lie in the part stored first: row 0 for JPEG and PNG, but the last row, 159, for a
    // bottom-up BMP.
    int keptRow;  // a row the cut file still holds
};

std::ostream& operator<<(std::ostream& out, const Damage& d) { return out << d.label; }

class DamagedSource : public ::testing::TestWithParam<Damage> {
protected:
    // The whole file and the cut one, in a folder of the test's own.
    void SetUp() override {
        // Called once, and both files come from the same bytes. A second call could give other
        // noise, and the rows would no longer match.
        const QByteArray bytes = GetParam().whole();
        const double kept = GetParam().kept;
        // A kept value of 1000 is a byte count, while 0.5 keeps half the file. The assertion below
        // makes sure that something is really cut off.
        const qsizetype cut = qsizetype(kept < 1 ? kept * double(bytes.size()) : kept);
        ASSERT_LT(cut, bytes.size());
        whole = folder.write(QStringLiteral("whole-") + GetParam().name, bytes);
        cutOff = folder.write(QStringLiteral("cut-") + GetParam().name, bytes.left(cut));
    }
    TempFolder folder;
    QString whole, cutOff;
};

TEST_P(DamagedSource, IsReadAsFarAsItGoesAndMarked) {
    trace::Capture quiet;
    const ImagePtr intact = decodeImageFile(whole);
    ASSERT_TRUE(intact);
    EXPECT_FALSE(intact->damaged());

    const ImagePtr damaged = decodeImageFile(cutOff);
    ASSERT_TRUE(damaged);
    EXPECT_TRUE(damaged->damaged());
    EXPECT_EQ(damaged->pixels().size(), QSize(kWide, kHigh));
    // Both rows are converted to one pixel format, so the comparison is about colours and not
    // about how each image is stored.
    const auto row = [](const ImagePtr& image, int y) {
        return image->pixels().copy(0, y, kWide, 1).convertToFormat(QImage::Format_RGBX8888);
    };
    EXPECT_EQ(row(damaged, GetParam().keptRow), row(intact, GetParam().keptRow));
}

TEST_P(DamagedSource, IsMarkedWhenDecodedForASmallerSize) {
    trace::Capture quiet;
    // Receives the image's full size and returns the size wanted. The rows are not compared here,
    // only the damage mark.
    const auto half = [](QSizeF size) { return size / 2; };
    const ImagePtr intact = decodeImageFileForSize(whole, half);
    ASSERT_TRUE(intact);
    EXPECT_FALSE(intact->damaged());
    const ImagePtr damaged = decodeImageFileForSize(cutOff, half);
    ASSERT_TRUE(damaged);
    EXPECT_TRUE(damaged->damaged());
}

// The images are made by functions that run in SetUp(), not while the cases are being registered.
INSTANTIATE_TEST_SUITE_P(Each, DamagedSource,
                         ::testing::Values(Damage{"JpegCutAt1000", "photo.jpg", [] { return encoded(ramp(), ".jpg"); }, 1000, 0},
                                           Damage{"PngCutInHalf", "photo.png", [] { return encoded(noise(), ".png"); }, 0.5, 0},
                                           // Stored bottom row first.
                                           Damage{"BmpCutInHalf", "photo.bmp", [] { return qtEncoded("bmp"); },
                                                  0.5, kHigh - 1}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(DamagedSource, AFileCutInsideItsHeaderIsRefused) {
    TempFolder folder;
    // Forty bytes are too few for the JPEG header, so there is no picture size to fill in. The
    // result is null with a single message naming the file, not an image marked as damaged.
    const QString path = folder.write("header.jpg", encoded(ramp(), ".jpg").left(40));
    trace::Capture capture;
    EXPECT_FALSE(decodeImageFile(path));
    ASSERT_EQ(capture.logMessages().size(), 1);
    EXPECT_TRUE(capture.logMessages().first().startsWith("Cannot open " + path + ": not a readable JPEG file"));
}

}  // namespace
