// Decoding straight to a smaller size: same checks and orientation as the full decode,
// same size and close to the same pixels as decoding whole and resizing.
#include "editing/core/Transforms.h"
#include "platform/ImageCodec.h"
#include "platform/VipsBridge.h"
#include "platform/Trace.h"
#include "support/TestSupport.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <gtest/gtest.h>
#include <vips/vips8>

using vips::VImage;

namespace {

VImage noise(int width, int height, double sigma, int seed) {
    return VImage::gaussnoise(width, height, VImage::option()->set("sigma", sigma)->set("seed", seed));
}

// A smooth, photo-like picture: low-frequency colour with some grain, the same every time.
VImage photoLike(int width, int height) {
    // One sample per 40 pixels and one extra, so the enlarged picture is never smaller than the
    // crop: 1200 wide gives 31 samples, or 1240 pixels. A seed for each band keeps the colours
    // independent.
    const int w = width / 40 + 1, h = height / 40 + 1;
    const VImage colour = VImage::bandjoin({noise(w, h, 60, 1), noise(w, h, 60, 2), noise(w, h, 60, 3)});
    const VImage smooth = colour.resize(40).crop(0, 0, width, height);
    return (smooth + noise(width, height, 6, 4))
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

QString saved(const TempFolder& folder, const QString& name, const VImage& image) {
    const QString path = folder.file(name);
    image.write_to_file(QFile::encodeName(path).constData());
    return path;
}

struct Reduction {
    const char* label;
    const char* name;
    QSize source;
    // May be fractional; the decoder rounds each side.
    QSizeF target;
};

std::ostream& operator<<(std::ostream& out, const Reduction& r) { return out << r.label; }

class ThumbnailReduction : public ::testing::TestWithParam<Reduction> {};

// JPEG factors on both sides of the shrink-on-load steps, a PNG (no shrink-on-load), and a
// size with another proportion.
INSTANTIATE_TEST_SUITE_P(
    Each, ThumbnailReduction,
    ::testing::Values(Reduction{"JpegBy3", "a.jpg", {1200, 900}, {400, 300}},
                      Reduction{"JpegBy5", "b.jpg", {2000, 1500}, {400, 300}},
                      Reduction{"JpegBy10", "c.jpg", {2000, 1000}, {200, 100}},
                      Reduction{"JpegOtherProportion", "d.jpg", {1600, 1200}, {300, 500}},
                      Reduction{"Png", "e.png", {900, 600}, {301.5f, 200.25f}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_P(ThumbnailReduction, GivesTheRoundedSizeAndTheFullDecodesPixels) {
    const Reduction& r = GetParam();
    TempFolder folder;
    const QString path = saved(folder, r.name, photoLike(r.source.width(), r.source.height()));
    trace::Capture quiet;
    QSizeF asked;
    int calls = 0;
    // The callback is asked once, with the full size of the source, and its answer decides how far
    // the decoder may reduce. The test records both the question and the number of calls.
    const ImagePtr fast = decodeImageFileForSize(path, [&](QSizeF size) {
        asked = size;
        ++calls;
        return r.target;
    });
    ASSERT_TRUE(fast);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(asked, QSizeF(r.source));
    // lround takes halves away from zero: 301.5 x 200.25 becomes 302 x 200.
    EXPECT_EQ(fast->pixels().size(), QSize(std::lround(r.target.width()), std::lround(r.target.height())));

    const ImagePtr whole = decodeImageFile(path);
    ASSERT_TRUE(whole);
    const ImagePtr reference = resizeImage(*whole, float(r.target.width()), float(r.target.height()));
    // Not expected to be equal: shrinking while loading and resizing afterwards filter
    // differently, so the mean difference only has to stay below 1.0.
    EXPECT_LT(meanDifference(fast->pixels(), reference->pixels()), 1.0);
}

// A JPEG takes libvips' thumbnail steps with our own horizontal reduction: libvips'
// thumbnail pixels exactly, through each shrink-on-load step, a turn, grey and CMYK.
struct JpegCase {
    const char* label;
    QSize source;
    QSize target;  // upright
    int orientation;
    VipsInterpretation space;
};

std::ostream& operator<<(std::ostream& out, const JpegCase& c) { return out << c.label; }

class JpegThumbnail : public ::testing::TestWithParam<JpegCase> {};

// By11Turned is stored as 2200 x 1000 and orientation 6 turns it by a quarter, so upright it is
// 1000 x 2200 and is reduced about 11 times to 91 x 200.
INSTANTIATE_TEST_SUITE_P(
    Each, JpegThumbnail,
    ::testing::Values(JpegCase{"By3", {1200, 900}, {400, 300}, 1, VIPS_INTERPRETATION_sRGB},
                      JpegCase{"By11Turned", {2200, 1000}, {91, 200}, 6, VIPS_INTERPRETATION_sRGB},
                      JpegCase{"ExactSizeMirrored", {1600, 1000}, {640, 480}, 2, VIPS_INTERPRETATION_sRGB},
                      JpegCase{"Grey", {900, 700}, {250, 200}, 1, VIPS_INTERPRETATION_B_W},
                      JpegCase{"Cmyk", {800, 600}, {200, 150}, 1, VIPS_INTERPRETATION_CMYK}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_P(JpegThumbnail, GivesLibvipsThumbnailPixels) {
    const JpegCase& c = GetParam();
    VImage picture = photoLike(c.source.width(), c.source.height());
    if (c.space == VIPS_INTERPRETATION_B_W) picture = picture.colourspace(VIPS_INTERPRETATION_B_W);
    // Not a colour conversion: a third of the first band is added as a fourth and the result is
    // only labelled CMYK, which is enough to make the saver write four bands.
    if (c.space == VIPS_INTERPRETATION_CMYK)
        picture = picture.bandjoin(picture[0] / 3).cast(VIPS_FORMAT_UCHAR).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_CMYK));
    picture.set(VIPS_META_ORIENTATION, c.orientation);
    TempFolder folder;
    const QString path = saved(folder, "photo.jpg", picture);

    const ImagePtr ours = decodeImageFileForSize(path, [&](QSizeF) { return QSizeF(c.target); });
    ASSERT_TRUE(ours);
    // VIPS_SIZE_FORCE drops the proportions, as the decoder must: 1600 x 1000 to 640 x 480 reduces
    // by 2.5 across and about 2.08 down. toRgbBands brings grey and CMYK to the three bands
    // compared below.
    const VImage expected = toRgbBands(VImage::thumbnail(QFile::encodeName(path).constData(), c.target.width(),
                                                         VImage::option()->set("height", c.target.height())->set("size", VIPS_SIZE_FORCE)));
    const QImage pixels = ours->pixels().convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(pixels.size(), QSize(expected.width(), expected.height()));
    ASSERT_EQ(expected.bands(), 3);
    size_t size = 0;
    void* data = expected.write_to_memory(&size);
    const std::string expectedBytes(static_cast<const char*>(data), size);
    // write_to_memory hands over a buffer that the caller must free, so the bytes are copied into
    // a string first.
    g_free(data);
    std::string ourBytes;
    // Copied row by row because QImage pads each line to four bytes and libvips does not: a row of
    // 91 pixels has 273 bytes but takes 276.
    for (int y = 0; y < pixels.height(); ++y)
        ourBytes.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), size_t(pixels.width()) * 3);
    EXPECT_TRUE(ourBytes == expectedBytes);
}

// Stored with four quarters, red, blue (top) and green, yellow (bottom), and an EXIF
// orientation: where each quarter must land once the image is upright, read left to right
// and top to bottom.
struct Turn {
    int orientation;
    const char* quarters;
};

std::ostream& operator<<(std::ostream& out, const Turn& t) { return out << t.orientation; }

class ThumbnailOrientation : public ::testing::TestWithParam<Turn> {};

// Orientation 6 as an example: the stored rows RB and GY are turned clockwise, which brings the
// left column up as the top row, G then R, and leaves Y and B below: GRYB.
INSTANTIATE_TEST_SUITE_P(Each, ThumbnailOrientation,
                         ::testing::Values(Turn{1, "RBGY"}, Turn{2, "BRYG"}, Turn{3, "YGBR"}, Turn{4, "GYRB"},
                                           Turn{5, "RGBY"}, Turn{6, "GRYB"}, Turn{7, "YBGR"}, Turn{8, "BYRG"}),
                         [](const auto& info) { return "Orientation" + std::to_string(info.param.orientation); });

// The quarters of `image` as letters, each told by the nearest of the four colours.
std::string quartersOf(const QImage& image) {
    static const std::pair<char, QColor> colours[] = {
        {'R', QColor(220, 30, 30)}, {'B', QColor(30, 30, 220)}, {'G', QColor(30, 200, 30)}, {'Y', QColor(230, 220, 30)}};
    std::string letters;
    // The points lie in the middle of each quarter, away from the edges where JPEG and resizing
    // mix colours. For 40 x 30 they are x = 10 and 30, y = 7 and 22.
    for (const QPoint quarter : {QPoint(1, 1), QPoint(3, 1), QPoint(1, 3), QPoint(3, 3)}) {
        const QColor c = image.pixelColor(image.width() * quarter.x() / 4, image.height() * quarter.y() / 4);
        // The sum of the channel differences; an exact match is not to be expected, as JPEG shifts
        // the colours slightly.
        const auto distance = [&](const QColor& k) {
            return std::abs(c.red() - k.red()) + std::abs(c.green() - k.green()) + std::abs(c.blue() - k.blue());
        };
        letters += std::min_element(std::begin(colours), std::end(colours), [&](const auto& x, const auto& y) {
                       return distance(x.second) < distance(y.second);
                   })->first;
    }
    return letters;
}

TEST_P(ThumbnailOrientation, AsksWithTheUprightSizeAndTurnsTheImage) {
    const auto filled = [](std::vector<double> colour) {
        return (VImage::black(80, 60) + colour).cast(VIPS_FORMAT_UCHAR).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    };
    // Four tiles of 80 x 60 make a picture of 160 x 120, wider than high, so a swap of the sides
    // shows in its size.
    VImage stored = filled({220, 30, 30}).join(filled({30, 30, 220}), VIPS_DIRECTION_HORIZONTAL)
                        .join(filled({30, 200, 30}).join(filled({230, 220, 30}), VIPS_DIRECTION_HORIZONTAL), VIPS_DIRECTION_VERTICAL);
    stored.set(VIPS_META_ORIENTATION, GetParam().orientation);
    TempFolder folder;
    const QString path = saved(folder, "turned.jpg", stored);
    // Orientations 5 to 8 exchange width and height.
    const QSize upright = GetParam().orientation >= 5 ? QSize(120, 160) : QSize(160, 120);

    QSizeF asked;
    const ImagePtr image = decodeImageFileForSize(path, [&](QSizeF size) {
        asked = size;
        // Works on the upright size: 120 x 160 gives 30 x 40. An answer for the stored sides would
        // fail the size check below.
        return size / 4;
    });
    ASSERT_TRUE(image);
    EXPECT_EQ(asked, QSizeF(upright));
    ASSERT_EQ(image->pixels().size(), upright / 4);
    EXPECT_EQ(quartersOf(image->pixels()), GetParam().quarters);

    const ImagePtr whole = decodeImageFile(path);   // the full decode turns it the same way
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->pixels().size(), upright);
    EXPECT_EQ(quartersOf(whole->pixels()), GetParam().quarters);
}

TEST(ThumbnailDecode, KeepsTransparentPixelsClear) {
    // setPixelColor needs an alpha channel to store transparency in, hence the conversion first.
    QImage picture = solidImage(200, 100, QColor(200, 30, 30)).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x) picture.setPixelColor(x, y, Qt::transparent);
    TempFolder folder;
    const QString path = folder.saveImage("half.png", picture, "png");
    const ImagePtr image = decodeImageFileForSize(path, [](QSizeF) { return QSizeF(50, 25); });
    ASSERT_TRUE(image);
    ASSERT_TRUE(image->hasAlpha());
    // At a quarter of the size the edge between the halves lies at x = 25, so 45 and 5 are both
    // far from the pixels where the resize mixes them.
    EXPECT_EQ(image->pixels().pixelColor(45, 12).alpha(), 0);
    const QColor solid = image->pixels().pixelColor(5, 12);
    EXPECT_EQ(solid.alpha(), 255);
    EXPECT_NEAR(solid.red(), 200, 2);
}

// Not a reduction: the whole image, at its own size, for the caller to resize.
struct WholeDecode {
    const char* label;
    const char* format;
    QSizeF target;
};

std::ostream& operator<<(std::ostream& out, const WholeDecode& w) { return out << w.label; }

class ThumbnailWhole : public ::testing::TestWithParam<WholeDecode> {};

// OneSideLarger is narrower than 60 but taller than 40, and so counts as no reduction. The BMP
// asks for a real half, 30 x 20, and is still decoded whole.
INSTANTIATE_TEST_SUITE_P(Each, ThumbnailWhole,
                         ::testing::Values(WholeDecode{"Enlargement", "png", {120, 80}},
                                           WholeDecode{"OneSideLarger", "jpg", {30, 200}},
                                           WholeDecode{"SameSize", "png", {60, 40}},
                                           WholeDecode{"Zero", "png", {0, 0}},
                                           WholeDecode{"NotANumber", "jpg", {std::nan(""), 20}},
                                           WholeDecode{"Bmp", "bmp", {30, 20}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_P(ThumbnailWhole, DecodesEverything) {
    TempFolder folder;
    const QString path = folder.saveImage(QStringLiteral("x.") + GetParam().format, solidImage(60, 40, Qt::green), GetParam().format);
    int calls = 0;
    const ImagePtr image = decodeImageFileForSize(path, [&](QSizeF size) {
        ++calls;
        EXPECT_EQ(size, QSizeF(60, 40));
        return GetParam().target;
    });
    // Zero and NaN sizes do not fail either: the caller gets the full 60 x 40, so it must look at
    // the size it receives and not take its own answer for granted.
    ASSERT_TRUE(image);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(image->pixels().size(), QSize(60, 40));
}

TEST(ThumbnailDecode, RefusesLikeTheFullDecodeBeforeAskingForASize) {
    TempFolder folder;
    // Declares 100000 x 100000, ten thousand million pixels, so the refusal has to come from the
    // declared size before any pixel is decoded.
    const QString vast = folder.write("v.png", pngHeaderDeclaring(100000, 100000));
    // SVG text under a JPEG name: the content decides, not the suffix.
    const QString svg = folder.write("s.jpg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="9" height="9"/>)");
    for (const QString& path : {vast, svg, folder.file("missing.jpg"), folder.mkdir("folder.png")}) {
        // A new capture for each file, so the count below is that file's own: one message per
        // refusal.
        trace::Capture capture;
        bool asked = false;
        EXPECT_FALSE(decodeImageFileForSize(path, [&](QSizeF) {
            asked = true;
            return QSizeF(1, 1);
        })) << path.toStdString();
        EXPECT_FALSE(asked);
        ASSERT_EQ(capture.logMessages().size(), 1);
        EXPECT_TRUE(capture.logMessages()[0].startsWith("Cannot open " + path + ": "));
    }
}

}  // namespace
