/*
 * Checks that the image file types the program lists are ones it can find and decode. For each
 * listed extension the first test looks up a maker by the lower-case form, writes a small picture
 * in a fresh folder, expands that folder into sources and decodes the result, comparing size and
 * colour. The other tests cover how names are matched and how a scoped list replaces the default
 * one until it is destroyed.
 */
#include "batch/cli/BatchCommandLine.h"
#include "platform/ImageCodec.h"
#include "platform/ImageFileTypes.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QMap>
#include <functional>
#include <gtest/gtest.h>
#include <vips/vips8>

namespace {

using vips::VImage;
using MakeFile = std::function<void(const QString& path)>;

constexpr int kWide = 6, kHigh = 4;
const QColor kColour(40, 160, 90);

// Writes the picture through libvips' saver for `suffix`, whatever the path's own extension.
MakeFile savedBy(const char* suffix, std::function<vips::VOption*()> options = [] { return nullptr; }) {
    // Options are built anew on each call, because libvips frees a VOption once the operation has
    // used it.
    return [=](const QString& path) {
        // Adding three numbers to the one-band black image gives three bands; they repeat kColour,
        // which the test compares with.
        const VImage picture = (VImage::black(kWide, kHigh) + std::vector<double>{40, 160, 90})
                                   .cast(VIPS_FORMAT_UCHAR)
                                   .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        // libvips picks the saver by the name's ending, so the file is written as, say,
        // picture.jfif.tmp.jpg and then renamed. A leftover temporary could be listed as a second
        // image.
        const QByteArray temporary = QFile::encodeName(path) + ".tmp" + suffix;
        loadLoaderModules();   // the HEIF and JPEG XL savers come with the loaders' modules
        picture.write_to_file(temporary.constData(), options());
        QFile::rename(QFile::decodeName(temporary), path);
    };
}

// A JPEG 2000 codestream without the box around it, as .j2k and .j2c files hold it.
void bareCodestream(const QString& path) {
    savedBy(".jp2")(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray boxed = file.readAll();
    file.resize(0);
    // The codestream starts right after the four letters of the box type.
    file.write(boxed.mid(boxed.indexOf("jp2c") + 4));
}

// A file of the kind each extension names, by its lower-case form: a type added to the
// list needs an entry here, and the test below says so until it has one.
const QMap<QString, MakeFile>& fixtureMakers() {
    static const MakeFile jpeg = savedBy(".jpg"), jp2 = savedBy(".jp2"), tiff = savedBy(".tif");
    // The format is named outright, since the path may end in .dib.
    static const MakeFile bmp = [](const QString& path) { solidImage(kWide, kHigh, kColour).save(path, "bmp"); };
    static const QMap<QString, MakeFile> makers = {
        {"jpg", jpeg}, {"jpeg", jpeg}, {"jpe", jpeg}, {"jfif", jpeg},
        {"png", savedBy(".png")}, {"gif", savedBy(".gif")}, {"bmp", bmp}, {"dib", bmp},
        {"tif", tiff}, {"tiff", tiff},
        {"jp2", jp2}, {"jpf", jp2}, {"jpx", jp2}, {"j2k", bareCodestream}, {"j2c", bareCodestream},
        {"webp", savedBy(".webp", [] { return VImage::option()->set("lossless", true); })},
        {"heic", savedBy(".heic")}, {"heif", savedBy(".heif")}, {"hif", savedBy(".heic")},
        {"avif", savedBy(".avif")}, {"jxl", savedBy(".jxl")},
    };
    return makers;
}

TEST(FileTypes, AFileOfEachListedExtensionIsListedAndDecodes) {
    const QStringList types = defaultImageFileTypes();
    ASSERT_FALSE(types.isEmpty());
    for (const QString& type : types) {
        SCOPED_TRACE(type.toStdString());
        // Both cases are listed, so the loop also runs for upper-case names such as picture.PNG.
        EXPECT_TRUE(types.contains(type.toLower(), Qt::CaseSensitive) && types.contains(type.toUpper(), Qt::CaseSensitive));
        const auto maker = fixtureMakers().constFind(type.toLower());
        ASSERT_NE(maker, fixtureMakers().constEnd()) << "no fixture maker for ." << type.toStdString();
        TempFolder folder;
        const QString path = folder.file("picture." + type);
        (*maker)(path);
        folder.write("notes.txt", "not an image");
        // Comparing the whole list also proves that notes.txt is left out.
        EXPECT_EQ(expandSources({folder.path()}), QStringList{path});
        const ImagePtr image = decodeImageFile(path);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixels().size(), QSize(kWide, kHigh));
        const QColor centre = image->pixels().pixelColor(kWide / 2, kHigh / 2);
        // Lossy savers shift colours a little: green may be 152 to 168 around 160.
        EXPECT_NEAR(centre.green(), kColour.green(), 8);
    }
}

TEST(FileTypes, MembershipIsExactAndCaseSensitive) {
    EXPECT_TRUE(isImageFileType("png"));
    EXPECT_TRUE(isImageFileType("PNG"));
    for (const char* other : {"Png", "svg", "pdf", ".png", ""}) EXPECT_FALSE(isImageFileType(other)) << other;
}

TEST(FileTypes, ScopedListIsInForceUntilItEnds) {
    {
        const ScopedImageFileTypes outer({"abc"});
        EXPECT_TRUE(isImageFileType("abc"));
        EXPECT_FALSE(isImageFileType("png"));
        {
            // The inner list replaces the outer one rather than adding to it.
            const ScopedImageFileTypes inner({"xyz"});
            EXPECT_EQ(imageFileTypes(), QStringList{"xyz"});
        }
        EXPECT_EQ(imageFileTypes(), QStringList{"abc"});
    }
    EXPECT_EQ(imageFileTypes(), defaultImageFileTypes());
}

}  // namespace
