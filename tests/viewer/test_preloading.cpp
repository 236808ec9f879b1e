// The viewer with its neighbours preloaded: the same display as without, from kept decodes
// while their files are unchanged.
#include "platform/Settings.h"
#include "viewer/Preloader.h"
#include "viewer/ViewerFixture.h"

#include <QFile>

namespace {

constexpr qint64 kDefaultLimit = settings::kDefaultPreloadLimitMiB << 20;

}  // namespace

using Preloading = ViewerFixture;

// What a user sees and the trace says at every step, the same whether or not the
// neighbours were decoded ahead.
TEST_F(Preloading, StepsTraceAndShowTheSameWithPreloadingOnAndOff) {
    for (int i = 0; i < 15; ++i) png(QString::asprintf("p%02d.png", i), 40 + i, 30);
    const struct {
        const char* name;
        void (AppController::*command)(QObject*);
    } steps[] = {
        {"next", &AppController::siguiente},     {"previous", &AppController::anterior},
        {"ten on", &AppController::siguiente_10}, {"first", &AppController::primera},
        {"last", &AppController::ultima},         {"past the end", &AppController::siguiente},
        {"ten back", &AppController::anterior_10}, {"previous", &AppController::anterior},
        {"first", &AppController::primera},       {"past the start", &AppController::anterior},
    };
    const auto run = [&](qint64 limit) {
        controller->preloader->setByteLimit(limit);
        capture->clear();
        controller->openfile(temp.file("p00.png"));
        QStringList seen = capture->outLines();
        for (const auto& step : steps) {
            controller->preloader->waitUntilIdle();
            capture->clear();
            (controller.get()->*step.command)(nullptr);
            seen << step.name << capture->outLines() << capture->logMessages() << imagesText() << resolutionText()
                 << window->windowTitle();
        }
        return seen;
    };
    const QStringList off = run(0);
    const QStringList on = run(kDefaultLimit);
    EXPECT_EQ(on, off);
    EXPECT_FALSE(controller->preloader->keptPaths().isEmpty());
}

// The file of the next entry changes after it was preloaded; the step shows what is on disk.
TEST_F(Preloading, StepShowsTheKeptDecodeOnlyWhileTheFileIsUnchanged) {
    const struct {
        const char* name;
        std::function<void(const QString& path)> change;
        QColor shown;   // invalid: the step shows no image
    } cases[] = {
        // Same size, same time, same inode: nothing tells it from the file preloaded, so the
        // kept decode (blue) is what shows; this case proves the preload is used.
        {"rewritten in place, time kept",
         [this](const QString& path) {
             const timespec when = modifiedTime(path);
             temp.saveImage("b.bmp", solidImage(40, 30, Qt::red), "bmp");
             setModifiedTime(path, when);
         },
         Qt::blue},
        {"rewritten", [this](const QString&) { temp.saveImage("b.bmp", solidImage(40, 30, Qt::red), "bmp"); },
         Qt::red},
        {"deleted", [](const QString& path) { QFile::remove(path); }, QColor()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString a = temp.saveImage("a.bmp", solidImage(40, 30, Qt::blue), "bmp");
        const QString b = temp.saveImage("b.bmp", solidImage(40, 30, Qt::blue), "bmp");
        // A file written within the same clock tick as the change would keep its time.
        setModifiedTime(b, {1000000000, 123456789});
        controller->openfile(a);
        controller->preloader->waitUntilIdle();
        ASSERT_EQ(controller->preloader->keptPaths(), QStringList({b}));
        c.change(b);
        capture->clear();
        controller->siguiente();
        EXPECT_EQ(controller->archivo, "b.bmp");
        if (c.shown.isValid()) {
            ASSERT_NE(controller->imagen, nullptr);
            EXPECT_EQ(controller->imagen->pixels().pixelColor(5, 5), c.shown);
            EXPECT_TRUE(capture->logMessages().isEmpty());
        } else {
            EXPECT_EQ(controller->imagen, nullptr);
            EXPECT_EQ(resolutionText(), "Resolution:     0 x     0\t");
            ASSERT_EQ(capture->logMessages().size(), 1);
            EXPECT_TRUE(capture->logMessages().first().startsWith("Cannot open " + b));
        }
        QFile::remove(a);
        QFile::remove(b);
    }
}

TEST_F(Preloading, OpeningAnotherFileDropsThePreloads) {
    const QString a = png("a.png"), b = png("b.png");
    const QString other = temp.mkdir("other");
    const QString c = temp.saveImage("other/c.png", solidImage(20, 10, Qt::green), "png");
    controller->openfile(a);
    controller->preloader->waitUntilIdle();
    ASSERT_EQ(controller->preloader->keptPaths(), QStringList({b}));
    controller->openfile(c);
    EXPECT_FALSE(controller->preloader->keptPaths().contains(b));
}

TEST_F(Preloading, StepToAPreloadedPhotoHasItsSharpCopyBeforeTheFirstPaint) {
    setScrollSize(400, 300);
    png("a.png", 1600, 1200, Qt::blue);
    png("b.png", 1600, 1000, Qt::darkGreen);
    controller->openfile(temp.file("a.png"));
    controller->preloader->waitUntilIdle();
    controller->siguiente();
    EXPECT_TRUE(controller->image_field->displayCopyReady());

    // Without the preload the copy is made at the first paint, as before.
    controller->preloader->setByteLimit(0);
    controller->anterior();
    EXPECT_FALSE(controller->image_field->displayCopyReady());
    redraw();
    EXPECT_TRUE(controller->image_field->displayCopyReady());

    // A copy made ahead for the view's size of before is not stretched over the new one:
    // the first paint makes the right one.
    controller->preloader->setByteLimit(kDefaultLimit);
    controller->openfile(temp.file("a.png"));
    controller->preloader->waitUntilIdle();
    setScrollSize(300, 200);
    controller->siguiente();
    EXPECT_FALSE(controller->image_field->displayCopyReady());
    redraw();
    EXPECT_TRUE(controller->image_field->displayCopyReady());

    // Once the new size has settled, the neighbours get copies for it in the background.
    controller->openfile(temp.file("a.png"));
    redraw();
    controller->preloader->waitUntilIdle();
    setScrollSize(350, 250);
    redraw();                                      // the old copy, stretched for now
    controller->image_field->settleDisplayCopy();  // what the view does once the size settles
    controller->preloader->waitUntilIdle();
    controller->siguiente();
    EXPECT_TRUE(controller->image_field->displayCopyReady());
}

TEST_F(Preloading, TheLimitIsASetting) {
    EXPECT_EQ(controller->preloader->byteLimit(), kDefaultLimit);
    settings::setPreloadLimitBytes(0);
    EXPECT_EQ(AppController().preloader->byteLimit(), 0);
    settings::setPreloadLimitBytes(kDefaultLimit);
}
