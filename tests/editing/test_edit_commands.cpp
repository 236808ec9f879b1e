// The viewer's edit commands on the current image.
#include "dialogs/ResizeChecker.h"
#include "dialogs/ResizeWindow.h"
#include "viewer/ViewerFixture.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTimer>

namespace {

// A w x h image, blue but for a red top-left pixel, so that turns and mirrors show.
QImage markedImage(int w, int h) {
    QImage image = solidImage(w, h, Qt::blue);
    image.setPixelColor(0, 0, Qt::red);
    return image;
}

}  // namespace

// Commands are called on the controller itself, and results are read from its current image, the
// resolution text and the captured trace.
class EditCommands : public ViewerFixture {
protected:
    // Opens a w x h marked PNG as the only image of its folder.
    void open(int w, int h) {
        // PNG is lossless, so exact colours can be compared after the round trip through the file.
        controller->openfile(temp.saveImage("marked.png", markedImage(w, h), "png"));
        capture->clear();
    }
    // One fixed format for both sides of a comparison, because QImage's == also compares formats.
    QImage pixels() const { return controller->imagen->pixels().convertToFormat(QImage::Format_RGB32); }
    // Runs resize: with the dialog answered by `answer` inside its modal run.
    void resizeAnswering(const std::function<void(ResizeChecker&)>& answer) {
        ResizeChecker& checker = *controller->resize_window->delegate();
        // Queued before resize(), which blocks until the dialog ends; the zero timer fires once
        // the modal loop runs. The lambda refers to locals, so it has to run before this method
        // returns.
        QTimer::singleShot(0, controller.get(), [&] { answer(checker); });
        controller->resize();
    }
};

TEST_F(EditCommands, RotateRightTurnsClockwiseAndShowsTheNewSize) {
    open(1024, 768);
    controller->rotate_r();
    EXPECT_EQ(resolutionText(), "Resolution:   768 x  1024\t");
    // A clockwise turn takes (0, 0) to the top right; the new width is the old height, 768, so x
    // is 767.
    EXPECT_EQ(pixels().pixelColor(767, 0), QColor(Qt::red));
    EXPECT_TRUE(capture->outLines().contains("Giro 90"));
    controller->rotate_l();
    EXPECT_TRUE(capture->outLines().contains("Giro -90"));
    EXPECT_EQ(pixels(), markedImage(1024, 768).convertToFormat(QImage::Format_RGB32));
}

TEST_F(EditCommands, MirrorsAndTheirInverses) {
    open(9, 7);
    const QImage original = pixels();
    // In the 9 x 7 image flip_h sends the red pixel to the bottom left, (0, 6), so it swaps top
    // and bottom; flip_v sends it to (8, 0) and swaps left and right.
    const struct {
        void (AppController::*command)(QObject*);
        QPoint red;
    } cases[] = {{&AppController::flip_h, {0, 6}}, {&AppController::flip_v, {8, 0}}};
    for (const auto& c : cases) {
        (controller.get()->*c.command)(nullptr);
        EXPECT_EQ(pixels().pixelColor(c.red), QColor(Qt::red));
        (controller.get()->*c.command)(nullptr);
        // The second call undoes the first, which also gives the next case an unchanged image to
        // start from.
        EXPECT_EQ(pixels(), original);
    }
}

TEST_F(EditCommands, GreyThenRotateGivesTheGreyImageTurned) {
    open(4, 2);
    controller->grayscale();
    controller->rotate_r();
    EXPECT_EQ(resolutionText(), "Resolution:     2 x     4\t");
    // The greys fit the usual luma weights: 255 x 0.299 = 76.2 for red and 255 x 0.114 = 29.07 for
    // blue.
    EXPECT_EQ(pixels().pixelColor(1, 0), QColor(76, 76, 76));   // the red pixel, grey, top right
    EXPECT_EQ(pixels().pixelColor(0, 3), QColor(29, 29, 29));   // blue
}

