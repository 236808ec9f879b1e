/*
 * Checks turning, flipping, greying and resizing against results worked out pixel by pixel, and
 * shrinking also against libvips' own resize. patterned() and solid() build the sources and at()
 * reads a pixel back as four numbers for comparison. The parameterised tests run turns, flips and
 * greying over every entry of kShapes, while the plain tests cover printed lines, untouched
 * sources, grey rounding, decoded files and resizing. A trace::Capture has to exist before the
 * transform whose output it collects.
 */
#include "editing/core/Transforms.h"
#include "platform/ImageCodec.h"
#include "platform/Trace.h"
#include "platform/VipsBridge.h"
#include "support/TestSupport.h"

#include <QFile>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vips/vips8>

using vips::VImage;

namespace {

using Rgba = std::array<int, 4>;

Rgba at(const Image& image, int x, int y) {
    // Both formats used here store four bytes a pixel in the order R, G, B, A or X, whatever the
    // machine's byte order. Nothing checks x and y, so they must lie inside the image.
    const uchar* p = image.pixels().constScanLine(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Neighbouring pixels differ in every band, so a pixel out of place shows.
Image patterned(QSize size, bool alpha) {
    // RGBX8888 expects its fourth byte to be 255, which is why the loop writes 255 there when
    // alpha is false.
    QImage pixels(size, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    for (int y = 0; y < size.height(); ++y) {
        uchar* p = pixels.scanLine(y);
        for (int x = 0; x < size.width(); ++x, p += 4) {
            p[0] = uchar(x);
            p[1] = uchar(y);
            p[2] = uchar(x * 31 + y * 17);
            // Values wrap at 256. In the 130 x 67 shape the alpha at (124, 66) is 256, stored as
            // 0, over a colour that is not black, so a move must carry even the colour of a clear
            // pixel.
            p[3] = alpha ? uchar(x + 2 * y) : 255;
        }
    }
    // The logical size differs from the pixel size by another factor on each axis, so mixing up
    // the two, or width and height, shows. 130 x 67 pixels become 195 x 16.75.
    return Image(pixels, QSizeF(size.width() * 1.5, size.height() * 0.25));
}

Image solid(QSize size, Rgba c) {
    return Image(solidImage(size.width(), size.height(), QColor(c[0], c[1], c[2], c[3])));
}

struct Shape {
    QSize size;
    bool alpha;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter, which
// would otherwise appear as raw bytes.
void PrintTo(const Shape& s, std::ostream* os) {
    *os << s.size.width() << "x" << s.size.height() << (s.alpha ? " RGBA" : " RGBX");
}

// Odd sizes, a single pixel, and sizes past the 64-pixel blocks and the two-thread split.
const Shape kShapes[] = {{{1, 1}, false}, {{3, 2}, false}, {{7, 5}, true},
                         {{2, 9}, false}, {{130, 67}, true}, {{640, 480}, false}};

class TransformShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(TransformShapes, QuarterTurnMovesEveryPixel) {
    const Image source = patterned(GetParam().size, GetParam().alpha);
    const int w = source.pixelsWide(), h = source.pixelsHigh();
    trace::Capture quiet;
    const ImagePtr cw = rotateImage(source, true);
    const ImagePtr ccw = rotateImage(source, false);
    for (const ImagePtr& turned : {cw, ccw}) {
        EXPECT_EQ(turned->pixels().size(), QSize(h, w));
        // A turn sets the logical size from the turned pixels and does not swap the old one: 3 x 2
        // pixels with logical size 4.5 x 0.5 become 2 x 3.
        EXPECT_EQ(turned->size(), QSizeF(h, w));
        EXPECT_EQ(turned->hasAlpha(), source.hasAlpha());
    }
    // The top-left corner goes to the top-right clockwise, to the bottom-left counter-clockwise.
    EXPECT_EQ(at(*cw, h - 1, 0), at(source, 0, 0));
    EXPECT_EQ(at(*ccw, 0, w - 1), at(source, 0, 0));
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            // In a 3 x 2 source, the pixel at column 2, row 0 goes to (1, 2) clockwise and to (0,
            // 0) counter-clockwise. ASSERT stops at the first wrong pixel, where EXPECT could
            // print hundreds of thousands of failures for 640 x 480.
            ASSERT_EQ(at(*cw, h - 1 - r, c), at(source, c, r)) << "row " << r << " column " << c;
            ASSERT_EQ(at(*ccw, r, w - 1 - c), at(source, c, r)) << "row " << r << " column " << c;
        }
}

TEST_P(TransformShapes, FourTurnsOrOneEachWayGiveTheSourceBack) {
    const Image source = patterned(GetParam().size, GetParam().alpha);
    trace::Capture quiet;
    for (bool clockwise : {true, false}) {
        ImagePtr image = rotateImage(source, clockwise);
        // Starts at 1 because the first quarter turn was made on the line above, which makes four
        // in all.
        for (int turn = 1; turn < 4; ++turn) image = rotateImage(*image, clockwise);
        // Only the pixels are compared: the logical size was replaced at the first turn and does
        // not come back.
        EXPECT_EQ(image->pixels(), source.pixels()) << (clockwise ? "clockwise" : "counter-clockwise");
    }
    EXPECT_EQ(rotateImage(*rotateImage(source, true), false)->pixels(), source.pixels());
}

TEST_P(TransformShapes, FlipMirrorsEveryPixel) {
    const Image source = patterned(GetParam().size, GetParam().alpha);
    const int w = source.pixelsWide(), h = source.pixelsHigh();
    const ImagePtr upsideDown = flipImage(source, true);
    const ImagePtr leftRight = flipImage(source, false);
    for (const ImagePtr& flipped : {upsideDown, leftRight}) {
        EXPECT_EQ(flipped->pixels().size(), source.pixels().size());
        // Unlike a turn, a flip keeps the logical size, fractions included.
        EXPECT_EQ(flipped->size(), source.size());
        EXPECT_EQ(flipped->hasAlpha(), source.hasAlpha());
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            ASSERT_EQ(at(*upsideDown, x, h - 1 - y), at(source, x, y)) << x << "," << y;
            ASSERT_EQ(at(*leftRight, w - 1 - x, y), at(source, x, y)) << x << "," << y;
        }
    EXPECT_EQ(flipImage(*upsideDown, true)->pixels(), source.pixels());
    EXPECT_EQ(flipImage(*leftRight, false)->pixels(), source.pixels());
}

TEST_P(TransformShapes, GreyKeepsTheSizesAndIsOpaque) {
    const Image source = patterned(GetParam().size, GetParam().alpha);
    const ImagePtr grey = rgb2grayscale(source);
    EXPECT_EQ(grey->pixels().size(), source.pixels().size());
    EXPECT_EQ(grey->size(), source.size());
    EXPECT_FALSE(grey->hasAlpha());
    // The last column and middle row stay in range even for the single-pixel shape, where both
    // come to 0.
    const int x = source.pixelsWide() - 1, y = source.pixelsHigh() / 2;
    const Rgba p = at(source, x, y);
    // In the default rounding mode nearbyint takes an exact half to the even neighbour. The
    // brackets fix the order of the additions, which can change the last bit of the sum and so the
    // rounded value.
    const int expected = int(std::nearbyint((p[0] * 0.299 + p[1] * 0.587) + p[2] * 0.114));
    EXPECT_EQ(at(*grey, x, y), (Rgba{expected, expected, expected, 255}));
}

INSTANTIATE_TEST_SUITE_P(Transform, TransformShapes, ::testing::ValuesIn(kShapes));

TEST(TransformTrace, RotationPrintsItsTurn) {
    const Image source = patterned({3, 2}, false);
    for (const auto& [clockwise, line] : {std::pair{true, "Giro 90"}, std::pair{false, "Giro -90"}}) {
        // Made anew in each round, so it holds the line of one turn only.
        trace::Capture capture;
        rotateImage(source, clockwise);
        EXPECT_EQ(capture.outLines(), QStringList{line});
    }
}

TEST(TransformTrace, ResizePrintsTheRequestedSize) {
    trace::Capture capture;
    resizeImage(patterned({4, 3}, false), 640.0f, 480.5f);
    // The line shows the size as requested, with its fraction, and not the rounded pixel size.
    EXPECT_EQ(capture.out(), QByteArray("W:640.000000 H:480.500000\n"));
}

TEST(TransformSource, EveryTransformLeavesItsSourceAlone) {
    // The last entry rounds to 130 x 67, the source's own pixel size. No resampling is needed
    // there, so it is the case where sharing the source's pixels would be most tempting.
    const std::pair<const char*, std::function<ImagePtr(const Image&)>> transforms[] = {
        {"rotate", [](const Image& i) { return rotateImage(i, true); }},
        {"flip", [](const Image& i) { return flipImage(i, false); }},
        {"grey", [](const Image& i) { return rgb2grayscale(i); }},
        {"resize", [](const Image& i) { return resizeImage(i, 31.5f, 20.0f); }},
        {"resize to its own size", [](const Image& i) { return resizeImage(i, 130.2f, 66.8f); }},
    };
    trace::Capture quiet;
    for (bool alpha : {false, true}) {
        const Image source = patterned({130, 67}, alpha);
        // QImage shares its buffer between plain copies, so a write through a raw pointer could
        // change both. copy() makes a separate buffer to compare with.
        const QImage before = source.pixels().copy();
        for (const auto& [name, transform] : transforms) {
            transform(source);
            EXPECT_EQ(source.pixels(), before) << name;
            EXPECT_EQ(source.size(), QSizeF(195, 16.75)) << name;
        }
    }
}

TEST(TransformGrey, KnownColours) {
    // The pure colours give 76.245, 149.685 and 29.07, hence 76, 150 and 29.
    const struct {
        Rgba colour;
        int grey;
    } cases[] = {
        {{255, 0, 0, 255}, 76},    {{0, 255, 0, 255}, 150},   {{0, 0, 255, 255}, 29},
        {{255, 255, 255, 255}, 255}, {{0, 0, 0, 255}, 0},
        {{128, 128, 128, 255}, 128},  // the sum is 127.99999999999999
        {{0, 0, 250, 255}, 28},       // 28.5: half-way goes to the even neighbour
        {{0, 12, 4, 255}, 8},         // 7.5 likewise
        {{255, 0, 0, 0}, 76},         // a transparent pixel's colour still counts
    };
    for (const auto& c : cases) {
        const ImagePtr grey = rgb2grayscale(solid({3, 2}, c.colour));
        EXPECT_EQ(at(*grey, 2, 1), (Rgba{c.grey, c.grey, c.grey, 255}))
            << c.colour[0] << "," << c.colour[1] << "," << c.colour[2] << "," << c.colour[3];
    }
}

TEST(TransformGrey, EveryColourFollowsTheFormula) {
    // 4096 x 4096 is 2 to the 24th, so each 8-bit RGB colour appears exactly once.
    QImage all(4096, 4096, QImage::Format_RGBX8888);
    for (int y = 0; y < 4096; ++y) {
        uchar* p = all.scanLine(y);
        for (int x = 0; x < 4096; ++x, p += 4) {
            // The pixel's running number is its colour: row 1, column 2 is 4098, or 0x1002, which
            // splits into (0, 16, 2).
            const int rgb = y * 4096 + x;
            p[0] = uchar(rgb >> 16), p[1] = uchar(rgb >> 8), p[2] = uchar(rgb), p[3] = 255;
        }
    }
    const Image source(all);
    const ImagePtr grey = rgb2grayscale(source);
    for (int y = 0; y < 4096; ++y) {
        // constScanLine avoids the detach that scanLine could cause on a shared image, which would
        // copy all 64 MiB.
        const uchar* in = all.constScanLine(y);
        const uchar* out = grey->pixels().constScanLine(y);
        // Here x counts bytes, not pixels, so it moves four at a time.
        for (int x = 0; x < 4096 * 4; x += 4) {
            const int expected = int(std::rint((in[x] * 0.299 + in[x + 1] * 0.587) + in[x + 2] * 0.114));
            ASSERT_EQ(out[x], expected) << int(in[x]) << "," << int(in[x + 1]) << "," << int(in[x + 2]);
        }
    }
}

// Files decoded from other layouts reach the transform as 8-bit RGB.
TEST(TransformGrey, DecodedGreyPaletteAndSixteenBitSources) {
    TempFolder folder;
    const auto vipsPng = [&](const char* name, std::vector<quint16> values, int bands, bool sixteen) {
        // The image is a single row, so its width is the number of values over the bands: 12
        // values in 3 bands make 4 pixels.
        const int wide = int(values.size()) / bands;
        std::vector<uchar> bytes(values.begin(), values.end());
        // new_from_memory does not copy its input. values and bytes must therefore live until
        // pngsave has run, which they do as locals of this lambda.
        VImage image =
            sixteen ? VImage::new_from_memory(values.data(), values.size() * 2, wide, 1, bands, VIPS_FORMAT_USHORT)
                    : VImage::new_from_memory(bytes.data(), bytes.size(), wide, 1, bands, VIPS_FORMAT_UCHAR);
        // Raw memory says nothing about what its bands mean, so the interpretation is set before
        // saving to mark the data as grey or RGB at the right depth.
        const VipsInterpretation kind = bands == 1 ? (sixteen ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W)
                                                   : (sixteen ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB);
        const QString path = folder.file(name);
        image.copy(VImage::option()->set("interpretation", kind)).pngsave(QFile::encodeName(path).constData());
        return path;
    };
    QImage palette(4, 1, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)});
    for (int x = 0; x < 4; ++x) palette.setPixel(x, 0, uint(x));

    // The 16-bit values are 8-bit ones times 257, so they reduce without rounding: 0x4d4d is 77 x
    // 257 and 0x8080 is 128 x 257. The RGB row holds red, green, blue and mid grey.
    const struct {
        const char* kind;
        QString path;
        std::vector<int> greys;
    } cases[] = {
        {"8-bit grey", vipsPng("grey8.png", {0, 77, 128, 255}, 1, false), {0, 77, 128, 255}},
        {"16-bit grey", vipsPng("grey16.png", {0, 0x4d4d, 0x8080, 0xffff}, 1, true), {0, 77, 128, 255}},
        {"16-bit RGB",
         vipsPng("rgb16.png", {0xffff, 0, 0, 0, 0xffff, 0, 0, 0, 0xffff, 0x8080, 0x8080, 0x8080}, 3, true),
         {76, 150, 29, 128}},
        {"8-bit palette", folder.saveImage("palette.png", palette, "png"), {76, 150, 29, 255}},
    };
    for (const auto& c : cases) {
        const ImagePtr decoded = decodeImageFile(c.path);
        ASSERT_TRUE(decoded) << c.kind;
        const ImagePtr grey = rgb2grayscale(*decoded);
        // Must hold before the loop, which uses the image's width to index the expected greys.
        ASSERT_EQ(grey->pixelsWide(), int(c.greys.size())) << c.kind;
        for (int x = 0; x < grey->pixelsWide(); ++x)
            EXPECT_EQ(at(*grey, x, 0), (Rgba{c.greys[x], c.greys[x], c.greys[x], 255})) << c.kind << " pixel " << x;
    }
}

TEST(TransformResize, SizesFollowTheRequest) {
    // Pixel sizes round to the nearest whole number, with these halves going up: 100.5 gives 101
    // and 2.49 gives 2. A request of 0.3 would round to 0 and is raised to 1.
    const struct {
        QSize source;
        float width, height;
        QSize pixels;
    } cases[] = {
        {{200, 80}, 100.5f, 33.25f, {101, 33}},   // fractions kept, pixels rounded
        {{64, 48}, 640.0f, 480.5f, {640, 481}},   // up
        {{640, 480}, 3.0f, 2.49f, {3, 2}},        // far down
        {{64, 48}, 200.0f, 10.0f, {200, 10}},     // up one way, down the other
        {{7, 5}, 0.3f, 0.2f, {1, 1}},             // never below one pixel
        {{5, 7}, 2.5f, 7.49f, {3, 7}},
    };
    trace::Capture quiet;
    for (const auto& c : cases)
        for (bool alpha : {false, true}) {
            const ImagePtr resized = resizeImage(patterned(c.source, alpha), c.width, c.height);
            EXPECT_EQ(resized->pixels().size(), c.pixels) << c.width << " x " << c.height;
            // The logical size keeps the request unrounded. Widening a float to double is exact,
            // so plain equality works.
            EXPECT_EQ(resized->size(), QSizeF(double(c.width), double(c.height)));
            EXPECT_EQ(resized->hasAlpha(), alpha);
        }
}

// Rings whose spacing narrows towards the corners, near the finest the source can hold
// there, in a different phase in each band: what a shrink must average well not to alias.
VImage sineRings(int width, int height) {
    // xyz yields an image whose two bands are each pixel's x and y. Subtracting half the size
    // measures them from the centre.
    const VImage xy = VImage::xyz(width, height) - std::vector<double>{width / 2.0, height / 2.0};
    // The mean of the two squared bands, doubled, is x squared plus y squared, the squared
    // distance from the centre.
    const VImage squared = (xy * xy).bandmean() * 2;
    const double cornerSquared = (width * width + height * height) / 4.0;
    const double degreesPerUnit = 90.0 / std::sqrt(cornerSquared);   // a quarter cycle a pixel at the corners
    // Phase grows as distance squared times half the unit, so its slope is distance times the
    // unit. For 600 x 400 the corner is about 360.6 away and the unit about 0.25 degrees, which
    // makes 90 degrees a pixel there. libvips takes sine arguments in degrees.
    const VImage phase = squared * (degreesPerUnit / 2);
    // Sines run from -1 to 1, so scaling and shifting by 127.5 fills 0 to 255. The offsets of 120
    // degrees put the three bands out of step.
    return (VImage::bandjoin({phase.sin(), (phase + 120).sin(), (phase + 240).sin()}) * 127.5 + 127.5)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

TEST(TransformResize, ShrinkingADetailedPatternMatchesLibvipsLanczos3) {
    // libvips' own resize, with its own box step before Lanczos 3, as the reference: the
    // mean difference is 3.3 at most here, and 4.4 to 12 when the box step is twice as large.
    const VImage rings = sineRings(600, 400);
    const ImagePtr source = fromVips(rings);
    trace::Capture quiet;
    // The shrink factors run from exactly 2 through about 4 and 6 to about 15, with slightly
    // different factors across and down in the last three.
    for (const QSize target : {QSize(300, 200), QSize(149, 99), QSize(97, 61), QSize(40, 27)}) {
        const VImage expected = rings.resize(double(target.width()) / rings.width(),
                                             VImage::option()
                                                 ->set("vscale", double(target.height()) / rings.height())
                                                 ->set("kernel", VIPS_KERNEL_LANCZOS3));
        // libvips works out its size from the scale factors, so it is checked before two images
        // are compared pixel by pixel.
        ASSERT_EQ(QSize(expected.width(), expected.height()), target);
        const ImagePtr resized = resizeImage(*source, target.width(), target.height());
        EXPECT_LT(meanDifference(resized->pixels(), fromVips(expected)->pixels()), 4.0) << target.width() << " x " << target.height();
    }
}

TEST(TransformResize, OwnPixelSizeGivesTheSourcePixels) {
    trace::Capture quiet;
    for (bool alpha : {false, true}) {
        const Image source = patterned({64, 48}, alpha);
        // 64.4 and 47.6 round to 64 and 48, the source's own pixels, so nothing may be resampled
        // while the logical size still takes the request.
        const ImagePtr resized = resizeImage(source, 64.4f, 47.6f);
        EXPECT_EQ(resized->pixels(), source.pixels());
        // The expected values pass through float as well, because 64.4f widened to double is not
        // equal to the double 64.4.
        EXPECT_EQ(resized->size(), QSizeF(double(64.4f), double(47.6f)));
    }
}

TEST(TransformResize, SolidColourStaysThatColour) {
    // Alpha 7 is the hard case. Premultiplied and rounded to 8 bits, 90 would become 2 and return
    // as 73, so an exact match needs finer steps in between.
    const Rgba colours[] = {{10, 200, 30, 255}, {200, 100, 50, 128}, {90, 30, 250, 7}};
    // Down by Lanczos alone, up, and down far enough for a box average first.
    const QSize targets[] = {{17, 11}, {120, 77}, {3, 2}, {6, 4}};
    trace::Capture quiet;
    for (const Rgba& colour : colours)
        for (bool alpha : {false, true}) {
            QImage pixels(50, 30, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
            pixels.fill(QColor(colour[0], colour[1], colour[2], alpha ? colour[3] : 255));
            const Rgba expected{colour[0], colour[1], colour[2], alpha ? colour[3] : 255};
            for (QSize target : targets) {
                const ImagePtr resized = resizeImage(Image(pixels), target.width(), target.height());
                for (int y = 0; y < target.height(); ++y)
                    for (int x = 0; x < target.width(); ++x)
                        ASSERT_EQ(at(*resized, x, y), expected) << target.width() << "x" << target.height() << " at "
                                                                << x << "," << y;
            }
        }
}

// Left half red but fully transparent, right half half-transparent blue.
TEST(TransformResize, TransparentAreasStayTransparentAndEdgesKeepTheirColour) {
    QImage halves(60, 40, QImage::Format_RGBA8888);
    // The clear half hides a strong red. Averaging colours without weighting them by alpha would
    // let it show along the boundary.
    halves.fill(QColor(255, 0, 0, 0));
    for (int y = 0; y < 40; ++y)
        for (int x = 30; x < 60; ++x) halves.setPixelColor(x, y, QColor(0, 0, 255, 128));
    const Image source(halves);
    const QSize targets[] = {{23, 17}, {150, 100}};
    trace::Capture quiet;
    for (QSize target : targets) {
        const ImagePtr resized = resizeImage(source, target.width(), target.height());
        // A quarter and three quarters across lie well away from the boundary, so both must be
        // exact. At width 23 these are columns 5 and 17, with the boundary at 11.5.
        const int middleOfClear = target.width() / 4;
        const int middleOfBlue = target.width() * 3 / 4;
        for (int y = 0; y < target.height(); ++y) {
            EXPECT_EQ(at(*resized, middleOfClear, y)[3], 0) << target.width() << " row " << y;
            EXPECT_EQ(at(*resized, middleOfBlue, y), (Rgba{0, 0, 255, 128})) << target.width() << " row " << y;
            for (int x = 0; x < target.width(); ++x) {
                const Rgba p = at(*resized, x, y);
                // No red bleeds in: wherever anything shows, it is the blue.
                if (p[3] > 0) {
                    // Alpha is set to 0 on both sides so that only the colour is compared, as
                    // alpha may take values in between along the boundary.
                    ASSERT_EQ((Rgba{p[0], p[1], p[2], 0}), (Rgba{0, 0, 255, 0})) << x << "," << y;
                }
            }
        }
    }
}

}  // namespace
