/*
 * Checks the BMP decoder against files made by bmpfixture::encode(). The parameterised test writes
 * a small known image in one header and layout, decodes it from a temporary folder and compares
 * every pixel. The last test feeds the decoder shortened and altered files, where what matters is
 * that it returns at all and gives no image of a wrong size for a cut file.
 */
#include "BmpFixtures.h"
#include "platform/ImageCodec.h"
#include "platform/Trace.h"
#include "support/TestSupport.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace bmpfixture;

namespace {

// Colours every layout holds exactly (each channel 0 or 255), odd sizes so rows need padding,
// and runs next to stretches of differing pixels so RLE writes both of its modes.
QImage pattern(int colours) {
    static const QRgb kColours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0),   qRgb(0, 0, 255),
                                    qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 255, 0)};
    // Entries index kColours. Row 0 has a run followed by four differing pixels, while row 1
    // starts with two lone pixels, too few for absolute mode.
    static const int kRows[4][7] = {{0, 0, 0, 1, 2, 3, 4}, {5, 4, 3, 3, 3, 3, 1}, {1, 1, 2, 2, 0, 5, 0}, {2, 0, 1, 4, 4, 4, 4}};
    QImage image(7, 4, QImage::Format_RGB32);
    // The remainder folds the table onto fewer colours: with 2, row 0 becomes 0 0 0 1 0 1 0, only
    // red and green. colours must be 1 to 6; 0 would divide by zero.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x) image.setPixel(x, y, kColours[kRows[y][x] % colours]);
    return image;
}

// RGB32 has no alpha to set, hence the conversion first. One pixel becomes half transparent and
// one fully clear; the others stay opaque, so the alpha channel must be read per pixel.
QImage translucentPattern() {
    QImage image = pattern(6).convertToFormat(QImage::Format_ARGB32);
    image.setPixelColor(1, 0, QColor(255, 0, 0, 128));
    image.setPixelColor(6, 3, QColor(0, 0, 0, 0));
    return image;
}

// colours must fit the layout, so the 1-bit cases use 2. The value 0 also tells the test to expect
// alpha.
struct BmpCase {
    const char* label;
    Variant variant;
    int colours;  // 0: the translucent pattern
};

std::ostream& operator<<(std::ostream& out, const BmpCase& bmp) { return out << bmp.label; }

class BmpVariants : public ::testing::TestWithParam<BmpCase> {};

TEST_P(BmpVariants, DecodeToTheWrittenPixels) {
    const BmpCase& bmp = GetParam();
    // The zero case is picked out here, before pattern() could take a remainder by it.
    const QImage expected = bmp.colours ? pattern(bmp.colours) : translucentPattern();
    TempFolder folder;
    const QString path = folder.write("variant.bmp", encode(expected, bmp.variant));
    // Starts before the decode, so that the messages of a failed one can be shown by the assertion
    // below.
    trace::Capture capture;
    const ImagePtr image = decodeImageFile(path);
    ASSERT_TRUE(image) << capture.logMessages().join('\n').toStdString();
    // Rgb32 files carry 0 in every fourth byte; taking that for alpha would make the whole image
    // transparent and fail here.
    EXPECT_EQ(image->hasAlpha(), bmp.colours == 0);
    EXPECT_FALSE(image->damaged());
    ASSERT_EQ(image->pixels().size(), expected.size());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            // The names compared include alpha, so an opaque pixel must come back with alpha 255.
            const QColor want = expected.pixelColor(x, y), got = image->pixels().pixelColor(x, y);
            // A clear pixel's colour is of no account.
            if (want.alpha() == 0) EXPECT_EQ(got.alpha(), 0) << x << "," << y;
            else EXPECT_EQ(got.name(QColor::HexArgb), want.name(QColor::HexArgb)) << x << "," << y;
        }
}

