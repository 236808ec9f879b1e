// Opening images, the folder list and stepping through it.
#include "platform/FileServices.h"
#include "platform/ImageFileTypes.h"
#include "platform/Settings.h"
#include "viewer/ViewerFixture.h"

#include <QFile>
#include <QTest>

using Navigation = ViewerFixture;

TEST_F(Navigation, ListKeepsImageExtensionsByExactCase) {
    // Fixes the accepted extensions for this test, so the result does not depend on the types
    // normally in use. "b.PNG" is dropped because its case differs, which moves c.png from index 3
    // to 1.
    ScopedImageFileTypes types({"jpg", "png"});
    controller->setDirList({"a.jpg", "notes.txt", "b.PNG", "c.png"}, "c.png");
    EXPECT_EQ(controller->dir_list, QStringList({"a.jpg", "c.png"}));
    EXPECT_EQ(controller->dir_pos, 1);
    EXPECT_EQ(controller->dir_count, 2);
    controller->mostrar(0);
    // The text counts from one, so index 1 reads as 2, padded to four places.
    EXPECT_EQ(imagesText(), "Image:    2/   2\t| Name: c.png");
    EXPECT_EQ(window->windowTitle(), "Pelmora: c.png");
}

TEST_F(Navigation, OpeningShowsNameSizeAndTitleAndTraces) {
    const QString path = temp.saveImage("beach.jpg", solidImage(1024, 768, Qt::darkCyan), "jpg");
    // Only the first path is opened. The other two count in the folder list because they lie in
    // the same folder.
    controller->applicationOpenFiles({path, png("other.png"), png("third.png")});
    EXPECT_EQ(controller->archivo, "beach.jpg");
    EXPECT_EQ(controller->wdirectory, temp.path());
    EXPECT_EQ(controller->dir_count, 3);
    EXPECT_EQ(controller->dir_list.at(controller->dir_pos), "beach.jpg");
    EXPECT_EQ(window->windowTitle(), "Pelmora: beach.jpg");
    EXPECT_EQ(resolutionText(), "Resolution:  1024 x   768\t");
    // The position is taken from the controller, since the order of the listing is not fixed here;
    // the name and the total are.
    EXPECT_EQ(imagesText(), QString::asprintf("Image: %4d/   3\t| Name: beach.jpg", controller->dir_pos + 1));
    EXPECT_EQ(capture->outLines(), QStringList({"OPEN1", "Name: beach.jpg", "Nombre: " + path}));
}

TEST_F(Navigation, TraceFileHoldsOnlyTheLastOpenedPath) {
    const QString first = png("one.png"), second = png("two.png");
    controller->applicationOpenFiles({first});
    controller->applicationOpenFiles({second});
    QFile tal(temp.file("Tal.txt"));
    ASSERT_TRUE(tal.open(QIODevice::ReadOnly));
    // The second open replaces the contents instead of adding a line.
    EXPECT_EQ(QString::fromUtf8(tal.readAll()), "Nombre: " + second + "\n");
}

