// The image view: fit and full geometry, drawing, and drops.
#include "viewer/ViewerFixture.h"

#include "platform/FileServices.h"
#include "support/PhotoFixtures.h"
#include "viewer/MiImagen.h"

#include <QMimeData>
#include <QScrollBar>
#include <QTest>

using ImageView = ViewerFixture;

namespace {

// Opens an in-memory image of `w` x `h` as the current one.
void showImage(AppController& c, int w, int h) {
    // Sets the image directly, without a file. A step of 0 then shows it as it is, since only a
    // step other than zero loads from disk.
    c.imagen = std::make_shared<Image>(solidImage(w, h, Qt::darkGreen));
    c.mostrar(0);
}

}  // namespace

TEST_F(ImageView, FitAndFullPlaceTheImageCentred) {
    // Fit scales by the smaller ratio: 1600 x 800 in 800 x 600 gives min(0.5, 0.75) = 0.5, so the
    // image is 400 high and starts at (600 - 400) / 2 = 100. Full size keeps k at 1 and makes the
    // view the larger of image and scroll area on each axis: 1600 x 400 gives a view of 1600 x
    // 600, and 300 x 200 sits at (800 - 300) / 2 = 250 across and 200 down.
    const struct {
        bool fit;
        int iw, ih;
        QSize view;
        float k, tx, ty;
    } cases[] = {
        {true, 1600, 800, {800, 600}, 0.5f, 0.0f, 100.0f},
        {true, 200, 100, {800, 600}, 4.0f, 0.0f, 100.0f},
        {false, 1600, 400, {1600, 600}, 1.0f, 0.0f, 100.0f},
        {false, 300, 200, {800, 600}, 1.0f, 250.0f, 200.0f},
    };
    setScrollSize(800, 600);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iw);
        controller->is_fit = c.fit;
        showImage(*controller, c.iw, c.ih);
        EXPECT_EQ(controller->image_field->size(), c.view);
        EXPECT_EQ(controller->image_field->imageScaling(), c.fit ? 0 : 2);
        // Drops what showing the image traced, so the check for "Otro" sees only the output of the
        // redraw.
        capture->clear();
        const ImagePlacement p = redraw();
        EXPECT_FLOAT_EQ(p.k, c.k);
        EXPECT_FLOAT_EQ(p.tx, c.tx);
        EXPECT_FLOAT_EQ(p.ty, c.ty);
        EXPECT_EQ(capture->outLines().contains("Otro"), !c.fit);
    }
}

TEST_F(ImageView, SwitchingBackToFitTakesTheScrollViewSize) {
    setScrollSize(800, 600);
    showImage(*controller, 1600, 400);
    // fit_full() is a toggle: the first call leaves fit for full size, the second comes back.
    controller->fit_full();
    EXPECT_FALSE(controller->is_fit);
    EXPECT_EQ(controller->image_field->size(), QSize(1600, 600));
    controller->fit_full();
    EXPECT_TRUE(controller->is_fit);
    EXPECT_EQ(controller->image_field->size(), QSize(800, 600));
}

TEST_F(ImageView, FitViewFollowsTheScrollViewAndFullViewKeepsItsSize) {
    setScrollSize(800, 600);
    showImage(*controller, 300, 200);
    setScrollSize(700, 500);
    EXPECT_EQ(controller->image_field->size(), QSize(700, 500));
    // The image is smaller than the scroll area on both axes, so the full view takes the area's
    // 700 x 500. That size is fixed on entering full size: the later change to 900 x 650 must not
    // alter it.
    controller->fit_full();
    EXPECT_EQ(controller->image_field->size(), QSize(700, 500));
    setScrollSize(900, 650);
    EXPECT_EQ(controller->image_field->size(), QSize(700, 500));
}

// Counts the resize events a widget gets; past `limit` it stops the view from following
// its scroll view, so that a layout that never settles ends instead of hanging the test.
class ResizeCounter : public QObject {
public:
    // The filter does not own the view. Qt drops an event filter when its object is destroyed, so
    // a counter on the stack may go before the view does.
    ResizeCounter(MiImagen* view, int limit) : view_(view), limit_(limit) { view_->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The count goes up only for resize events, because && skips the second half for others.
        // With a limit of 4, the fifth resize turns autoresizing off.
        if (event->type() == QEvent::Resize && ++count > limit_) view_->setAutoresizes(false);
        // Lets the event through, so the view is laid out just as it would be without the counter.
        return false;
    }

private:
    MiImagen* view_;
    int limit_;
};

