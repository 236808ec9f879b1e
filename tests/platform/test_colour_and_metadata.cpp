/*
 * Follows colour profiles, EXIF and XMP through decoding, conversion and encoding. Most tests save
 * a photo with known metadata through the photo helpers, decode it, write it again with
 * encodeImage() and inspect the result twice: as an image, and through photo::carriedBy() for what
 * the file itself holds. Colour conversion is measured against libvips' own ICC transform as a
 * reference. Small tolerances allow for lossy formats and rounding, while a tolerance of 0 demands
 * exact values.
 */
#include "platform/ColourProfile.h"
#include "platform/ImageCodec.h"
#include "platform/OutputMetadata.h"
#include "platform/Trace.h"
#include "platform/VipsBridge.h"
#include "support/PhotoFixtures.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using vips::VImage;

namespace {

// Compares each channel on its own and ignores alpha; a difference equal to the tolerance still
// passes. It takes three arguments to suit EXPECT_PRED3.
bool near(QColor actual, QColor expected, int tolerance) {
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

// The stored Display P3 values which, once converted, should give sRGB 255, 0, 0. Read without the
// profile they are a different colour, so a lost profile shows up in the pixels.
QColor p3Red() { return QColor(photo::kP3Red[0], photo::kP3Red[1], photo::kP3Red[2]); }

// A failed decode is recorded with the captured messages but does not stop the test: the null
// image goes back to the caller.
ImagePtr decoded(const QString& path) {
    trace::Capture capture;
    ImagePtr image = decodeImageFile(path);
    EXPECT_TRUE(image) << capture.logMessages().join('\n').toStdString();
    return image;
}

// If encoding fails, the failure is recorded and an empty file is written, so the path is still
// returned and the optional is never read while empty.
QString written(const TempFolder& folder, const QString& name, const Image& image, BitmapFileType type,
                MetadataPolicy policy = MetadataPolicy::Keep) {
    const std::optional<QByteArray> bytes = encodeImage(image, type, 0.95f, policy);
    EXPECT_TRUE(bytes);
    return folder.write(name, bytes.value_or(QByteArray()));
}

// --- New formats ----------------------------------------------------------------------

struct NewFormat {
    const char* label;
    const char* name;
    const char* firstBytesAt4;  // what the saver writes from byte 4 ("ftyp" box), or null
};

std::ostream& operator<<(std::ostream& out, const NewFormat& f) { return out << f.label; }

class NewFormats : public ::testing::TestWithParam<NewFormat> {};

// A wide image, red on the left and blue on the right, so a turn or a mirror shows.
VImage halves() {
    // The second image covers columns 12 to 23, so the seam lies in the middle.
    return photo::solid(24, 16, p3Red()).insert(photo::solid(12, 16, QColor(20, 40, 200)), 12, 0);
}

// Checks the file's first bytes before decoding, so a saver that silently wrote another format
// would not pass as the one under test.
TEST_P(NewFormats, DecodeUprightWithTheirProfile) {
    TempFolder folder;
    const QString path = folder.file(GetParam().name);
    photo::save(photo::withMetadata(halves(), photo::displayP3Profile()), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(12);
    // Bytes 4 to 11 hold the box type and the brand, such as "ftyp" and "heic". JPEG XL may be a
    // bare stream starting FF 0A or sit in a container; that signature begins with a zero byte, so
    // its length of 8 is given, as otherwise the string would end at once.
    if (GetParam().firstBytesAt4) EXPECT_EQ(head.mid(4), GetParam().firstBytesAt4);
    else EXPECT_TRUE(head.startsWith("\xFF\x0A") || head.startsWith(QByteArray("\0\0\0\x0CJXL ", 8)));
    const ImagePtr image = decoded(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels().size(), QSize(24, 16));
    // Columns 2 and 21 lie well away from the seam at 12, where lossy coding can mix the two
    // colours.
    EXPECT_PRED3(near, image->pixels().pixelColor(2, 8), p3Red(), 12);
    EXPECT_PRED3(near, image->pixels().pixelColor(21, 8), QColor(20, 40, 200), 12);
    // JPEG XL keeps the colour space, not the profile's bytes: what counts is the colour.
    ASSERT_TRUE(image->hasColourProfile());
    EXPECT_PRED3(near, inSrgb(*image).pixels().pixelColor(2, 8), QColor(255, 0, 0), 12);
    // Listed and upper-case names open too.
    const QString upper = folder.file(QString::fromLatin1(GetParam().name).toUpper());
    // photo.heic becomes PHOTO.HEIC, with the same content, so only the case of the name differs.
    QFile::copy(path, upper);
    EXPECT_TRUE(decoded(upper));
}

INSTANTIATE_TEST_SUITE_P(Each, NewFormats,
                         ::testing::Values(NewFormat{"Heic", "photo.heic", "ftypheic"},
                                           NewFormat{"Avif", "photo.avif", "ftypavif"},
                                           NewFormat{"JpegXl", "photo.jxl", nullptr}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(NewFormats, AFileNamedHeicHoldingSomethingElseIsRefused) {
    TempFolder folder;
    // An MP4 video's box and plain text: neither is a HEIF image.
    const QByteArray video = QByteArray("\0\0\0\x18" "ftypisom\0\0\0\0isommp41", 24) + QByteArray(200, '\0');
    for (const QByteArray& bytes : {video, QByteArray("just some text, long enough to be looked at\n")}) {
        const QString path = folder.write("photo.heic", bytes);
        trace::Capture capture;
        EXPECT_FALSE(decodeImageFile(path));
        // The capture is made anew for each input, so this counts one message per refused file.
        ASSERT_EQ(capture.logMessages().size(), 1);
        EXPECT_TRUE(capture.logMessages().first().contains("not a JPEG, PNG, GIF, BMP, TIFF, JPEG 2000, WebP, HEIF, AVIF or JPEG XL file"));
    }
}

// --- Colour ---------------------------------------------------------------------------

struct ProfileOutput {
    const char* label;
    BitmapFileType type;
    bool keepsProfile;  // else the pixels come back as sRGB
    int tolerance;
};

std::ostream& operator<<(std::ostream& out, const ProfileOutput& o) { return out << o.label; }

class DisplayP3Red : public ::testing::TestWithParam<ProfileOutput> {};

// Writes the same P3 red twice per type, once keeping metadata and once stripping it. Either way
// the colour seen must be sRGB red: by profile and stored values together, or by converted pixels
// alone.
TEST_P(DisplayP3Red, IsWrittenWithItsProfileOrAsSrgbRed) {
    TempFolder folder;
    const QString source = folder.file("red.png");
    photo::save(photo::withMetadata(photo::solid(16, 16, p3Red()), photo::displayP3Profile()), source);
    const ImagePtr image = decoded(source);
    ASSERT_TRUE(image);
    // Decoding must attach the profile and leave the pixels unconverted. Had it done both, a later
    // conversion would be applied twice.
    ASSERT_EQ(image->metadata().iccProfile, photo::displayP3Profile());
    EXPECT_EQ(image->pixels().pixelColor(3, 3), p3Red()) << "the stored values are kept";

    // The name has no extension, so the decoder has to tell the type from the content.
    const QString path = written(folder, "out", *image, GetParam().type);
    const ImagePtr back = decoded(path);
    ASSERT_TRUE(back);
    if (GetParam().keepsProfile) {
        EXPECT_EQ(photo::carriedBy(path).profile, photo::displayP3Profile());
        EXPECT_PRED3(near, back->pixels().pixelColor(3, 3), p3Red(), GetParam().tolerance);
    } else {
        EXPECT_FALSE(back->hasColourProfile());
        EXPECT_PRED3(near, back->pixels().pixelColor(3, 3), QColor(255, 0, 0), GetParam().tolerance);
    }
    // Stripped, every type gives sRGB red and no profile.
    const QString stripped = written(folder, "stripped", *image, GetParam().type, MetadataPolicy::Strip);
    EXPECT_TRUE(photo::carriedBy(stripped).profile.isEmpty());
    // Stripping converts the pixels, which brings rounding, so PNG and TIFF with tolerance 0 get 4
    // here; JPEG 2000 and GIF keep their 6.
    EXPECT_PRED3(near, decoded(stripped)->pixels().pixelColor(3, 3), QColor(255, 0, 0), std::max(GetParam().tolerance, 4));
}

INSTANTIATE_TEST_SUITE_P(Each, DisplayP3Red,
                         ::testing::Values(ProfileOutput{"Jpeg", BitmapFileType::JPEG, true, 4},
                                           ProfileOutput{"Png", BitmapFileType::PNG, true, 0},
                                           ProfileOutput{"Tiff", BitmapFileType::TIFF, true, 0},
                                           ProfileOutput{"Jpeg2000", BitmapFileType::JPEG2000, false, 6},
                                           ProfileOutput{"Gif", BitmapFileType::GIF, false, 6},
                                           ProfileOutput{"Bmp", BitmapFileType::BMP, false, 4}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ColourProfile, ToSrgbMatchesLibvipsOwnTransform) {
    // Every level of each channel against the others, in Display P3.
    QImage pixels(256, 48, QImage::Format_RGBX8888);
    // Red takes every level from 0 to 255 in each row, while green and blue wrap round at 256. At
    // x = 10, y = 1 the pixel is 10, 67, 0: green is 37 + 30, and blue is 255 - 10 + 11 = 256,
    // which wraps to 0.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 256; ++x) pixels.setPixel(x, y, qRgb(x, (y * 37 + x * 3) & 255, (255 - x + y * 11) & 255));
    const Image image(pixels, {}, ImageMetadata{photo::displayP3Profile(), {}, {}});
    const Image srgb = inSrgb(image);
    EXPECT_FALSE(srgb.hasColourProfile());
    VImage reference = toVips(image);
    // With no free function given, libvips keeps this pointer and neither copies nor frees the
    // bytes, so image must outlive reference.
    reference.set(VIPS_META_ICC_NAME, nullptr, const_cast<char*>(image.metadata().iccProfile.constData()),
                  size_t(image.metadata().iccProfile.size()));
    const ImagePtr want = fromVips(reference.icc_transform("srgb", VImage::option()->set("embedded", true)));
    // Keeps the largest difference over all 12,288 pixels and checks it once, instead of reporting
    // each pixel.
    int worst = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 256; ++x) {
            const QRgb a = srgb.pixels().pixel(x, y), b = want->pixels().pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        }
    EXPECT_LE(worst, 2);
}

TEST(ColourProfile, AnSrgbProfileLeavesThePixelsAsTheyAre) {
    // The blob owns the profile bytes. They are copied into the QByteArray before the unref, after
    // which data must not be used.
    VipsBlob* blob = VImage::profile_load("srgb");
    size_t size = 0;
    const void* data = vips_area_get_data(reinterpret_cast<VipsArea*>(blob), &size, nullptr, nullptr, nullptr);
    const QByteArray srgbProfile(static_cast<const char*>(data), qsizetype(size));
    vips_area_unref(reinterpret_cast<VipsArea*>(blob));
    // The EXIF text is a marker: dropping the profile must not drop the rest of the metadata.
    const Image image(solidImage(5, 4, QColor(234, 51, 35)), {}, ImageMetadata{srgbProfile, "exif", {}});
    const Image srgb = inSrgb(image);
    // Equal addresses mean that both images share one buffer. constBits() is used because bits()
    // would detach, and so copy, a shared QImage.
    EXPECT_EQ(srgb.pixels().constBits(), image.pixels().constBits()) << "not even copied";
    EXPECT_FALSE(srgb.hasColourProfile());
    EXPECT_EQ(srgb.metadata().exif, "exif");
}

TEST(ColourProfile, CmykJpegMatchesLibvipsOwnTransform) {
    TempFolder folder;
    const QString path = folder.file("cmyk.jpg");
    // A ramp through libvips' CMYK profile, which the file then carries.
    const VImage xy = VImage::xyz(64, 48);
    // The largest values are 63 * 4 = 252 and 47 * 5 = 235, so the ramp fits 8 bits without
    // clipping.
    const VImage x = xy.extract_band(0) * 4, y = xy.extract_band(1) * 5;
    // The bands start as plain coordinates with no colour meaning, so the image is tagged as sRGB
    // before the ICC transform.
    const VImage rgb = VImage::bandjoin(std::vector<VImage>{x, y, (x + y) * 0.5})
                           .cast(VIPS_FORMAT_UCHAR)
                           .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    rgb.icc_transform("cmyk", VImage::option()->set("input_profile", "srgb")).write_to_file(QFile::encodeName(path).constData());
    ASSERT_FALSE(photo::carriedBy(path).profile.isEmpty());

    const ImagePtr image = decoded(path);
    ASSERT_TRUE(image);
    // The profile describes CMYK values, so once the decoder has made RGB of them it must not stay
    // attached.
    EXPECT_FALSE(image->hasColourProfile());
    // Read from the same file as the decoded image, so the JPEG loss is the same on both sides and
    // only the colour transform can differ.
    const VImage reference = VImage::new_from_file(QFile::encodeName(path).constData())
                                 .icc_transform("srgb", VImage::option()->set("embedded", true));
    double worst = 0;
    // Samples 7 rows by 8 columns, 56 points, as getpoint() fetches one pixel at a time.
    for (int py = 0; py < 48; py += 7)
        for (int px = 0; px < 64; px += 9) {
            const std::vector<double> want = reference.getpoint(px, py);
            const QColor got = image->pixels().pixelColor(px, py);
            worst = std::max({worst, std::abs(got.red() - want[0]), std::abs(got.green() - want[1]), std::abs(got.blue() - want[2])});
        }
    EXPECT_LE(worst, 2.0);
}

// --- EXIF and XMP ---------------------------------------------------------------------

// Stored sideways (orientation 6): 30 wide, 20 high, so upright it is 20 x 30.
QString sidewaysPhoto(const TempFolder& folder) {
    const QString path = folder.file("sideways.jpg");
    // Orientation 6 goes into the EXIF block, the XMP packet and the image's own field, so a place
    // that is missed on output shows.
    photo::save(photo::withMetadata(photo::solid(30, 20, QColor(200, 120, 40)), photo::displayP3Profile(),
                                    photo::exifBlock(6), photo::xmpPacket(6), 6),
                path);
    return path;
}

TEST(PhotoMetadata, TravelsToEveryOutputThatHoldsItUprightAndWithoutThumbnail) {
    TempFolder folder;
    const ImagePtr image = decoded(sidewaysPhoto(folder));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels().size(), QSize(20, 30));
    // The types expected to carry all three kinds of metadata. Since the pixels were turned when
    // decoded, both orientation entries must say 1 and the EXIF size must be the upright 20 x 30;
    // a stale 6 would turn the photo again in any viewer.
    for (const BitmapFileType type : {BitmapFileType::JPEG, BitmapFileType::PNG, BitmapFileType::TIFF}) {
        SCOPED_TRACE(int(type));
        const QString path = written(folder, QString("out-%1").arg(int(type)), *image, type);
        const photo::Carried carried = photo::carriedBy(path);
        EXPECT_EQ(carried.profile, photo::displayP3Profile());
        EXPECT_TRUE(carried.xmp.contains("A. Photographer"));
        EXPECT_TRUE(carried.xmp.contains("tiff:Orientation=\"1\""));
        // Read again, it is not turned a second time.
        EXPECT_EQ(decoded(path)->pixels().size(), QSize(20, 30));
        ASSERT_TRUE(carried.hasExif);
        EXPECT_EQ(carried.camera, photo::kCamera);
        EXPECT_EQ(carried.dateTaken, photo::kDateTaken);
        EXPECT_EQ(carried.orientation, 1);
        EXPECT_EQ(carried.exifPixels, QSize(20, 30));
        EXPECT_FALSE(carried.hasThumbnail);
    }
}

TEST(PhotoMetadata, StrippedOutputsCarryNone) {
    TempFolder folder;
    const ImagePtr image = decoded(sidewaysPhoto(folder));
    ASSERT_TRUE(image);
    // All six output types are tried with a source that does carry a profile, EXIF and XMP, so an
    // empty result means they were removed.
    for (const BitmapFileType type : {BitmapFileType::JPEG, BitmapFileType::PNG, BitmapFileType::TIFF,
                                      BitmapFileType::JPEG2000, BitmapFileType::GIF, BitmapFileType::BMP}) {
        SCOPED_TRACE(int(type));
        const QString path = written(folder, QString("out-%1").arg(int(type)), *image, type, MetadataPolicy::Strip);
        const photo::Carried carried = photo::carriedBy(path);
        EXPECT_FALSE(carried.hasExif);
        EXPECT_FALSE(carried.hasXmp);
        EXPECT_TRUE(carried.profile.isEmpty());
    }
}

TEST(OutputMetadata, UnreadableExifIsLeftOutAndXmpOrientationFormsAreSetTo1) {
    // The six-byte EXIF prefix is right but what follows cannot be parsed; 13 counts the prefix
    // and "garbage". The result is empty, not a copy of the input.
    EXPECT_TRUE(exifForOutput(QByteArray("Exif\0\0garbage", 13), QSize(4, 4)).isEmpty());
    // Covers the element form and the single-quoted attribute; the double-quoted one is met in the
    // photo test above. XMP without an orientation comes back unchanged.
    EXPECT_EQ(xmpForOutput("<tiff:Orientation>8</tiff:Orientation> tiff:Orientation='6'"),
              "<tiff:Orientation>1</tiff:Orientation> tiff:Orientation='1'");
    EXPECT_EQ(xmpForOutput("<dc:title>no orientation</dc:title>"), "<dc:title>no orientation</dc:title>");
}

}  // namespace
