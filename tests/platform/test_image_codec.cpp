/*
 * Checks decoding image files, encoding images, and the bridge between Image and libvips' VImage.
 * The usual path is to paint or compute a picture whose colours are known, send it through the
 * code, and compare chosen pixels within a tolerance that suits the format's losses. Tables of
 * cases drive the parameterised suites, first for the image type and the bridge, then for encoder
 * round trips, kinds of source file, and refusals, where a decode must return null and leave one
 * log line. The pixel budget is shared by the whole process, so tests change it through
 * BudgetOverride, which restores the default.
 */
#include "platform/ImageCodec.h"
#include "platform/Trace.h"
#include "platform/VipsBridge.h"
#include "support/FileKinds.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <atomic>
#include <functional>
#include <thread>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using vips::VImage;

namespace {

// Compares channel by channel, alpha included, so a tolerance of 0 asks for the exact colour.
// Under a clear pixel the colour channels would still count, which is why the round trip looks at
// alpha alone there.
bool near(QColor actual, QColor expected, int tolerance) {
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance &&
           std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}

QColor colourAt(const Image& image, int x, int y) { return image.pixels().pixelColor(x, y); }

// PRED3 prints its arguments when it fails, and the added text gives the pixel's place and its
// colour as hex. The image and the coordinates are expanded more than once, so pass expressions
// without side effects.
#define EXPECT_COLOUR(image, x, y, expected, tolerance)                                       \
    EXPECT_PRED3(near, colourAt(image, x, y), expected, tolerance)                             \
        << "at " << (x) << "," << (y) << ": " << colourAt(image, x, y).name(QColor::HexArgb).toStdString()

// Three opaque quarters and one clear one, odd-sized so no codec gets an even block grid.
constexpr int kWide = 37, kHigh = 23;
// Red and blue lie far apart in kRed and kBlue, by 180 and 170, so swapped channels would show
// even at the loosest round-trip tolerance, 24.
const QColor kRed(220, 30, 40), kGreen(30, 200, 60), kBlue(40, 50, 210);

// The quarters meet at column 18 and row 11: red top left, green top right, blue bottom left, and
// the last one clear or red. The opaque variant is converted to a format without alpha, so it
// tests images that have no such channel, not ones whose alpha happens to be 255.
QImage quarters(bool transparentQuarter) {
    QImage image(kWide, kHigh, QImage::Format_ARGB32);
    image.fill(kRed);
    QPainter painter(&image);
    // Source mode writes the transparent colour into the pixels. The default mode would blend it
    // over the red and change nothing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The rectangles here are as wide or high as the whole image and run past its edge, where the
    // painter clips them.
    painter.fillRect(kWide / 2, 0, kWide, kHigh / 2, kGreen);
    painter.fillRect(0, kHigh / 2, kWide / 2, kHigh, kBlue);
    painter.fillRect(kWide / 2, kHigh / 2, kWide, kHigh, transparentQuarter ? QColor(Qt::transparent) : kRed);
    // The painter has to finish before the image is converted or handed back.
    painter.end();
    return transparentQuarter ? image : image.convertToFormat(QImage::Format_RGB32);
}

VImage filled(int wide, int high, std::vector<double> bands, VipsBandFormat format = VIPS_FORMAT_UCHAR,
              VipsInterpretation interpretation = VIPS_INTERPRETATION_sRGB) {
    // Adding n numbers to the one-band black image gives n bands, in a floating-point format,
    // hence the cast. Setting the interpretation changes the label alone: no pixel value is
    // converted.
    return (VImage::black(wide, high) + bands).cast(format).copy(VImage::option()->set("interpretation", interpretation));
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A decode the test expects to fail, with the log line it leaves.
struct FailedDecode {
    bool null;
    QStringList log;
};

FailedDecode decodeRefused(const QString& path) {
    // Has to exist before the decode starts and until its messages have been read.
    trace::Capture capture;
    const ImagePtr image = decodeImageFile(path);
    return {image == nullptr, capture.logMessages()};
}

// Sets the budget for the length of a scope, so a failed ASSERT that leaves the test early still
// restores it. It restores the default and not the value it found, so an inner override would also
// end an outer one.
class BudgetOverride {
public:
    explicit BudgetOverride(qint64 pixels) { setDecodePixelBudget(pixels); }
    ~BudgetOverride() { setDecodePixelBudget(kDefaultDecodePixelBudget); }
};

// --- The image type and the bridge to libvips ----------------------------------------

struct StoredFormat {
    const char* label;
    std::function<QImage()> make;  // a 3 x 2 image of one colour
    QColor expected;
};

// Lets a failing test print the case's label; without it gtest would dump the struct's bytes.
std::ostream& operator<<(std::ostream& out, const StoredFormat& format) { return out << format.label; }

class ImageStoredFormat : public ::testing::TestWithParam<StoredFormat> {};

// Whatever format it is given, Image keeps its pixels in one of two: RGBX8888 when opaque,
// RGBA8888 with unpremultiplied colours otherwise. Code that reads pixels() can count on those
// layouts.
TEST_P(ImageStoredFormat, IsRgbxWhenOpaqueAndUnpremultipliedRgbaOtherwise) {
    const Image image(GetParam().make());
    const bool alpha = GetParam().expected.alpha() != 255;
    EXPECT_EQ(image.pixels().format(), alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    EXPECT_EQ(image.hasAlpha(), alpha);
    EXPECT_EQ(image.size(), QSizeF(3, 2));
    // The tolerance is for the premultiplied case. At alpha 128 a channel of 200 is stored as 200
    // * 128 / 255, about 100, and comes back as 100 * 255 / 128, about 199.
    EXPECT_COLOUR(image, 2, 1, GetParam().expected, 2);
}

// Indexed pixels hold palette positions, so the alpha of 100 lives in the colour table and nowhere
// in the pixel data. fill(0) writes the position of the single entry, not a colour.
QImage indexedWithTranslucentEntry() {
    QImage image(3, 2, QImage::Format_Indexed8);
    image.setColorTable({qRgba(10, 20, 30, 100)});
    image.fill(0);
    return image;
}

INSTANTIATE_TEST_SUITE_P(
    Each, ImageStoredFormat,
    ::testing::Values(
        StoredFormat{"Rgb32", [] { return solidImage(3, 2, QColor(250, 5, 9)); }, QColor(250, 5, 9)},
        StoredFormat{"Argb32", [] { return solidImage(3, 2, QColor(10, 20, 30, 128)); }, QColor(10, 20, 30, 128)},
        StoredFormat{"Premultiplied",
                     [] { return solidImage(3, 2, QColor(200, 100, 50, 128)).convertToFormat(QImage::Format_ARGB32_Premultiplied); },
                     QColor(200, 100, 50, 128)},
        StoredFormat{"Grayscale8", [] { return solidImage(3, 2, QColor(77, 77, 77)).convertToFormat(QImage::Format_Grayscale8); },
                     QColor(77, 77, 77)},
        StoredFormat{"IndexedTranslucent", indexedWithTranslucentEntry, QColor(10, 20, 30, 100)}),
    [](const auto& info) { return std::string(info.param.label); });

// The nominal size may be fractional and need not match the pixels: here 7 x 5 pixels are shown at
// half scale, 3.5 x 2.5.
TEST(ImageSize, NominalSizeDefaultsToThePixelSize) {
    EXPECT_EQ(Image(solidImage(7, 5, Qt::red)).size(), QSizeF(7, 5));
    EXPECT_EQ(Image(solidImage(7, 5, Qt::red), QSizeF(3.5, 2.5)).size(), QSizeF(3.5, 2.5));
}

TEST(ImageVipsBridge, RoundTripKeepsPixelsAndAlpha) {
    for (bool transparent : {false, true}) {
        const Image image(quarters(transparent));
        // A nominal size unlike the 37 x 23 pixels shows that the given size is used and that it
        // does not scale the picture.
        const ImagePtr back = fromVips(toVips(image), QSizeF(9, 6));
        EXPECT_EQ(back->pixels(), image.pixels()) << transparent;
        EXPECT_EQ(back->hasAlpha(), transparent);
        EXPECT_EQ(back->size(), QSizeF(9, 6));
    }
}

// Each pixel names its place: x in red, y in green and blue. Small images are computed
// strip by strip on the calling thread, large ones by libvips' workers; a tall thin image
// takes many strips.
TEST(ImageVipsBridge, EveryPixelLandsInItsPlaceSmallTallOrLarge) {
    for (const QSize size : {QSize(9, 6), QSize(8, 20000), QSize(600, 600)}) {
        const VImage xyz = VImage::xyz(size.width(), size.height());
        const VImage x = xyz[0], y = xyz[1];
        // Green alone repeats after 256 rows, so a strip landing 256 rows off would go unnoticed;
        // blue counts those repeats. Row 19999 of the tall image is 78 * 256 + 31, so it has green
        // 31 and blue 78. The cast drops the fraction of y / 256.
        const ImagePtr image = fromVips(VImage::bandjoin({x % 256, y % 256, y / 256}).cast(VIPS_FORMAT_UCHAR));
        ASSERT_EQ(image->pixels().size(), size);
        // Mismatches are counted and checked once per image, because a check per pixel could print
        // 360000 failures for the 600 x 600 one.
        int wrong = 0;
        for (int row = 0; row < size.height(); ++row)
            for (int column = 0; column < size.width(); ++column)
                wrong += image->pixels().pixel(column, row) != qRgb(column % 256, row % 256, row / 256);
        EXPECT_EQ(wrong, 0) << size.width() << " x " << size.height();
    }
}

TEST(ImageVipsBridge, ComputedInMemoryKeepsPixelsAndMetadataAndCanBeTurned) {
    const VImage xyz = VImage::xyz(700, 500);
    VImage in = VImage::bandjoin({xyz[0] % 256, xyz[1] % 256, (xyz[0] + xyz[1]) % 256}).cast(VIPS_FORMAT_UCHAR);
    // Orientation 6 asks for a quarter turn, so autorot must swap the sides and 700 x 500 becomes
    // 500 wide. The tag has to survive the computation for that to happen.
    in.set(VIPS_META_ORIENTATION, 6);
    in.set("pelmora-test", "kept");
    const VImage memory = computedInMemory(in);
    // The largest absolute difference over the whole image: 0 means that no pixel changed.
    EXPECT_EQ((memory - in).abs().max(), 0.0);
    EXPECT_EQ(memory.get_int(VIPS_META_ORIENTATION), 6);
    EXPECT_STREQ(memory.get_string("pelmora-test"), "kept");
    EXPECT_EQ(memory.autorot().width(), 500);
}

// A large file cut short, read strictly: the strip that cannot be read fails, and the
// caller gets the error.
TEST(ImageVipsBridge, AStripThatFailsReachesTheCallerAsAnError) {
    const TempFolder folder;
    const QString path = folder.file(QStringLiteral("cut.jpg"));
    // Noise compresses badly, so the file is large and cutting it in half removes many rows of
    // pixels.
    const VImage noise = VImage::gaussnoise(1500, 1500).cast(VIPS_FORMAT_UCHAR);
    noise.write_to_file(path.toUtf8().constData());
    QFile file(path);
    ASSERT_TRUE(file.resize(file.size() / 2));
    // Opens the file anew for each check, because an image opened for sequential access can be
    // read from top to bottom just once. The header is still whole after the cut; the missing data
    // shows when the pixels are computed. Without fail_on, libvips would put up with the cut and
    // fill in the rest.
    const auto open = [&] {
        return VImage::new_from_file(
            path.toUtf8().constData(),
            VImage::option()->set("fail_on", VIPS_FAIL_ON_ERROR)->set("access", VIPS_ACCESS_SEQUENTIAL));
    };
    EXPECT_THROW(fromVips(open()), vips::VError);
    EXPECT_THROW(computedInMemory(open()), vips::VError);
    // libvips collects its error text in one buffer for the whole process, so it is emptied here
    // to keep these expected errors out of later messages.
    vips_error_clear();
}

// Files read front to back, decoded by two callers at once, many times: none may be taken
// for damaged (as it was when two threads shared one file's strips and one asked for lines
// the reader had passed).
TEST(ImageVipsBridge, FilesReadFrontToBackAreNeverTakenForDamaged) {
    const TempFolder folder;
    const VImage noise = VImage::gaussnoise(1600, 1200, VImage::option()->set("sigma", 60)).cast(VIPS_FORMAT_UCHAR);
    const VImage rgb = VImage::bandjoin({noise, noise, noise});
    const QString jpeg = folder.file(QStringLiteral("photo.jpg")), png = folder.file(QStringLiteral("photo.png"));
    rgb.write_to_file(jpeg.toUtf8().constData());
    rgb.write_to_file(png.toUtf8().constData());
    // Both threads add to this count, so it is atomic. Failures are summed up here and checked
    // once, after the other thread has ended.
    std::atomic<int> failures{0};
    // Run by both threads at the same time: 12 rounds of 2 files each, 48 decodes in all.
    const auto decodeMany = [&] {
        for (int i = 0; i < 12; ++i)
            for (const QString& path : {jpeg, png}) {
                const ImagePtr image = decodeImageFile(path);
                if (!image || image->damaged()) ++failures;
            }
    };
    std::thread other(decodeMany);
    decodeMany();
    // The lambda holds references to locals of this test, so the thread must end before they go,
    // and before the count is read.
    other.join();
    EXPECT_EQ(failures, 0);
}

struct VipsSource {
    const char* label;
    // A function and not a finished image, so that libvips is called when the test runs and not
    // while the table of cases is being built.
    std::function<VImage()> make;
    QColor expected;
};

std::ostream& operator<<(std::ostream& out, const VipsSource& source) { return out << source.label; }

class ImageFromVips : public ::testing::TestWithParam<VipsSource> {};

// One or two bands are grey, without and with alpha, and three or four are RGB in the same way.
// The grey cases carry the sRGB label that filled gives by default, so the number of bands has to
// decide.
TEST_P(ImageFromVips, WidensToRgbAnd8Bits) {
    const ImagePtr image = fromVips(GetParam().make());
    EXPECT_EQ(image->hasAlpha(), GetParam().expected.alpha() != 255);
    EXPECT_COLOUR(*image, 1, 1, GetParam().expected, 0);
}

// The 16-bit case multiplies by 257 because 65535 = 255 * 257. So 200 becomes 51400, whose high
// and low bytes are both 200, and it must come back as exactly 200.
INSTANTIATE_TEST_SUITE_P(
    Each, ImageFromVips,
    ::testing::Values(VipsSource{"Grey", [] { return filled(3, 3, {77}); }, QColor(77, 77, 77)},
                      VipsSource{"GreyAlpha", [] { return filled(3, 3, {77, 9}); }, QColor(77, 77, 77, 9)},
                      VipsSource{"Rgb", [] { return filled(3, 3, {1, 2, 3}); }, QColor(1, 2, 3)},
                      VipsSource{"Rgba", [] { return filled(3, 3, {1, 2, 3, 4}); }, QColor(1, 2, 3, 4)},
                      VipsSource{"Rgb16", [] { return filled(3, 3, {200 * 257, 65535, 0}, VIPS_FORMAT_USHORT); },
                                 QColor(200, 255, 0)}),
    [](const auto& info) { return std::string(info.param.label); });

// --- Round trips through each encoder -------------------------------------------------

struct RoundTrip {
    BitmapFileType type;
    // The quality handed to the encoder, from 0 to 1; the JPEG test below shows that values
    // outside this range are clamped.
    float factor;
    // The largest difference allowed in each channel, with 0 for encodings that must lose nothing.
    int tolerance;
    // When false, the transparent quarter is expected to come back as opaque white.
    bool keepsAlpha;
    const char* kind;  // of the bytes written
};

class CodecRoundTrip : public ::testing::TestWithParam<std::tuple<RoundTrip, bool>> {};

// Each format runs twice, once opaque and once with a clear quarter. Encoding, writing to disk and
// decoding are checked as one chain, so a failure here may lie in the encoder or in the decoder.
TEST_P(CodecRoundTrip, DecodesToTheSameColours) {
    const auto [format, transparent] = GetParam();
    const std::optional<QByteArray> bytes = encodeImage(Image(quarters(transparent)), format.type, format.factor);
    ASSERT_TRUE(bytes.has_value());
    // Looks at the bytes themselves, since a wrong but working encoder could still give the right
    // colours.
    EXPECT_EQ(fileKindOf(*bytes), format.kind);
    TempFolder folder;
    // The name has no suffix, so the decoder has to recognise the format by its content.
    const ImagePtr decoded = decodeImageFile(folder.write("out", *bytes));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->pixels().size(), QSize(kWide, kHigh));
    // The samples sit at columns 4 and 32 and rows 4 and 18, several pixels from the borders at
    // column 18 and row 11, where lossy codecs blend neighbouring colours.
    EXPECT_COLOUR(*decoded, 4, 4, kRed, format.tolerance);
    EXPECT_COLOUR(*decoded, kWide - 5, 4, kGreen, format.tolerance);
    EXPECT_COLOUR(*decoded, 4, kHigh - 5, kBlue, format.tolerance);
    if (!transparent) {
        EXPECT_FALSE(decoded->hasAlpha());
        EXPECT_COLOUR(*decoded, kWide - 5, kHigh - 5, kRed, format.tolerance);
    } else if (format.keepsAlpha) {
        // The colour under a fully clear pixel cannot be seen and a codec may change it, so only
        // alpha is compared.
        EXPECT_EQ(colourAt(*decoded, kWide - 5, kHigh - 5).alpha(), 0);
    } else {
        // The clear quarter holds transparent black, so merely dropping its alpha would give
        // black. White shows that the image was laid over a white ground.
        EXPECT_COLOUR(*decoded, kWide - 5, kHigh - 5, QColor(Qt::white), format.tolerance);
    }
}

// Builds names such as "Jpeg2000Q90Opaque". The quality is part of the name because JPEG 2000 is
// listed twice and gtest needs distinct names. Rounding keeps 0.9f, which is slightly below 0.9,
// from turning into 89.
std::string roundTripName(const ::testing::TestParamInfo<std::tuple<RoundTrip, bool>>& info) {
    // Indexed by the enum's value, so the order here must follow that of BitmapFileType.
    static const char* const types[] = {"Tiff", "Bmp", "Gif", "Jpeg", "Png", "Jpeg2000"};
    const RoundTrip& format = std::get<0>(info.param);
    return types[int(format.type)] + std::string("Q") + std::to_string(std::lround(format.factor * 100)) +
           (std::get<1>(info.param) ? "Transparent" : "Opaque");
}

// JPEG 2000 may lose a little at 0.9 but must be exact at 1.0. PNG is given the lowest factor and
// still has to be exact, so the factor must not cost it any colour.
INSTANTIATE_TEST_SUITE_P(
    EachType, CodecRoundTrip,
    ::testing::Combine(::testing::Values(RoundTrip{BitmapFileType::TIFF, 0.5f, 0, true, "TIFF"},
                                         RoundTrip{BitmapFileType::BMP, 0.5f, 0, false, "BMP"},
                                         RoundTrip{BitmapFileType::GIF, 0.5f, 6, true, "GIF"},
                                         RoundTrip{BitmapFileType::JPEG, 0.9f, 24, false, "JPEG"},
                                         RoundTrip{BitmapFileType::PNG, 0.0f, 0, true, "PNG"},
                                         RoundTrip{BitmapFileType::JPEG2000, 0.9f, 24, true, "JP2"},
                                         RoundTrip{BitmapFileType::JPEG2000, 1.0f, 0, true, "JP2"}),
                       ::testing::Bool()),
    roundTripName);

TEST(CodecEncode, JpegQualityFollowsTheClampedFactor) {
    QImage noise(64, 64, QImage::Format_RGB32);
    // A fixed seed gives the same picture on every run. Noise leaves JPEG little to save, so a
    // change of quality shows clearly in the number of bytes.
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, random.generate() | 0xFF000000u);
    const Image image(noise);
    const auto size = [&](float factor) { return encodeImage(image, BitmapFileType::JPEG, factor).value().size(); };
    EXPECT_LT(size(0.1f), size(0.9f));
    // Both ends are clamped: 7 must act as 1, and -3 as 0.
    EXPECT_EQ(size(7.0f), size(1.0f));
    EXPECT_EQ(size(-3.0f), size(0.0f));
}

// --- Kinds of source file -------------------------------------------------------------

struct SourceKind {
    const char* label;
    std::function<void(const QString& path)> make;  // writes a 5 x 4 image of one colour
    QColor expected;
    // Loss-free formats get 0, while lossy coding, palettes and 16-bit sources get a few steps.
    // CMYK gets the most, because its colours also pass through a profile.
    int tolerance;
};

// Unequal sides, so that a decoder that swapped them would be caught.
constexpr int kSourceWide = 5, kSourceHigh = 4;

VImage plain(std::vector<double> bands, VipsBandFormat format = VIPS_FORMAT_UCHAR,
             VipsInterpretation interpretation = VIPS_INTERPRETATION_sRGB) {
    return filled(kSourceWide, kSourceHigh, std::move(bands), format, interpretation);
}

// Returns a function that writes the image to a path. The options are given as a function too,
// since libvips takes ownership of the VOption and frees it, so each write needs a new one; a null
// pointer means the saver's defaults.
std::function<void(const QString&)> savedAs(const char* suffix, std::function<VImage()> image,
                                             std::function<vips::VOption*()> options = [] { return nullptr; }) {
    return [=](const QString& path) {
        // libvips picks the saver by the suffix, so the file is written with one and then renamed
        // to the bare path. The decoder is thus left without a hint from the name.
        image().write_to_file((QFile::encodeName(path) + suffix).constData(), options());
        QFile::rename(path + suffix, path);
    };
}

// The colour's alpha is dropped: the image has three bands.
VImage rgb8(QColor c) { return plain({double(c.red()), double(c.green()), double(c.blue())}); }

std::ostream& operator<<(std::ostream& out, const SourceKind& kind) { return out << kind.label; }

class CodecSourceKind : public ::testing::TestWithParam<SourceKind> {};

TEST_P(CodecSourceKind, DecodesTo8BitSrgb) {
    TempFolder folder;
    const QString path = folder.file("source");  // no suffix: the content decides
    GetParam().make(path);
    const ImagePtr image = decodeImageFile(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels().size(), QSize(kSourceWide, kSourceHigh));
    EXPECT_EQ(image->hasAlpha(), GetParam().expected.alpha() != 255);
    EXPECT_COLOUR(*image, 2, 2, GetParam().expected, GetParam().tolerance);
}

// The 16-bit cases scale 8-bit values by 257, so 100 is stored as 25700 and must decode to 100
// again, give or take 1. The interpretation has to match the bands, because the saver and the
// decoder go by it when they convert colours.
INSTANTIATE_TEST_SUITE_P(
    Each, CodecSourceKind,
    ::testing::Values(
        SourceKind{"Grey8Png", savedAs(".png", [] { return plain({100}, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_B_W); }),
                   QColor(100, 100, 100), 0},
        SourceKind{"GreyAlphaPng",
                   savedAs(".png", [] { return plain({100, 128}, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_B_W); }),
                   QColor(100, 100, 100, 128), 0},
        SourceKind{"Grey16Png",
                   savedAs(".png", [] { return plain({100 * 257}, VIPS_FORMAT_USHORT, VIPS_INTERPRETATION_GREY16); }),
                   QColor(100, 100, 100), 1},
        SourceKind{"Rgb16Png",
                   savedAs(".png", [] { return plain({200 * 257, 100 * 257, 65535}, VIPS_FORMAT_USHORT, VIPS_INTERPRETATION_RGB16); }),
                   QColor(200, 100, 255), 1},
        SourceKind{"Rgba16Png",
                   savedAs(".png", [] { return plain({200 * 257, 100 * 257, 65535, 128 * 257}, VIPS_FORMAT_USHORT, VIPS_INTERPRETATION_RGB16); }),
                   QColor(200, 100, 255, 128), 1},
        SourceKind{"PalettePng", savedAs(".png", [] { return rgb8(QColor(10, 200, 30)); },
                                         [] { return VImage::option()->set("palette", true); }),
                   QColor(10, 200, 30), 4},
        SourceKind{"RgbaPng",
                   savedAs(".png", [] { return plain({10, 20, 30, 40}); }),
                   QColor(10, 20, 30, 40), 0},
        SourceKind{"Jpeg", savedAs(".jpg", [] { return rgb8(QColor(200, 120, 40)); }), QColor(200, 120, 40), 4},
        // Full magenta and yellow ink, through libvips' built-in CMYK profile.
        SourceKind{"CmykJpeg",
                   savedAs(".jpg", [] { return plain({0, 255, 255, 0}, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_CMYK); }),
                   QColor(236, 33, 40), 12},
        SourceKind{"Gif", savedAs(".gif", [] { return rgb8(QColor(250, 200, 0)); }), QColor(250, 200, 0), 4},
        SourceKind{"Bmp", [](const QString& path) { solidImage(kSourceWide, kSourceHigh, QColor(1, 2, 3)).save(path, "bmp"); },
                   QColor(1, 2, 3), 0},
        SourceKind{"Tiff", savedAs(".tif", [] { return rgb8(QColor(90, 80, 70)); }), QColor(90, 80, 70), 0},
        SourceKind{"Jpeg2000", savedAs(".jp2", [] { return rgb8(QColor(90, 180, 70)); },
                                       [] { return VImage::option()->set("lossless", true); }),
                   QColor(90, 180, 70), 0},
        SourceKind{"Jpeg2000Codestream",
                   [](const QString& path) {
                       const QString jp2 = path + ".jp2";
                       rgb8(QColor(90, 180, 70)).write_to_file(QFile::encodeName(jp2).constData(), VImage::option()->set("lossless", true));
                       // In a jp2 file the box's four letters "jp2c" come straight before the
                       // codestream, so skipping 4 bytes from where they are found leaves the bare
                       // stream.
                       const QByteArray file = fileBytes(jp2);
                       // Closed by its destructor when the function returns, so the bytes are on
                       // disk before the test decodes the path.
                       QFile out(path);
                       out.open(QIODevice::WriteOnly);
                       out.write(file.mid(file.indexOf("jp2c") + 4));  // the bare stream inside the jp2 box
                   },
                   QColor(90, 180, 70), 0},
        SourceKind{"WebP", savedAs(".webp", [] { return rgb8(QColor(9, 18, 27)); },
                                   [] { return VImage::option()->set("lossless", true); }),
                   QColor(9, 18, 27), 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CodecDecode, TurnsUprightByExifOrientation) {
    // Left half red, right half blue, to be shown turned a quarter clockwise.
    VImage sideways = filled(15, 20, {255, 0, 0}).join(filled(15, 20, {40, 40, 220}), VIPS_DIRECTION_HORIZONTAL);
    // Orientation 6 moves the left edge to the top. The stored 30 x 20 pixels become 20 x 30, with
    // red in rows 0 to 14 and blue below; a turn the other way would swap the colours.
    sideways.set(VIPS_META_ORIENTATION, 6);
    TempFolder folder;
    const QString path = folder.file("turned.jpg");
    sideways.jpegsave(QFile::encodeName(path).constData());

    const ImagePtr image = decodeImageFile(path);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->pixels().size(), QSize(20, 30));
    EXPECT_COLOUR(*image, 10, 3, QColor(Qt::red), 24);
    EXPECT_COLOUR(*image, 10, 26, QColor(40, 40, 220), 24);
}

// libvips remembers recent operations, loads included, by their arguments. The path is the same
// both times, so a remembered load would give the red picture again. The first decode is there to
// fill that memory.
TEST(CodecDecode, RereadsAFileRewrittenOnDisk) {
    TempFolder folder;
    const QString path = folder.saveImage("same.png", solidImage(8, 8, Qt::red), "png");
    ASSERT_TRUE(decodeImageFile(path));
    folder.saveImage("same.png", solidImage(8, 8, Qt::blue), "png");
    const ImagePtr image = decodeImageFile(path);
    ASSERT_TRUE(image);
    EXPECT_COLOUR(*image, 4, 4, QColor(Qt::blue), 0);
}

// 48 million pixels, about 192 MB at four bytes each, and still within the default budget.
// Sampling the last pixel of the last row shows that the picture is there to its end.
TEST(CodecDecode, OpensAn8000By6000Bmp) {
    TempFolder folder;
    const QString path = folder.file("large.bmp");
    ASSERT_TRUE(solidImage(8000, 6000, QColor(5, 6, 7)).save(path, "bmp"));
    const ImagePtr image = decodeImageFile(path);
    ASSERT_TRUE(image);
    EXPECT_COLOUR(*image, 7999, 5999, QColor(5, 6, 7), 0);
}

TEST(CodecDecode, SurvivesATruncatedJpeg) {
    TempFolder folder;
    const QString whole = folder.file("whole.jpg");
    VImage::gaussnoise(300, 200).cast(VIPS_FORMAT_UCHAR).jpegsave(QFile::encodeName(whole).constData());
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString half = folder.write("half.jpg", file.read(file.size() / 2));
    const ImagePtr image = decodeImageFile(half);  // partial pixels or null; either will do
    // The size is in the header, which the cut leaves whole, so an image that does come back must
    // have its full size even if rows are missing.
    if (image) {
        EXPECT_EQ(image->pixels().size(), QSize(300, 200));
    }
}

// --- Refusals -------------------------------------------------------------------------

struct Refusal {
    const char* label;
    std::function<QString(const TempFolder&)> make;  // returns the path to decode
    // Text that the log line must contain, besides the prefix that names the path.
    const char* reason;
};

std::ostream& operator<<(std::ostream& out, const Refusal& refusal) { return out << refusal.label; }

class CodecRefusal : public ::testing::TestWithParam<Refusal> {};

// The caller gets no more than a null pointer, so the log line is where the reason can be found.
// There must be exactly one, and it must name the path.
TEST_P(CodecRefusal, ReturnsNullAndLogsWhy) {
    TempFolder folder;
    const QString path = GetParam().make(folder);
    const FailedDecode result = decodeRefused(path);
    EXPECT_TRUE(result.null);
    ASSERT_EQ(result.log.size(), 1);
    EXPECT_TRUE(result.log[0].startsWith("Cannot open " + path + ": ")) << result.log[0].toStdString();
    EXPECT_TRUE(result.log[0].contains(GetParam().reason)) << result.log[0].toStdString();
}

// The reason given for content that matches none of the accepted kinds, whatever the file is
// called.
const char* const kOtherKind = "not a JPEG, PNG, GIF, BMP, TIFF, JPEG 2000, WebP, HEIF, AVIF or JPEG XL file";

// A JPEG 2000 codestream that declares `w` x `h` pixels of one grey band in tiles of
// `tileW` x `tileH`, and ends at once.
QByteArray jpeg2000Declaring(quint32 w, quint32 h, quint32 tileW = 512, quint32 tileH = 512) {
    // The lengths are written out here and below because the literals contain zero bytes, at which
    // a plain C string would end.
    QByteArray bytes("\xFF\x4F\xFF\x51\x00\x29\x00\x00", 8);   // SOC, SIZ of 41 bytes
    // Each field is four bytes, highest first, so 512 becomes 00 00 02 00. The zeros between the
    // sizes are the offsets of the image and of its tiles.
    for (const quint32 field : {w, h, 0u, 0u, tileW, tileH, 0u, 0u})
        bytes.append(char(field >> 24)).append(char(field >> 16)).append(char(field >> 8)).append(char(field));
    return bytes + QByteArray("\x00\x01\x07\x01\x01\xFF\xD9", 7);   // one 8-bit band; EOC
}

// A damaged codestream the fuzzer made: 1 x 4621 pixels in tiles 4294902016 pixels wide.
// libvips 8.14 and OpenJPEG 2.5.0 wait forever on it.
QByteArray jpeg2000ThatHangsTheDecoder() {
    static const char bytes[] =
        "\xFF\x4F\xFF\x51\x00\x2F\x00\x00\x00\x00\x00\x01\x00\x00\x13\x0C\x00\x00\x00\x00\x00\x00\x00\xFF"
        "\xFF\xFF\x01\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x03\x07\x01\x01\x07\x01\x01"
        "\x07\x01\x01\xFF\x52\x00\x0D\x01\x02\x00\x01\x01\x00\x04\x04\x00\x00\x88\xFF\x5C\x00\x05\x42\x40"
        "\x00\xFF\x64\x00\x25\x00\x01\x43\x72\x65\x61\x74\x65\x64\x20\x62\x79\x20\x4F\x70\x65\x6E\x4A\x50"
        "\x45\x47\x20\x76\x65\x72\x73\x69\x6F\x6E\x20\x32\x2E\x35\x2E\x30\xFF\x90\x00\x0A\x00\x00\x00\x00"
        "\x00\xC0\x00\x01\xFF\x93\xCF\xA5\x90\x11\x50\x54\xAF\xB9\x89\xCD\xE0\x00\x00\x00\x03\x08\x82\x53"
        "\x40\xBD\x31\x84\x73\x8F\xF2\x04\x89\x7C\x23\x9C\x7F\x90\x91\x82\xE8\x0C\x23\x58\x7D\x90\x24\x4B"
        "\xE1\x1C\xE3\xFC\x81\x22\x5F\x08\xE7\x20\x39\xCF\xA5\xA8\x14\x00\x5C\xAF\xBA\x27\x1C\xC2\x42\x39"
        "\x86\xFE\xE4\x2D\xFA\x69\x28\x00\xC2\x42\x28\x85\xFE\xE4\x2D\xF9\x55\x1D\xE8\xD4\xF7\xA3\x53\xDE"
        "\x8D\x4F\x74\x97\x90\x18\x10\x54\x88\x25\x00\x30\x3C\xA9\x90\x4A\x00\x60\x79\xC7\xCD\x42\x11\x50"
        "\x54\xAF\xBA\x52\x20\xC2\x42\x09\x40\x0B\xB8\xA4\x6A\x85\x0B\xB8\xA4\x9C\x38\xC0\x61\x1E\x62\x9C"
        "\x47\xDC\xA6\x88\xFB\x94\xD1\x1F\x72\x9A\x23\xEE\x53\x44\x7D\xCA\x68\x60\x5A\x3E\xC4\x73\x61\xF9"
        "\xB0\xFC\xD8\x7E\x6C\x3F\x36\x1F\x9B\x0F\xCD\x87\xE6\xC3\xF3\x4D\xFF\xD9";
    // Drops the zero that ends the literal. Measuring with strlen would stop after four bytes, at
    // the first zero in the data.
    return QByteArray(bytes, sizeof bytes - 1);
}

// Several cases put foreign content under the suffix of an image, so the refusal has to come from
// the content and not from the name.
INSTANTIATE_TEST_SUITE_P(
    Each, CodecRefusal,
    ::testing::Values(
        // A pipe would block the open, so this returns at all only if it is never opened.
        Refusal{"Fifo", [](const TempFolder& f) { ::mkfifo(QFile::encodeName(f.file("x.png")).constData(), 0600); return f.file("x.png"); },
                "it is a pipe"},
        Refusal{"LinkToDevice", [](const TempFolder& f) { ::symlink("/dev/zero", QFile::encodeName(f.file("z.png")).constData()); return f.file("z.png"); },
                "it is a device"},
        Refusal{"Folder", [](const TempFolder& f) { return f.mkdir("d.jpg"); }, "it is a folder"},
        Refusal{"Missing", [](const TempFolder& f) { return f.file("gone.png"); }, "No such file"},
        Refusal{"Empty", [](const TempFolder& f) { return f.write("e.png", {}); }, "empty"},
        Refusal{"Svg", [](const TempFolder& f) { return f.write("s.png", R"(<svg xmlns="http://www.w3.org/2000/svg" width="9" height="9"/>)"); },
                kOtherKind},
        Refusal{"Pdf", [](const TempFolder& f) { return f.write("p.png", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<<>>\nendobj\n"); },
                kOtherKind},
        Refusal{"Ppm", [](const TempFolder& f) { return f.write("m.png", QByteArray("P6\n2 2\n255\n") + QByteArray(12, '\x7F')); },
                kOtherKind},
        Refusal{"VipsNative",
                [](const TempFolder& f) {
                    // libvips can read its own format, so this must be refused by the list of
                    // accepted kinds and not by a failing loader. The bytes are copied to a .png
                    // name for the test.
                    plain({1, 2, 3}).write_to_file(QFile::encodeName(f.file("n.v")).constData());
                    return f.write("n.png", fileBytes(f.file("n.v")));
                },
                kOtherKind},
        Refusal{"RandomBytes",
                [](const TempFolder& f) {
                    QByteArray bytes(4096, '\0');
                    // fillRange counts 32-bit words, so 4096 bytes are 1024 of them. The seed
                    // keeps the bytes the same on every run.
                    QRandomGenerator(11).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
                    bytes[0] = 'x';  // no accidental signature
                    return f.write("r.jpg", bytes);
                },
                kOtherKind},
        Refusal{"TruncatedPng", [](const TempFolder& f) { return f.write("t.png", pngHeaderDeclaring(8, 8).left(20)); }, "not a readable PNG file"},
        Refusal{"VastPng", [](const TempFolder& f) { return f.write("v.png", pngHeaderDeclaring(100000, 100000)); },
                "declares 100000 x 100000 pixels, more than the limit of 268435456"},
        // Wider than libvips' own limit, which it would report as a width of 1.
        Refusal{"VastJpeg2000Codestream",
                [](const TempFolder& f) { return f.write("v.j2k", jpeg2000Declaring(20000000, 20)); },
                "declares 20000000 x 20 pixels, more than the limit of 268435456"},
        Refusal{"VastJpeg2000Boxed",
                [](const TempFolder& f) {
                    const QByteArray signature("\0\0\0\x0CjP  \r\n\x87\n", 12);
                    // The box's first four bytes give its length, 0x14 = 20. The literal is split
                    // because "f" is a hex digit and would otherwise be read as part of the escape
                    // before it.
                    const QByteArray fileType("\0\0\0\x14" "ftypjp2 \0\0\0\0jp2 ", 20);
                    // A length of 0 means that the box runs to the end of the file. No header box
                    // comes before it, so the size has to be found in the codestream itself: 20000
                    // * 20000 is 400 million pixels, over the limit.
                    return f.write("v.jp2", signature + fileType + QByteArray("\0\0\0\0jp2c", 8) + jpeg2000Declaring(20000, 20000));
                },
                "declares 20000 x 20000 pixels, more than the limit of 268435456"},
        // Tiles libvips cannot describe: refused before its decoder can hang on them.
        Refusal{"Jpeg2000TilesOutOfRange",
                [](const TempFolder& f) { return f.write("t.j2k", jpeg2000Declaring(1, 64, 2147483648u, 512)); },
                "not a readable JPEG 2000 file (it declares tiles of 2147483648 x 512 pixels)"},
        Refusal{"Jpeg2000ThatHangsTheDecoder",
                [](const TempFolder& f) { return f.write("h.j2k", jpeg2000ThatHangsTheDecoder()); },
                "not a readable JPEG 2000 file (it declares tiles of 4294902016 x 512 pixels)"},
        // A product of the sides that overflows 64 bits must not pass for a small one.
        Refusal{"Jpeg2000OfTheLargestSize",
                [](const TempFolder& f) { return f.write("l.j2k", jpeg2000Declaring(4294967295u, 4294967295u)); },
                "declares 4294967295 x 4294967295 pixels, more than the limit of 268435456"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CodecRefusal, HonoursALoweredPixelBudget) {
    TempFolder folder;
    const QString png = folder.saveImage("hundred.png", solidImage(100, 100, Qt::red), "png");
    const QString bmp = folder.saveImage("hundred.bmp", solidImage(100, 100, Qt::red), "bmp");
    {
        // 9999, one less than the 10000 pixels of each picture. The override ends with this block,
        // so the two decodes after it run under the default budget and show that the files
        // themselves are good.
        const BudgetOverride budget(100 * 100 - 1);
        // Both formats are tried, so that the budget is seen to hold for BMP as well as PNG.
        for (const QString& path : {png, bmp}) {
            const FailedDecode result = decodeRefused(path);
            EXPECT_TRUE(result.null) << path.toStdString();
            ASSERT_EQ(result.log.size(), 1);
            EXPECT_TRUE(result.log[0].contains("declares 100 x 100 pixels, more than the limit of 9999"));
        }
    }
    EXPECT_TRUE(decodeImageFile(png));
    EXPECT_TRUE(decodeImageFile(bmp));
    const BudgetOverride exact(100 * 100);  // the budget is the largest size allowed
    EXPECT_TRUE(decodeImageFile(png));
    EXPECT_TRUE(decodeImageFile(bmp));
}

TEST(CodecEncode, RefusesAnEmptyImageWithALogLine) {
    trace::Capture capture;
    // A null QImage has no pixels to encode. The caller must get an empty optional, not an empty
    // byte array, and the reason goes to the log.
    EXPECT_FALSE(encodeImage(Image(QImage()), BitmapFileType::PNG, 1.0f).has_value());
    EXPECT_EQ(capture.logMessages().size(), 1);
}

}  // namespace