TEST_F(ImageView, FitViewSettlesWithoutScrollBarsAfterFullSize) {
    QScrollArea& scroll = *controller->image_scroll;
    showImage(*controller, 3000, 2000);
    controller->fit_full();
    // Scroll bars appear through posted layout events, so these have to run before the visibility
    // is checked.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(scroll.horizontalScrollBar()->isVisible());
    ASSERT_TRUE(scroll.verticalScrollBar()->isVisible());

    constexpr int kLimit = 4;
    // Installed after the switch to full size has settled, so only resizes caused by the return to
    // fit are counted.
    ResizeCounter counter(controller->image_field, kLimit);
    controller->fit_full();
    // Enough rounds for an endless cycle to pass the limit: a scroll bar appears, the viewport
    // shrinks, the view follows, the bar goes, and it all starts again.
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
    EXPECT_LE(counter.count, kLimit);
    EXPECT_EQ(controller->image_field->size(), scroll.size());
    EXPECT_FALSE(scroll.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll.verticalScrollBar()->isVisible());
}

TEST_F(ImageView, FullSizeShowsAScrollBarOnlyWhereTheImageIsLarger) {
    QScrollArea& scroll = *controller->image_scroll;
    setScrollSize(800, 600);
    controller->is_fit = false;
    showImage(*controller, 1600, 400);
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(scroll.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll.verticalScrollBar()->isVisible());
    // Changes the image without toggling the mode, so the view size must be worked out anew: 300 x
    // 900 is too high for 800 x 600 but not too wide, the reverse of the first image.
    showImage(*controller, 300, 900);
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(scroll.horizontalScrollBar()->isVisible());
    EXPECT_TRUE(scroll.verticalScrollBar()->isVisible());
}

TEST_F(ImageView, DrawsTheImageScaledIntoTheViewAndNothingWithoutOne) {
    setScrollSize(400, 300);
    controller->imagen = std::make_shared<Image>(solidImage(200, 100, QColor(255, 0, 255)));
    controller->mostrar(0);
    // 200 x 100 in 400 x 300 is scaled by min(2, 3) = 2, so it fills the width and leaves a band
    // 50 high above and below.
    const QImage shot = controller->image_field->grab().toImage();
    EXPECT_EQ(shot.pixelColor(200, 150), QColor(255, 0, 255));   // centre
    EXPECT_EQ(shot.pixelColor(5, 60), QColor(255, 0, 255));      // inside the scaled image (y 50..250)
    EXPECT_NE(shot.pixelColor(200, 20), QColor(255, 0, 255));    // the band above it
    controller->imagen.reset();
    controller->mostrar(0);
    // With no image there is nothing to place, and a scale of 0 tells that apart from any real
    // drawing.
    EXPECT_FLOAT_EQ(redraw().k, 0.0f);
}

