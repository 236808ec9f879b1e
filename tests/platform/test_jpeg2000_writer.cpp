// The JPEG 2000 writer: libvips' own file byte for byte wherever both code alike; at the
// highest qualities a smaller file that decodes to libvips' picture but for rounding noise.
#include "platform/ImageEncoding.h"
#include "platform/Jpeg2000Writer.h"
#include "support/WriterFixtures.h"

#include <cmath>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using vips::VImage;

namespace {

QByteArray jp2Of(const VImage& in, int quality, bool lossless) {
    return encoding::savedBytes(
        [&](const vips::VTarget& target) { encoding::saveJpeg2000(in, quality, lossless, target); });
}

QByteArray libvipsJp2Of(const VImage& in, int quality, bool lossless) {
    void* data = nullptr;
    size_t size = 0;
    in.write_to_buffer(".jp2", &data, &size, VImage::option()->set("Q", quality)->set("lossless", lossless));
    QByteArray bytes(static_cast<const char*>(data), qsizetype(size));
    g_free(data);
    return bytes;
}

// Smooth shading under fine grain, as in a photo: the last bit planes hold only the grain.
VImage photoLike(int width, int height, int bands) {
    const VImage xyz = VImage::xyz(width, height);
    std::vector<VImage> planes;
    for (int band = 0; band < bands; ++band) {
        const VImage shade = xyz[0] * (120.0 / width) + xyz[1] * (80.0 / height) + 20 * band;
        planes.push_back(shade + VImage::gaussnoise(width, height, VImage::option()->set("sigma", 6.0)->set("seed", band)));
    }
    return VImage::bandjoin(planes).cast(VIPS_FORMAT_UCHAR).copy(
        VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

double psnr(const VImage& a, const VImage& b) {
    const VImage difference = a.cast(VIPS_FORMAT_FLOAT) - b.cast(VIPS_FORMAT_FLOAT);
    return 10 * std::log10(255.0 * 255.0 / (difference * difference).avg());
}

struct Case {
    int width, height, bands, quality;
    bool lossless;
};

class Jpeg2000AsLibvips : public ::testing::TestWithParam<Case> {};

TEST_P(Jpeg2000AsLibvips, WritesTheSameBytes) {
    const Case c = GetParam();
    const VImage in = bandPattern(c.width, c.height, c.bands);
    const QByteArray ours = jp2Of(in, c.quality, c.lossless);
    EXPECT_GT(ours.size(), 100);
    EXPECT_TRUE(ours == libvipsJp2Of(in, c.quality, c.lossless));
}

// Lossless: one row; tiles cut at the right and the bottom; alpha. Lossy: three by two
// tiles; alpha just under the highest target.
INSTANTIATE_TEST_SUITE_P(Shapes, Jpeg2000AsLibvips,
                         ::testing::Values(Case{37, 1, 3, 100, true}, Case{700, 530, 3, 75, true},
                                           Case{300, 90, 4, 75, true}, Case{1100, 600, 3, 40, false},
                                           Case{64, 64, 4, encoding::kJpeg2000HighestTarget - 1, false}));

TEST(Jpeg2000HighQualities, AreOneSmallerFileAsGoodToTheEye) {
    for (const int bands : {3, 4}) {
        SCOPED_TRACE(bands);
        const VImage in = photoLike(700, 600, bands);
        const QByteArray held = jp2Of(in, encoding::kJpeg2000HighestTarget, false);
        EXPECT_TRUE(jp2Of(in, 75, false) == held);
        EXPECT_TRUE(jp2Of(in, 99, false) == held);

        const QByteArray libvips = libvipsJp2Of(in, 75, false);
        EXPECT_LT(held.size(), libvips.size());
        const VImage ours = decodedAtOnce(held), theirs = decodedAtOnce(libvips);
        ASSERT_EQ(ours.bands(), bands);
        EXPECT_GT(psnr(ours, theirs), 55.0);
        EXPECT_GT(psnr(ours, in), psnr(theirs, in) - 0.5);
    }
}

// The batch's workers each run libvips on one thread; the viewer runs it on all cores.
TEST(Jpeg2000Threads, OneThreadOrSeveralWriteTheSameFile) {
    const int threads = vips_concurrency_get();
    const VImage in = photoLike(1100, 600, 3);
    for (const int quality : {40, 75}) {
        SCOPED_TRACE(quality);
        vips_concurrency_set(1);
        const QByteArray single = jp2Of(in, quality, false);
        vips_concurrency_set(3);
        const QByteArray several = jp2Of(in, quality, false);
        EXPECT_TRUE(single == several);
    }
    vips_concurrency_set(threads);
}

TEST(Jpeg2000WriterInput, AnythingButEightBitRgbOrRgbaIsRefused) {
    EXPECT_THROW(jp2Of(bandPattern(8, 8, 3).cast(VIPS_FORMAT_USHORT), 75, false), vips::VError);
    EXPECT_THROW(jp2Of(bandPattern(8, 8, 3)[0], 75, false), vips::VError);
}

TEST(Jpeg2000WriterFailure, AFullDiskIsAnErrorRatherThanAHang) {
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    {
        const vips::VTarget target = vips::VTarget::new_to_descriptor(full);
        EXPECT_THROW(encoding::saveJpeg2000(photoLike(600, 600, 3), 75, false, target), vips::VError);
    }
    vips_error_clear();
    ::close(full);
}

}  // namespace