// The bottom-up and top-down pairs hold the same picture, so a reader that ignores the sign of the
// height fails one of them.
INSTANTIATE_TEST_SUITE_P(
    Each, BmpVariants,
    ::testing::Values(BmpCase{"Palette1", {Header::Info, Layout::Palette1, false}, 2},
                      BmpCase{"Palette4", {Header::Info, Layout::Palette4, false}, 6},
                      BmpCase{"Palette8", {Header::Info, Layout::Palette8, false}, 6},
                      BmpCase{"Palette8TopDown", {Header::Info, Layout::Palette8, true}, 6},
                      BmpCase{"Rle4", {Header::Info, Layout::Rle4, false}, 6},
                      BmpCase{"Rle8", {Header::Info, Layout::Rle8, false}, 6},
                      BmpCase{"Rgb555", {Header::Info, Layout::Rgb555, false}, 6},
                      BmpCase{"Bitfields555", {Header::Info, Layout::Bitfields555, false}, 6},
                      BmpCase{"Bitfields565", {Header::Info, Layout::Bitfields565, false}, 6},
                      BmpCase{"Bitfields565TopDown", {Header::Info, Layout::Bitfields565, true}, 6},
                      BmpCase{"Rgb24", {Header::Info, Layout::Rgb24, false}, 6},
                      BmpCase{"Rgb24TopDown", {Header::Info, Layout::Rgb24, true}, 6},
                      BmpCase{"Rgb32", {Header::Info, Layout::Rgb32, false}, 6},
                      BmpCase{"Rgb32TopDown", {Header::Info, Layout::Rgb32, true}, 6},
                      BmpCase{"V4Alpha", {Header::V4, Layout::Bitfields32Alpha, false}, 0},
                      BmpCase{"V5Alpha", {Header::V5, Layout::Bitfields32Alpha, true}, 0},
                      BmpCase{"V4Rgb24", {Header::V4, Layout::Rgb24, false}, 6},
                      BmpCase{"V5Palette8", {Header::V5, Layout::Palette8, false}, 6},
                      BmpCase{"V5Rle8", {Header::V5, Layout::Rle8, false}, 6},
                      BmpCase{"Os2Palette1", {Header::Os2, Layout::Palette1, false}, 2},
                      BmpCase{"Os2Palette4", {Header::Os2, Layout::Palette4, false}, 6},
                      BmpCase{"Os2Palette8", {Header::Os2, Layout::Palette8, false}, 6},
                      BmpCase{"Os2Rgb24", {Header::Os2, Layout::Rgb24, false}, 6}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace

namespace {

// Every cut of a file and a few hundred random byte changes: each decode either gives an
// image of the declared size or refuses, and none reads or writes out of bounds.
TEST(BmpVariants, CutOrCorruptFilesAreReadAsFarAsTheyGoOrRefused) {
    TempFolder folder;
    trace::Capture quiet;
    // The fixed seed makes the same byte changes on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    // A changed byte can declare a large size; a small budget keeps each try small.
    setDecodePixelBudget(100000);
    for (const Variant variant : {Variant{Header::Info, Layout::Rle4, false}, Variant{Header::V5, Layout::Rle8, false},
                                  Variant{Header::Info, Layout::Bitfields565, true},
                                  Variant{Header::V4, Layout::Bitfields32Alpha, false},
                                  Variant{Header::Os2, Layout::Palette1, false}}) {
        const QByteArray whole = encode(pattern(variant.layout == Layout::Palette1 ? 2 : 6), variant);
        // Starts at 0, an empty file, and stops one byte short of the whole. A refusal is fine at
        // any length, but an image must have the full 7 x 4 size however few rows the file still
        // holds.
        for (qsizetype cut = 0; cut < whole.size(); ++cut) {
            const ImagePtr image = decodeImageFile(folder.write("cut.bmp", whole.left(cut)));
            if (image) {
                EXPECT_EQ(image->pixels().size(), QSize(7, 4)) << cut;
            }
        }
        // Three positions are drawn per try, and they may coincide or keep the old value. The
        // result is not compared, since a changed header can rightly declare another size.
        for (int i = 0; i < 300; ++i) {
            QByteArray bytes = whole;
            for (int changes = 0; changes < 3; ++changes)
                bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
            decodeImageFile(folder.write("changed.bmp", bytes));
        }
    }
    // The budget was set through a free function and outlasts this test, so the default is put
    // back for the tests that follow.
    setDecodePixelBudget(kDefaultDecodePixelBudget);
}

}  // namespace