class Drops : public ViewerFixture {
protected:
    // Sends a drag of `paths` with the source's allowed actions and returns whether the
    // view accepted it.
    bool enter(const QStringList& paths, Qt::DropActions actions) {
        // The event only points to the mime data and does not own it, so the data is a member that
        // outlives each event.
        mime_.setUrls(urls(paths));
        QDragEnterEvent event(QPoint(10, 10), actions, &mime_, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(controller->image_field, &event);
        return event.isAccepted();
    }
    // A real drop: the drag enters first (Qt delivers the drop only to the widget it entered).
    void drop(const QStringList& paths) {
        enter(paths, Qt::CopyAction);
        mime_.setUrls(urls(paths));
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &mime_, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(controller->image_field, &event);
    }
    static QList<QUrl> urls(const QStringList& paths) {
        QList<QUrl> list;
        for (const QString& p : paths) list << QUrl::fromLocalFile(p);
        return list;
    }
    QMimeData mime_;
};

TEST_F(Drops, AcceptOnlyFileNamesThatMayBeCopied) {
    const QString file = png("a.png");
    setScrollSize(100, 80);
    controller->mostrar(0);
    capture->clear();
    // Refused because the source does not offer copying, though the file itself is fine; the empty
    // list below is refused although copying is offered.
    EXPECT_FALSE(enter({file}, Qt::LinkAction | Qt::MoveAction));
    EXPECT_FALSE(controller->image_field->isHighlighted());
    EXPECT_FALSE(enter({}, Qt::CopyAction));
    EXPECT_TRUE(enter({file}, Qt::CopyAction | Qt::MoveAction));
    EXPECT_TRUE(controller->image_field->isHighlighted());
    // The highlight shows as red close to the view's edge, at (3, 3).
    EXPECT_EQ(controller->image_field->grab().toImage().pixelColor(3, 3), QColor(Qt::red));

    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(controller->image_field, &leave);
    EXPECT_FALSE(controller->image_field->isHighlighted());
    // The trace was cleared before the first drag, so this also shows that entering, accepted or
    // not, prints nothing.
    EXPECT_EQ(capture->outLines(), QStringList({"exited"}));
}

TEST_F(Drops, DroppedFileOpensThroughTheViewsAction) {
    const QString first = png("first.png", 33, 22), second = png("second.png");
    // Of several dropped files only the first is opened.
    drop({first, second});
    EXPECT_FALSE(controller->image_field->isHighlighted());
    EXPECT_EQ(controller->image_field->url(), QUrl::fromLocalFile(first));
    EXPECT_EQ(controller->archivo, "first.png");
    EXPECT_EQ(resolutionText(), "Resolution:    33 x    22\t");
    // The order matters: the file is opened and traced first, and "Recibido objeto" comes after
    // that.
    EXPECT_EQ(capture->outLines(), QStringList({"Name: first.png", "Nombre: " + first, "Recibido objeto"}));
}

TEST_F(Drops, DroppedFolderOpensItsFirstImage) {
    const QString folder = temp.mkdir("pics");
    temp.write("pics/x.txt", "text");
    // PNG data under a .gif name will do, because the folder list goes by the extension.
    temp.saveImage("pics/y.gif", solidImage(12, 8, Qt::yellow), "png");
    temp.saveImage("pics/z.jpg", solidImage(16, 8, Qt::yellow), "jpg");
    QString firstImage;
    // The expected name is taken from the same listing the viewer's folder code offers, so the
    // test does not depend on the order in which names come.
    for (const QString& name : files::directoryContents(folder))
        if (name != "x.txt" && firstImage.isEmpty()) firstImage = name;

    drop({folder});
    EXPECT_EQ(controller->wdirectory, folder);
    EXPECT_EQ(controller->archivo, firstImage);
    EXPECT_EQ(controller->dir_pos, 0);
    EXPECT_EQ(controller->dir_count, 2);
    EXPECT_FALSE(capture->outLines().contains("Recibido objeto"));
}

TEST_F(Drops, FolderWithoutImagesChangesNothing) {
    const QString folder = temp.mkdir("empty");
    temp.write("empty/readme.txt", "text");
    drop({folder});
    EXPECT_EQ(controller->dir_count, 0);
    EXPECT_TRUE(controller->archivo.isEmpty());
    // The view keeps the dropped address even though the folder gave nothing to open.
    EXPECT_EQ(controller->image_field->url(), QUrl::fromLocalFile(folder));
}

// A photo in Display P3 is drawn in sRGB: its red shows as sRGB red, fitted and at full size.
TEST_F(ViewerFixture, AProfiledPhotoIsDrawnThroughItsProfile) {
    const QString path = temp.file("p3-red.png");
    photo::save(photo::withMetadata(photo::solid(40, 30, QColor(photo::kP3Red[0], photo::kP3Red[1], photo::kP3Red[2])),
                                    photo::displayP3Profile()),
                path);
    setScrollSize(200, 150);
    controller->openfile(path);
    // Without an attached profile the colour checks below would say nothing about conversion.
    ASSERT_TRUE(controller->imagen && controller->imagen->hasColourProfile());
    for (const bool fitted : {true, false}) {
        SCOPED_TRACE(fitted);
        // Changes the scaling on the view itself, so the second pass covers drawing without
        // scaling.
        if (!fitted) controller->image_field->setImageScaling(MiImagen::ScaleNone);
        // The image is centred, so the view's centre shows it.
        const QImage shot = controller->image_field->grab().toImage();
        const QColor drawn = shot.pixelColor(shot.width() / 2, shot.height() / 2);
        // The margins leave room for rounding in the colour conversion.
        EXPECT_GE(drawn.red(), 250);
        EXPECT_LE(drawn.green(), 8);
        EXPECT_LE(drawn.blue(), 8);
    }
}