// Five images; each step command from the third moves as the table says and reloads
// from disk exactly when its step is not zero.
TEST_F(Navigation, StepsClampAndReloadWhenTheStepIsNotZero) {
    for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png"}) png(name);
    controller->openfile(temp.file("a.png"));
    const QStringList list = controller->dir_list;
    // Fatal on failure, because the cases below index the list up to 4.
    ASSERT_EQ(list.size(), 5);

    struct Case {
        int from;
        void (AppController::*command)(QObject*);
        int to;
        bool reloads;
    };
    // What counts is the step asked for, not the distance moved: siguiente at position 4 stays at
    // 4 but still reloads, and so does ultima. primera at 0 asks for a step of 0 and keeps the
    // image in memory. A step of ten from 2 is clamped to 4 or 0.
    const Case cases[] = {
        {2, &AppController::siguiente_10, 4, true}, {4, &AppController::siguiente, 4, true},
        {4, &AppController::ultima, 4, true},       {2, &AppController::anterior_10, 0, true},
        {0, &AppController::anterior, 0, true},     {0, &AppController::primera, 0, false},
        {3, &AppController::primera, 0, true},      {1, &AppController::siguiente, 2, true},
        {3, &AppController::anterior, 2, true},     {1, &AppController::ultima, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        SCOPED_TRACE(c.to);
        controller->dir_pos = c.from;
        controller->mostrar(0);
        // An in-memory image of another size tells whether the file was decoded again.
        controller->imagen = std::make_shared<Image>(solidImage(7, 5, Qt::red));
        (controller.get()->*c.command)(nullptr);
        EXPECT_EQ(controller->dir_pos, c.to);
        EXPECT_EQ(controller->archivo, list.at(c.to));
        // The files on disk are 40 pixels wide and the image put in by hand is 7, so the width
        // tells which one is shown.
        EXPECT_EQ(controller->imagen->pixelsWide(), c.reloads ? 40 : 7);
        EXPECT_EQ(imagesText(), QString::asprintf("Image: %4d/   5\t| Name: ", c.to + 1) + list.at(c.to));
    }
}

TEST_F(Navigation, ReloadShowsWhatIsOnDiskNow) {
    const QString path = png("only.png", 40, 30);
    controller->openfile(path);
    png("only.png", 64, 48);
    // The only image has no next one, so the position stays; the step is still not zero, which
    // makes the viewer read the overwritten file again.
    controller->siguiente();
    EXPECT_EQ(resolutionText(), "Resolution:    64 x    48\t");
}

TEST_F(Navigation, FolderNamedLikeAnImageIsListedAndShowsNothing) {
    temp.mkdir("old.jpg");
    controller->openfile(png("a.png"));
    // indexOf gives -1 when the name is absent, so the check below also proves that a folder with
    // an image extension is listed.
    const int folder = int(controller->dir_list.indexOf("old.jpg"));
    ASSERT_GE(folder, 0);
    // Step onto it from its neighbour, whatever the listing order.
    controller->dir_pos = folder > 0 ? folder - 1 : folder + 1;
    controller->mostrar(folder > 0 ? 1 : -1);
    EXPECT_EQ(controller->archivo, "old.jpg");
    EXPECT_EQ(controller->imagen, nullptr);
    EXPECT_EQ(resolutionText(), "Resolution:     0 x     0\t");
    EXPECT_EQ(window->windowTitle(), "Pelmora: old.jpg");
}

TEST_F(Navigation, UndecodableFilesShowNoImageButUpdateTheTexts) {
    const struct {
        const char* name;
        // The truncated PNG is given its length of 16 because it contains NUL bytes; without a
        // length, QByteArray would end at the first of them.
        QByteArray bytes;
    } cases[] = {
        {"text.png", "this is not an image"},
        {"empty.jpg", ""},
        {"truncated.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller->openfile(temp.write(c.name, c.bytes));
        EXPECT_EQ(controller->imagen, nullptr);
        EXPECT_EQ(resolutionText(), "Resolution:     0 x     0\t");
        EXPECT_EQ(window->windowTitle(), QString("Pelmora: ") + c.name);
        EXPECT_FALSE(capture->logMessages().isEmpty());
    }
}

TEST_F(Navigation, MissingFileAndUnlistableFolderDoNotBreakTheViewer) {
    controller->openfile(temp.file("gone/nowhere.png"));
    EXPECT_EQ(controller->dir_count, 0);
    EXPECT_EQ(controller->imagen, nullptr);
    // With an empty list there is no entry to step to, so these calls must do nothing; the next
    // open then has to work as usual.
    controller->siguiente();
    controller->ultima();
    controller->openfile(png("back.png"));
    EXPECT_EQ(controller->archivo, "back.png");
    EXPECT_NE(controller->imagen, nullptr);
}

// A file outside the type list is shown, while the texts name the list entry at the
// earlier position, clamped into the new list.
TEST_F(Navigation, FileOutsideTheTypeListKeepsTheClampedPosition) {
    png("a.png");
    png("b.png");
    const QString odd = temp.saveImage("odd.image", solidImage(21, 13, Qt::green), "png");
    // Past the end on purpose. The opened file is not in the list of two, so the old position is
    // kept and clamped to the last index, 1.
    controller->dir_pos = 7;
    controller->openfile(odd);
    EXPECT_EQ(controller->dir_pos, 1);
    EXPECT_EQ(controller->archivo, controller->dir_list.at(1));
    // The image shown is the opened file, 21 pixels wide, while archivo names b.png or a.png from
    // the list.
    EXPECT_EQ(controller->imagen->pixelsWide(), 21);
    EXPECT_EQ(resolutionText(), "Resolution:    21 x    13\t");
}

TEST_F(Navigation, FolderWithoutImagesShowsTheOpenedFileAtZeroOfZero) {
    const QString lone = temp.saveImage("scan.image", solidImage(30, 20, Qt::gray), "png");
    controller->openfile(lone);
    EXPECT_EQ(controller->dir_count, 0);
    EXPECT_EQ(imagesText(), "Image:    0/   0\t| Name: scan.image");
    EXPECT_EQ(window->windowTitle(), "Pelmora: scan.image");
    EXPECT_EQ(resolutionText(), "Resolution:    30 x    20\t");
    EXPECT_FALSE(window->action("siguiente")->isEnabled());
    // Called directly, which gets round the disabled action: stepping in an empty list must leave
    // the shown image alone.
    controller->siguiente();
    controller->primera();
    EXPECT_EQ(controller->imagen->pixelsWide(), 30);
    controller->openfile(png("now.png"));
    EXPECT_TRUE(window->action("siguiente")->isEnabled());
}

TEST_F(Navigation, OpenDialogOpensTheFirstChosenFileAndCancelChangesNothing) {
    const QString a = png("a.png"), b = png("b.png", 50, 10);
    // Replaces the modal dialog, which would wait for a user. An empty list stands for Cancel.
    controller->runOpenPanel = [] { return QStringList(); };
    controller->open();
    EXPECT_EQ(controller->dir_count, 0);
    // b.png comes first here, so opening it shows that the order of the choice counts, not the
    // order of the names.
    controller->runOpenPanel = [&] { return QStringList({b, a}); };
    controller->open();
    EXPECT_EQ(controller->archivo, "b.png");
    EXPECT_EQ(resolutionText(), "Resolution:    50 x    10\t");
}

TEST_F(Navigation, DecompressionBombIsRefusedAndLogged) {
    // The file only declares its dimensions, so it has to be refused from the header, before
    // memory for the pixels is needed.
    controller->openfile(temp.write("bomb.png", pngHeaderDeclaring(100000, 100000)));
    EXPECT_EQ(controller->imagen, nullptr);
    EXPECT_EQ(resolutionText(), "Resolution:     0 x     0\t");
    // Exactly one message is expected, and it must state the declared size so that the reason can
    // be read from the log.
    ASSERT_EQ(capture->logMessages().size(), 1);
    EXPECT_TRUE(capture->logMessages().first().contains("100000")) << capture->logMessages().first().toStdString();
}

TEST_F(Navigation, KeyboardShortcutsStep) {
    for (const char* name : {"a.png", "b.png", "c.png"}) png(name);
    controller->openfile(temp.file("a.png"));
    // Starts from index 0 whatever place a.png has in the listing.
    controller->dir_pos = 0;
    controller->mostrar(0);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The cases form a chain, each starting where the last one ended: 0, 1, 2, 1, 0, 2, 0, 2, 0.
    // Page Down and Page Up ask for ten and are clamped to the ends of the three images.
    // Reordering the rows changes the expected positions.
    const struct {
        Qt::Key key;
        int to;
    } cases[] = {{Qt::Key_Right, 1}, {Qt::Key_Space, 2}, {Qt::Key_Left, 1},     {Qt::Key_Backspace, 0},
                 {Qt::Key_End, 2},   {Qt::Key_Home, 0},  {Qt::Key_PageDown, 2}, {Qt::Key_PageUp, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        QTest::keyClick(window.get(), c.key);
        EXPECT_EQ(controller->dir_pos, c.to);
    }
    QTest::keyClick(window.get(), Qt::Key_F);
    EXPECT_FALSE(controller->is_fit);
}

TEST_F(Navigation, OpenDialogStartsInTheShownImagesFolderElseTheLastOneOpenedFrom) {
    // Sets the remembered folder while no image is shown, so it is the one the dialog starts in.
    settings::setOpenFolder(temp.mkdir("last"));
    EXPECT_EQ(controller->openPanelFolder(), temp.file("last"));
    const QString shown = temp.mkdir("shown");
    controller->openfile(temp.saveImage("shown/a.png", solidImage(4, 4, Qt::red), "png"));
    EXPECT_EQ(controller->openPanelFolder(), shown);
    controller->openfile(temp.write("shown/broken.png", "x"));   // nothing shown
    // broken.png lies in the "shown" folder, yet without a decoded image that folder no longer
    // counts. It also shows that openfile() does not change the remembered folder.
    EXPECT_EQ(controller->openPanelFolder(), temp.file("last"));
}
