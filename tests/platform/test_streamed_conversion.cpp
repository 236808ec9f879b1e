/*
 * Compares converting a file straight into an open output file with decoding it into an Image and
 * encoding that. streamed() wraps convertFileStreamed around a temporary file and hands back the
 * bytes, or nothing when the conversion is refused. The parameterized test runs a table of sources
 * through six output types and both metadata policies and expects identical bytes, or a refusal
 * where a colour profile has to be converted. The two tests after it cover sources that are
 * refused and a cut JPEG, which is converted but marked damaged.
 */
#include "platform/ImageCodec.h"
#include "platform/StreamedConversion.h"
#include "support/PhotoFixtures.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryFile>
#include <gtest/gtest.h>
#include <vips/vips8>

using vips::VImage;

namespace {

constexpr int kWide = 97, kHigh = 64;  // rows of 291 bytes: BMP pads them

// Fine detail in every band, so any difference in the pixels shows in the bytes.
VImage detailed() {
    const VImage xy = VImage::xyz(kWide, kHigh);
    const VImage x = xy.extract_band(0), y = xy.extract_band(1);
    // The cast clips the two ramps at 255 (x * 3 reaches 288 at x = 96), while the product is
    // wrapped to 0..255 and so keeps varying over the whole picture.
    return VImage::bandjoin(std::vector<VImage>{x * 3, y * 5, (x * y) % 256})
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// What a streamed conversion wrote into a file, and whether it said the source is damaged.
struct Streamed {
    bool damaged;
    QByteArray bytes;
};

// The output file starts with more bytes than any output here: they must all go.
std::optional<Streamed> streamed(const QString& path, BitmapFileType type, float factor,
                                 MetadataPolicy policy = MetadataPolicy::Keep) {
    QTemporaryFile output;
    // The flush matters: the conversion writes through the file handle, past QTemporaryFile's own
    // buffer, so filler still held there could land on top of the output later.
    if (!output.open() || output.write(QByteArray(1 << 20, 'x')) != 1 << 20 || !output.flush()) return std::nullopt;
    const std::optional<StreamedFile> converted = convertFileStreamed(path, output.handle(), type, factor, policy);
    if (!converted) return std::nullopt;
    output.seek(0);
    return Streamed{converted->damaged, output.readAll()};
}

struct Source {
    const char* label;
    const char* name;
    // A function and not a finished image, so the static table below makes no libvips images
    // before the tests run.
    std::function<VImage()> image;
};

std::ostream& operator<<(std::ostream& out, const Source& s) { return out << s.label; }

// In the 16-bit source the factor 257 spreads 0..255 over the full range, since 255 * 257 = 65535.
const Source kStreamable[] = {
    {"plain JPEG", "plain.jpg", [] { return detailed(); }},
    {"JPEG with profile, EXIF, XMP, turned", "camera.jpg",
     [] { return photo::withMetadata(detailed(), photo::displayP3Profile(), photo::exifBlock(6), photo::xmpPacket(6), 6); }},
    {"grey PNG", "grey.png", [] { return detailed().extract_band(1).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W)); }},
    {"16-bit PNG", "deep.png",
     [] { return (detailed().cast(VIPS_FORMAT_USHORT) * 257).cast(VIPS_FORMAT_USHORT).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16)); }},
    {"TIFF", "plain.tif", [] { return detailed(); }},
};

class StreamedConversion : public ::testing::TestWithParam<Source> {};

// Streaming is only a faster way: every type and policy gives the very bytes of decoding the
// file into an Image and encoding that.
TEST_P(StreamedConversion, WritesTheBytesOfDecodingAndEncoding) {
    TempFolder folder;
    const QString path = folder.file(GetParam().name);
    photo::save(GetParam().image(), path);
    const ImagePtr decoded = decodeImageFile(path);
    ASSERT_TRUE(decoded);
    for (const BitmapFileType type : {BitmapFileType::JPEG, BitmapFileType::PNG, BitmapFileType::TIFF,
                                      BitmapFileType::JPEG2000, BitmapFileType::GIF, BitmapFileType::BMP}) {
        for (const MetadataPolicy policy : {MetadataPolicy::Keep, MetadataPolicy::Strip}) {
            SCOPED_TRACE(testing::Message() << "type " << int(type) << ", strip " << (policy == MetadataPolicy::Strip));
            const std::optional<QByteArray> expected = encodeImage(*decoded, type, 0.8f, policy);
            ASSERT_TRUE(expected);
            const std::optional<Streamed> converted = streamed(path, type, 0.8f, policy);
            // A profile that the output cannot keep must be taken out of the pixels first.
            const bool profileToConvert = decoded->hasColourProfile() &&
                (policy == MetadataPolicy::Strip || type == BitmapFileType::JPEG2000 || type == BitmapFileType::GIF ||
                 type == BitmapFileType::BMP);
            // For a source with a profile only JPEG, PNG and TIFF under Keep are streamed, 3 of
            // the 12 combinations; the other 9 must be refused.
            if (profileToConvert) {
                EXPECT_FALSE(converted);
                continue;
            }
            ASSERT_TRUE(converted);
            EXPECT_FALSE(converted->damaged);
            // Compared inside EXPECT_TRUE so that a mismatch does not print whole files.
            EXPECT_TRUE(converted->bytes == *expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, StreamedConversion, ::testing::ValuesIn(kStreamable));

TEST(StreamedConversionLimits, LeavesToTheWholeImageWhatItCannotStream) {
    TempFolder folder;
    const QString alpha = folder.file("alpha.png");
    photo::save(detailed().bandjoin_const({255}), alpha);
    const QString bmp = folder.saveImage("plain.bmp", solidImage(kWide, kHigh, QColor(10, 20, 30)), "bmp");
    EXPECT_FALSE(streamed(alpha, BitmapFileType::PNG, 0.75f));      // opaque alpha: dropped, needs every pixel
    EXPECT_FALSE(streamed(bmp, BitmapFileType::PNG, 0.75f));
    // The same empty answer covers a file that is not there and one whose content is no image,
    // whatever its name says.
    EXPECT_FALSE(streamed(folder.file("missing.jpg"), BitmapFileType::PNG, 0.75f));
    EXPECT_FALSE(streamed(folder.write("text.jpg", "not an image"), BitmapFileType::PNG, 0.75f));
}

TEST(StreamedConversionLimits, MarksACutSourceDamagedWithWhatItHolds) {
    TempFolder folder;
    const QString whole = folder.file("whole.jpg");
    // Enlarged to 388 x 256, so that half of the file still holds the header and some rows.
    photo::save(detailed().resize(4), whole);
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString cut = folder.write("cut.jpg", file.read(file.size() / 2));
    const ImagePtr decoded = decodeImageFile(cut);
    ASSERT_TRUE(decoded);
    // The full decode has to notice the cut as well, or the comparison below would say nothing
    // about damaged input.
    ASSERT_TRUE(decoded->damaged());
    const std::optional<Streamed> converted = streamed(cut, BitmapFileType::PNG, 0.75f);
    ASSERT_TRUE(converted);
    EXPECT_TRUE(converted->damaged);
    EXPECT_TRUE(converted->bytes == encodeImage(*decoded, BitmapFileType::PNG, 0.75f));
}

}  // namespace
