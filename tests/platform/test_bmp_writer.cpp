// The BMP writer: rows bottom up in blue-green-red, each padded to 4 bytes, read back by
// Qt's BMP reader pixel for pixel.
#include "platform/BmpWriter.h"
#include "platform/ImageEncoding.h"

#include <QImage>
#include <QtEndian>
#include <glib.h>
#include <gtest/gtest.h>
#include <memory>

using vips::VImage;

namespace {

// Every pixel different from its neighbours and in each band.
VImage pattern(int width, int height) {
    const VImage x = VImage::xyz(width, height)[0], y = VImage::xyz(width, height)[1];
    return VImage::bandjoin({(x * 7 + y * 3) % 256, (x * 2 + y * 11 + 40) % 256, (x * 5 + y + 90) % 256})
        .cast(VIPS_FORMAT_UCHAR);
}

QByteArray bmpOf(const VImage& in) {
    return encoding::savedBytes([&](const vips::VTarget& target) { encoding::saveBmp(in, target); });
}

class BmpWriterShapes : public ::testing::TestWithParam<QSize> {};

TEST_P(BmpWriterShapes, ReadBackPixelForPixel) {
    const QSize size = GetParam();
    const VImage in = pattern(size.width(), size.height());
    const QByteArray file = bmpOf(in);

    const qsizetype stride = (size.width() * 3 + 3) / 4 * 4;
    ASSERT_EQ(file.size(), 54 + stride * size.height());
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 2), quint32(file.size()));
    EXPECT_EQ(qFromLittleEndian<quint16>(file.constData() + 28), 24) << "bits per pixel";

    const QImage read = QImage::fromData(file, "BMP");
    ASSERT_EQ(read.size(), size);
    size_t bytes = 0;
    const std::unique_ptr<uchar, decltype(&g_free)> pixels(static_cast<uchar*>(in.write_to_memory(&bytes)), g_free);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const uchar* p = pixels.get() + (size_t(y) * size_t(size.width()) + size_t(x)) * 3;
            ASSERT_EQ(read.pixel(x, y), qRgb(p[0], p[1], p[2])) << "at " << x << ", " << y;
        }
}

// Each of the four paddings (0 to 3 bytes), one row, and more rows than one area of libvips.
INSTANTIATE_TEST_SUITE_P(Paddings, BmpWriterShapes,
                         ::testing::Values(QSize(4, 3), QSize(1, 2), QSize(2, 1), QSize(3, 5), QSize(129, 300)));

TEST(BmpWriterInput, AnythingButEightBitRgbIsRefused) {
    EXPECT_THROW(bmpOf(pattern(4, 4).bandjoin_const({255})), vips::VError);
    EXPECT_THROW(bmpOf(pattern(4, 4).cast(VIPS_FORMAT_USHORT)), vips::VError);
}

}  // namespace