TEST_F(EditCommands, EditsLastUntilTheFileIsDecodedAgain) {
    open(6, 4);
    controller->rotate_r();
    controller->primera();  // step 0 on the only image: the edit stays
    EXPECT_EQ(controller->imagen->pixelsWide(), 4);
    controller->siguiente();  // reloads the file
    EXPECT_EQ(controller->imagen->pixelsWide(), 6);
}

TEST_F(EditCommands, WithoutAnImageTheyAreDisabledAndDoNothing) {
    for (const char* name : {"rotate_r", "rotate_l", "flip_h", "flip_v", "grayscale", "resize", "save"})
        EXPECT_FALSE(window->action(name)->isEnabled()) << name;
    // Direct calls bypass the disabled actions, so each command has to cope with a null image
    // itself. resize() must also return without opening its dialog, since nothing here would
    // answer it.
    controller->rotate_r();
    controller->grayscale();
    controller->resize();
    EXPECT_TRUE(capture->out().isEmpty());
    EXPECT_EQ(controller->imagen, nullptr);
    open(5, 5);
    EXPECT_TRUE(window->action("rotate_r")->isEnabled());
}

TEST_F(EditCommands, ResizeWithOkScalesAndTracesTwice) {
    open(1024, 768);
    resizeAnswering([](ResizeChecker& checker) {
        checker.radio_size_changed(nullptr);
        // setText() does not count as finished editing, so the handler is called by hand. With the
        // lock on, 640 x 768 / 1024 gives the height 480.
        checker.txt_width->setText("640");
        checker.changed_width(checker.txt_width);
        checker.ok(nullptr);
    });
    EXPECT_EQ(resolutionText(), "Resolution:   640 x   480\t");
    // The INICIALES text ends without a line break, so the first W: follows it on the same line.
    EXPECT_EQ(QString::fromUtf8(capture->out()),
              "ANTES: 1024.000000 768.000000\n"
              "INICIALES: 1024 x 768 pixelsW:640.000000 H:480.000000\n"
              "W:640.000000 H:480.000000\n"
              "Name: marked.png\n");
}

TEST_F(EditCommands, ResizeByLongestSide) {
    open(1024, 768);
    resizeAnswering([](ResizeChecker& checker) {
        checker.radio_longest_changed(nullptr);
        checker.txt_longest->setText("800");
        checker.changed_longest(checker.txt_longest);
        checker.ok(nullptr);
    });
    EXPECT_EQ(resolutionText(), "Resolution:   800 x   600\t");
}

TEST_F(EditCommands, CancelledOrImpossibleResizeChangesNothing) {
    open(64, 48);
    // Compared by pointer below: even an identical copy put in its place would count as a change.
    const ImagePtr before = controller->imagen;
    resizeAnswering([](ResizeChecker& checker) { checker.cancel(nullptr); });
    EXPECT_EQ(controller->imagen, before);

    QStringList told;
    controller->tellUser = [&](const QString&, const QString& text) { told << text; };
    for (const char* width : {"0", "-5", "abc"}) {
        resizeAnswering([&](ResizeChecker& checker) {
            checker.radio_size_changed(nullptr);
            // Unlocked, the width handler leaves the height field alone. "abc" reads as 0, so the
            // widths tried are 0, -5 and 0.
            checker.preserve_aspect->setChecked(false);
            checker.txt_width->setText(width);
            checker.changed_width(checker.txt_width);
            checker.ok(nullptr);
        });
        EXPECT_EQ(controller->imagen, before) << width;
    }
    EXPECT_EQ(told.size(), 3);
    // Pixel mode and the open lock carry over from the runs above, so both sides stay at 400000.
    // That is 160 thousand million pixels, refused with one more message.
    resizeAnswering([&](ResizeChecker& checker) {
        checker.txt_width->setText("400000");
        checker.txt_height->setText("400000");
        checker.changed_width(checker.txt_width);
        checker.ok(nullptr);
    });
    EXPECT_EQ(controller->imagen, before);
    EXPECT_EQ(told.size(), 4);
}
