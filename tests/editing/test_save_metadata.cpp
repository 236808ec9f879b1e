// Save keeps a photo's date, camera and colour profile, upright, in JPEG and TIFF;
// Output/KeepMetadata off writes none.
#include "editing/core/Transforms.h"
#include "platform/ImageCodec.h"
#include "platform/Settings.h"
#include "support/PhotoFixtures.h"
#include "viewer/ViewerFixture.h"

#include <QComboBox>

namespace {

// Opens a JPEG carrying Exif, XMP and a Display P3 profile, saves it through the controller and
// reads back what the new file carries. The source is stored sideways, so the open image is 20 x
// 30 upright. savedAs() answers the dialog, saves and returns the path that photo::carriedBy()
// then inspects.
class SaveMetadata : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        // Stored sideways (orientation 6): 30 wide, 20 high.
        const QString source = temp.file("sideways.jpg");
        photo::save(photo::withMetadata(photo::solid(30, 20, QColor(200, 120, 40)), photo::displayP3Profile(),
                                        photo::exifBlock(6), photo::xmpPacket(6), 6),
                    source);
        controller->openfile(source);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // an image.
        ASSERT_TRUE(controller->imagen);
    }
    void TearDown() override {
        // The setting is not part of the fixture object, so it is turned back on here even when a
        // test fails halfway.
        settings::setKeepMetadata(true);
        ViewerFixture::TearDown();
    }
    // Saved with the format popup at `format` ("JPG", "TIFF").
    QString savedAs(const QString& name, const QString& format) {
        const QString path = temp.file(name);
        controller->runSavePanel = [this, path, format](const QString&, const QString&) {
            // findText gives -1 for an unknown title. The check below is an EXPECT because ASSERT
            // needs a function returning void, and this lambda returns the path.
            const int index = controller->save_format->findText(format);
            EXPECT_GE(index, 0);
            controller->save_format->setCurrentIndex(index);
            return path;
        };
        controller->save();
        return path;
    }
};

TEST_F(SaveMetadata, KeepsDateCameraAndProfileWithOrientation1AfterEdits) {
    // As opened (20 x 30 upright), then resized, then turned a quarter and greyed.
    for (const QSize upright : {QSize(20, 30), QSize(10, 15), QSize(15, 10)}) {
        SCOPED_TRACE(upright.width());
        // The rounds build on each other: 20 x 30 is resized to 10 x 15, and that result is turned
        // to 15 x 10. The metadata has to survive the image object being replaced.
        if (upright == QSize(10, 15)) controller->imagen = resizeImage(*controller->imagen, 10, 15);
        if (upright == QSize(15, 10)) {
            controller->rotate_r();
            controller->grayscale();
        }
        for (const QString format : {"JPG", "TIFF"}) {
            SCOPED_TRACE(format.toStdString());
            const QString path = savedAs(QString("saved-%1.%2").arg(upright.width()).arg(format.toLower()), format);
            EXPECT_EQ(decodeImageFile(path)->pixels().size(), upright);
            const photo::Carried carried = photo::carriedBy(path);
            EXPECT_EQ(carried.camera, photo::kCamera);
            EXPECT_EQ(carried.dateTaken, photo::kDateTaken);
            // The pixels are written upright, so a kept orientation of 6 would make viewers turn
            // them a second time.
            EXPECT_EQ(carried.orientation, 1);
            EXPECT_EQ(carried.exifPixels, upright);
            EXPECT_EQ(carried.profile, photo::displayP3Profile());
        }
    }
}

TEST_F(SaveMetadata, WritesNoneWhenTheSettingSaysSo) {
    // Changed after the photo was opened, so the setting has to take effect at the time of saving.
    settings::setKeepMetadata(false);
    for (const QString format : {"JPG", "TIFF"}) {
        SCOPED_TRACE(format.toStdString());
        const photo::Carried carried = photo::carriedBy(savedAs("plain." + format.toLower(), format));
        // Checked first, so that a file that cannot be read does not pass for one without
        // metadata.
        ASSERT_TRUE(carried.readable);
        EXPECT_FALSE(carried.hasExif);
        EXPECT_FALSE(carried.hasXmp);
        EXPECT_TRUE(carried.profile.isEmpty());
    }
}

}  // namespace
