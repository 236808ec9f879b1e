// What the image area says when the file shown cannot be shown whole.
#include "viewer/ViewerFixture.h"

#include "viewer/ViewNotice.h"

#include <QFile>

// The cases share one window, and each file that fails leaves its notice up for the next, so every
// pass also shows that the old text is replaced.
TEST_F(ViewerFixture, AFileThatCannotBeShownSaysSoInTheView) {
    const struct {
        const char* name;
        QByteArray bytes;
        // Expected second line of the notice; the first is built from the name, as in "Cannot open
        // empty.png".
        const char* reason;
    } cases[] = {
        {"empty.png", "", "The file is empty."},
        {"garbage.jpg", QByteArray(600, 'x'), "The file is not an image Pelmora can read, or it is damaged."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = temp.write(c.name, c.bytes);
        capture->clear();
        controller->openfile(path);
        EXPECT_EQ(controller->imagen, nullptr);
        EXPECT_TRUE(window->notice().isVisible());
        EXPECT_EQ(window->notice().lines(), QStringList({QString("Cannot open ") + c.name, c.reason}));
        EXPECT_FALSE(window->notice().atBottom());
        // The status texts stay as they are.
        EXPECT_TRUE(imagesText().endsWith(QString("| Name: ") + c.name));
        EXPECT_EQ(resolutionText(), "Resolution:     0 x     0\t");
    }
    // The notice of the last bad file is still up here, so a good image has to hide it and empty
    // its lines too.
    controller->openfile(png("good.png"));
    EXPECT_FALSE(window->notice().isVisible());
    EXPECT_TRUE(window->notice().lines().isEmpty());
    // gone.jpg is never written, and the reason is asked for directly, without opening anything.
    EXPECT_EQ(plainReasonNotShown(temp.file("gone.jpg")), "The file is no longer there.");
}

TEST_F(ViewerFixture, ACutOffJpegIsShownWithTheDamagedNoteAtTheBottom) {
    const QString whole = temp.saveImage("whole.jpg", solidImage(400, 300, Qt::darkCyan), "jpg");
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A JPEG keeps its headers, with the picture size, at the front, so the first half of the
    // bytes still decodes in part.
    const QString cut = temp.write("cut.jpg", bytes.left(bytes.size() / 2));
    controller->openfile(cut);
    // ASSERT, as the next line dereferences the image.
    ASSERT_NE(controller->imagen, nullptr);
    EXPECT_TRUE(controller->imagen->damaged());
    EXPECT_TRUE(window->notice().isVisible());
    EXPECT_EQ(window->notice().lines(), QStringList{"cut.jpg is damaged: only part of it could be read"});
    EXPECT_TRUE(window->notice().atBottom());
    EXPECT_FALSE(window->notice().grab().isNull());
}
