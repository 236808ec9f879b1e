// Saving the current image through the save dialog.
#include "editing/SaveView.h"
#include "editing/core/OutputFormats.h"
#include "platform/ImageCodec.h"
#include "support/FileKinds.h"
#include "viewer/ViewerFixture.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>

// Drives the controller's save with the dialog replaced by a callback, then checks the files
// written, the log lines and the messages shown to the user. SetUp opens a 31 x 17 PNG from
// photos/trip, and answer() must run before controller->save(), because it installs the callback
// that picks a format and returns the path. That callback records what the dialog offered in lists
// that grow with each save, so tests read them afterwards or slice out the first save. An empty
// path from the callback means the dialog was cancelled.
class Save : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        folder = temp.mkdir("photos/trip");
        QImage image = solidImage(31, 17, QColor(200, 40, 90));
        // One pixel unlike the rest marks the top-left corner, so tests can check exact colour and
        // follow where a turn takes it.
        image.setPixelColor(0, 0, QColor(10, 220, 30));
        original = temp.saveImage("photos/trip/beach.png", image, "png");
        controller->openfile(original);
        controller->tellUser = [this](const QString&, const QString& text) { told << text; };
        // Tests compare the log from its first line, so whatever opening the image logged is
        // dropped here.
        capture->clear();
    }
    // Answers the save dialog: picks the format at `index` and the path `path`.
    void answer(int index, const QString& path) {
        // The index and path are captured by value because the callback runs later, inside save(),
        // when the arguments of answer() are gone.
        controller->runSavePanel = [this, index, path](const QString& f, const QString& n) {
            asked << f << n;
            formatsShown << controller->save_format->count();
            // Read before the index is changed, so it shows the format the dialog started with,
            // not the one picked here.
            selectedAtStart << controller->save_format->currentText();
            controller->save_format->setCurrentIndex(index);
            return path;
        };
    }
    QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString folder, original;
    QStringList asked, told, selectedAtStart;
    QList<int> formatsShown;
};

TEST_F(Save, ProposesTheNameInTheFolderAboveAndWritesEveryFormat) {
    // What each entry of the popup must write, told by the file's first bytes.
    const char* const kinds[] = {"JPEG", "PNG", "BMP", "GIF", "JP2", "TIFF"};
    for (int index = 0; index < 6; ++index) {
        const OutputFormat& format = outputFormatAt(index);
        SCOPED_TRACE(format.title);
        const QString path = temp.file(QString("out-%1").arg(index));
        answer(index, path);
        controller->save();
        EXPECT_EQ(fileKindAt(path), kinds[index]);
        const ImagePtr written = decodeImageFile(path);
        ASSERT_NE(written, nullptr);
        EXPECT_EQ(written->pixels().size(), QSize(31, 17));
        // JPEG and JPEG 2000 may shift colours, so only the other kinds must return the corner
        // pixel exactly. GIF can, since the image has just two colours.
        const bool lossless = format.type != BitmapFileType::JPEG && format.type != BitmapFileType::JPEG2000;
        if (lossless) {
            EXPECT_EQ(written->pixels().pixelColor(0, 0), QColor(10, 220, 30));
        }
    }
    // Each save adds two strings, folder then name, so the first two belong to the first save. The
    // image lies in photos/trip and the folder proposed is photos.
    EXPECT_EQ(asked.mid(0, 2), QStringList({temp.file("photos"), "beach.png"}));
    EXPECT_EQ(formatsShown, QList<int>(6, 6));
    // Six times JPG, although each round left another entry selected: every save starts again from
    // JPG.
    EXPECT_EQ(selectedAtStart, QStringList(6, "JPG"));
    EXPECT_EQ(capture->logMessages().mid(0, 3),
              QStringList({"Escribiendo", "Nombre Guardar: " + temp.file("out-0"), "Escrito"}));
}

TEST_F(Save, WritesExactlyAtTheChosenPathWithoutAddingAnExtension) {
    const QString path = folder + "/beach.jpg";
    answer(1, path);  // PNG data into a file named .jpg
    controller->save();
    // The hex escape ends at P, which is no hex digit, so this is byte 0x89 followed by PNG, the
    // start of the PNG signature.
    EXPECT_TRUE(read(path).startsWith("\x89PNG"));
    EXPECT_FALSE(QFile::exists(path + ".png"));
}

TEST_F(Save, TheQualityReachesTheEncoderAsAFactor) {
    for (const char* quality : {"10", "75", "100"}) {
        const QString path = temp.file(QString("q%1.jpg").arg(quality));
        controller->save_quality->setText(quality);
        answer(0, path);
        controller->save();
        const float factor = QString(quality).toFloat() / 100.0f;
        // Equal bytes from a direct encoder call show that the text was divided by 100 on the way:
        // 75 must arrive as 0.75.
        EXPECT_EQ(read(path), *encodeImage(*controller->imagen, BitmapFileType::JPEG, factor)) << quality;
    }
}

TEST_F(Save, EditsAreSavedAndTheOpenedFileIsLeftAlone) {
    const QByteArray before = read(original);
    controller->rotate_r();
    controller->grayscale();
    answer(1, temp.file("edited.png"));
    controller->save();
    const ImagePtr written = decodeImageFile(temp.file("edited.png"));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->pixels().size(), QSize(17, 31));
    // A clockwise turn takes the marked pixel from (0, 0) to (16, 0), the top right of the 17 x 31
    // result. It was (10, 220, 30), so red equals green only if the greying was saved too.
    const QColor corner = written->pixels().pixelColor(16, 0);
    EXPECT_EQ(corner.red(), corner.green());
    EXPECT_EQ(read(original), before);
    EXPECT_EQ(controller->archivo, "beach.png");
}

TEST_F(Save, CancelWritesNothing) {
    answer(0, QString());
    controller->save();
    // The log stops after its first line: neither the chosen name nor the closing line may follow.
    EXPECT_EQ(capture->logMessages(), QStringList({"Escribiendo"}));
}

TEST_F(Save, FailedWriteTellsTheUserAndKeepsWhatWasThere) {
    const QString blocked = temp.mkdir("a-folder");  // a folder cannot be replaced by a file
    const QString missing = temp.file("no/such/folder/x.png");
    for (const QString& path : {blocked, missing}) {
        // Cleared for each path, since exactly one message is expected per failed save.
        told.clear();
        capture->clear();
        answer(1, path);
        controller->save();
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.first().contains(path)) << told.first().toStdString();
        EXPECT_FALSE(capture->logMessages().contains("Escrito"));
    }
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    // Hidden entries are listed too, so a temporary file left in the folder under a dot name would
    // be noticed.
    EXPECT_TRUE(QDir(blocked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST_F(Save, FormatPopupAndStepperTrace) {
    controller->save_format->clear();
    controller->save_format->addItems(outputFormatTitles());
    controller->save_format->setCurrentIndex(4);
    controller->save_format_change();
    EXPECT_EQ(capture->outLines(), QStringList({"JPG2000"}));

    auto* view = qobject_cast<SaveView*>(controller->save_view);
    ASSERT_NE(view, nullptr);
    view->stepper()->setValue(70);
    view->stepper()->stepBy(-1);
    // One step down from 70 gives 65, so the stepper moves by 5 and the quality field follows it.
    EXPECT_EQ(controller->save_quality->text(), "65");
}
