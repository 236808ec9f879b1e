// Zoom and pan: the ladder, the point kept in place, the label, the mouse.
#include "viewer/ViewerFixture.h"

#include "viewer/MiImagen.h"
#include "viewer/ViewInput.h"
#include "viewer/ZoomController.h"
#include "viewer/ZoomLadder.h"

#include <QScrollBar>
#include <QTest>

using Zoom = ViewerFixture;

namespace {

// Scroll offset in view pixels: how far the view's top left corner lies outside the viewport.
QPoint scrolled(const AppController& c) {
    return {c.image_scroll->horizontalScrollBar()->value(), c.image_scroll->verticalScrollBar()->value()};
}

// The image point (in image pixels) drawn at `viewportPoint`.
QPointF imagePointAt(const AppController& c, QPointF viewportPoint) {
    // Undoes the drawing: adding the scroll offset turns a viewport point into a view point, then
    // the shift is taken off and the scale divided out. With 1600 x 1200 fitted into 800 x 600,
    // nothing is scrolled or shifted and k is 0.5, so (600, 150) gives (1200, 300).
    const ImagePlacement p = placeImage(QSizeF(c.image_field->size()), c.imagen->size(), c.is_fit,
                                        c.image_field->zoom());
    return (viewportPoint + QPointF(scrolled(c)) - QPointF(p.tx, p.ty)) / double(p.k);
}

}  // namespace

// At the ends of the ladder a step outwards leaves the factor alone, even when it is already
// beyond them: 20 stays 20 on the way in and 0.05 stays 0.05 on the way out. A step back inwards
// lands on the end itself, 16 or 0.1.
TEST(ZoomLadder, StepsAndLabels) {
    const struct {
        float from, in, out;
    } steps[] = {
        {1.0f, 1.5f, 2.0f / 3}, {0.1f, 0.125f, 0.1f}, {16.0f, 16.0f, 12.0f},
        {0.42f, 0.5f, 1.0f / 3},   // a fitted factor between two steps
        {0.5004f, 2.0f / 3, 1.0f / 3},   // a hair off a step counts as on it
        {20.0f, 20.0f, 16.0f}, {0.05f, 0.1f, 0.05f},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.from);
        // Thirds have no exact float value, so the comparison allows for rounding.
        EXPECT_FLOAT_EQ(zoom::stepIn(s.from), s.in);
        EXPECT_FLOAT_EQ(zoom::stepOut(s.from), s.out);
    }
    // The fit flag wins over the factor: 0.3 does not show up in the label.
    EXPECT_EQ(zoom::labelText(true, 0.3f), "Fit");
    EXPECT_EQ(zoom::labelText(false, 1.0f), "100 %");
    EXPECT_EQ(zoom::labelText(false, 0.125f), "12.5 %");
    EXPECT_EQ(zoom::labelText(false, 16.0f), "1600 %");
}

TEST_F(Zoom, KeysZoomFromWhatIsOnScreenKeepingTheCentre) {
    setScrollSize(800, 600);
    controller->openfile(png("a.png", 1600, 1200));
    EXPECT_EQ(window->zoomLabel()->text(), "Fit");
    // 800 / 1600 and 600 / 1200 both give 0.5.
    EXPECT_FLOAT_EQ(window->zoom().factor(), 0.5f);

    window->action("zoom_in")->trigger();   // fit at 50 % -> 66.7 %
    EXPECT_FALSE(controller->is_fit);
    EXPECT_FLOAT_EQ(controller->image_field->zoom(), 2.0f / 3);
    EXPECT_EQ(window->zoomLabel()->text(), "66.7 %");
    // Measured after leaving fit and from the live viewport, not from 800 x 600, as the viewport
    // is what the zoom keeps centred.
    const QPointF centre(controller->image_scroll->viewport()->width() / 2.0,
                         controller->image_scroll->viewport()->height() / 2.0);
    // Scroll bars hold whole pixels, and at 2/3 one of them covers 1.5 image pixels, hence the
    // tolerance of 2. At 100 % below, 1 is enough.
    EXPECT_NEAR(imagePointAt(*controller, centre).x(), 800.0, 2.0);
    EXPECT_NEAR(imagePointAt(*controller, centre).y(), 600.0, 2.0);

    // Move away from the middle; actual size keeps the point at the centre where it is.
    controller->image_scroll->horizontalScrollBar()->setValue(0);
    // With the bar at 0 in a viewport 800 wide, the centre is over image x 400 / (2/3) = 600; at
    // 100 % the bar then has to stand at 200 to keep it there.
    const QPointF before = imagePointAt(*controller, centre);
    window->action("actual_size")->trigger();
    EXPECT_EQ(window->zoomLabel()->text(), "100 %");
    EXPECT_EQ(controller->image_field->size(), QSize(1600, 1200));
    EXPECT_NEAR(imagePointAt(*controller, centre).x(), before.x(), 1.0);
    EXPECT_NEAR(imagePointAt(*controller, centre).y(), before.y(), 1.0);

    // Two steps down from 100 %: 2/3, then 0.5, where the view measures 1600 x 0.5 by 1200 x 0.5.
    window->action("zoom_out")->trigger();
    window->action("zoom_out")->trigger();
    EXPECT_FLOAT_EQ(controller->image_field->zoom(), 0.5f);
    EXPECT_EQ(controller->image_field->size(), QSize(800, 600));

    // F goes back to fit, and from fit to the natural size with the image's middle centred.
    controller->fit_full();
    EXPECT_TRUE(controller->is_fit);
    EXPECT_EQ(window->zoomLabel()->text(), "Fit");
    // The same call toggles: made in fit mode, it goes to 100 %.
    controller->fit_full();
    EXPECT_EQ(window->zoomLabel()->text(), "100 %");
    EXPECT_NEAR(imagePointAt(*controller, centre).x(), 800.0, 1.0);
    EXPECT_NEAR(imagePointAt(*controller, centre).y(), 600.0, 1.0);
}

TEST_F(Zoom, CtrlWheelZoomsAboutTheCursorAndTheWheelStepsInFitMode) {
    setScrollSize(800, 600);
    png("a.png", 1600, 1200, Qt::red);
    png("c.png", 1600, 1200, Qt::blue);
    // Opened last, when a.png and c.png already exist, so b.png has a neighbour on either side to
    // step to.
    controller->openfile(png("b.png", 1600, 1200, Qt::green));
    MiImagen* view = controller->image_field;
    // `at` is in the view's own coordinates. A delta of 120 is one notch, and sendEvent returns
    // only after the event is handled, so the result can be checked at once.
    const auto wheel = [&](QPointF at, int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(at, view->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    };

    wheel({600, 150}, -120, Qt::NoModifier);   // down: the next image
    EXPECT_EQ(controller->archivo, "c.png");
    wheel({600, 150}, 60, Qt::NoModifier);     // half a notch: nothing yet
    EXPECT_EQ(controller->archivo, "c.png");
    // The two halves add up to 60 + 60 = 120, one notch up, which steps back from c.png to b.png.
    wheel({600, 150}, 60, Qt::NoModifier);
    EXPECT_EQ(controller->archivo, "b.png");

    const QPointF cursor(600, 150);   // in the view, which is the viewport's size when fitted
    const QPointF underCursor = imagePointAt(*controller, cursor);
    // The point under the cursor is (600, 150) / 0.5 = (1200, 300), so at 100 % the offset has to
    // become (600, 150).
    wheel(cursor, 240, Qt::ControlModifier);   // two steps in: 50 % -> 100 %
    EXPECT_FLOAT_EQ(view->zoom(), 1.0f);
    const QPointF nowUnder = imagePointAt(*controller, cursor);
    EXPECT_NEAR(nowUnder.x(), underCursor.x(), 1.0);
    EXPECT_NEAR(nowUnder.y(), underCursor.y(), 1.0);

    // Outside fit mode the plain wheel is left to the scroll view and never steps.
    wheel(view->mapFromParent(QPointF(400, 300)), -120, Qt::NoModifier);
    // b.png has c.png after it, so a step would have shown here.
    EXPECT_EQ(controller->archivo, "b.png");
}

TEST_F(Zoom, DraggingPansALargeImageWithHandCursors) {
    setScrollSize(800, 600);
    controller->openfile(png("a.png", 1600, 1200));
    MiImagen* view = controller->image_field;
    EXPECT_NE(view->cursor().shape(), Qt::OpenHandCursor);   // fitted: nothing to pan
    // A press on a fitted image must not start a drag.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_FALSE(window->viewInput().isDragging());
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(100, 100));

    // Leaves fit for 100 %, where 1600 x 1200 is larger than the viewport and there is something
    // to pan.
    controller->fit_full();
    EXPECT_EQ(view->cursor().shape(), Qt::OpenHandCursor);
    const QPoint start = scrolled(*controller);
    // The scrolled view has its own coordinates: with the bars at 400 and 300, viewport point
    // (400, 300) is (800, 600) in the view.
    const QPoint grab = view->mapFromParent(QPoint(400, 300));
    QTest::mousePress(view, Qt::LeftButton, {}, grab);
    EXPECT_EQ(view->cursor().shape(), Qt::ClosedHandCursor);
    // Qt gives a move no button of its own; the held left button goes in the set of pressed
    // buttons.
    QMouseEvent move(QEvent::MouseMove, grab + QPoint(50, 30), view->mapToGlobal(grab + QPoint(50, 30)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    // The image follows the hand: 50 right and 30 down lower the bars by as much.
    EXPECT_EQ(scrolled(*controller), start - QPoint(50, 30));
    QTest::mouseRelease(view, Qt::LeftButton, {}, grab + QPoint(50, 30));
    EXPECT_EQ(view->cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(Zoom, DrawingSmoothBelowNaturalSizeAndTheOtroTraceInFullMode) {
    setScrollSize(800, 600);
    // No image: every full-mode redraw still says "Otro".
    controller->fit_full();
    // Drops what was captured before, so the match below can only come from this redraw.
    capture->clear();
    redraw();
    EXPECT_TRUE(capture->outLines().contains("Otro"));
    // Back to fit before an image is opened.
    controller->fit_full();

    controller->openfile(png("a.png", 1600, 1200));
    window->zoom().zoomTo(0.25f, {0, 0});
    // Has to come before the check and the redraw, which expect the scaled copy to be finished.
    controller->image_field->settleDisplayCopy();
    EXPECT_TRUE(controller->image_field->displayCopyReady());   // area-averaged copy at 25 %
    capture->clear();
    const ImagePlacement p = redraw();
    EXPECT_FLOAT_EQ(p.k, 0.25f);
    // Exactly one line for one redraw; the clear just before makes the count hold.
    EXPECT_EQ(capture->outLines().count("Otro"), 1);
    window->zoom().zoomTo(4.0f, {0, 0});
    // Four times 1600 x 1200: the view grows with the factor.
    EXPECT_EQ(controller->image_field->size(), QSize(6400, 4800));
    EXPECT_FLOAT_EQ(redraw().k, 4.0f);
}

TEST_F(Zoom, DoubleClickSwitchesFullScreen) {
    controller->openfile(png("a.png"));
    QTest::mouseDClick(controller->image_field, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(controller->is_fullscreen);
    // Sent while the first double click's full screen is still on, so the same gesture has to lead
    // back out.
    QTest::mouseDClick(controller->image_field, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(controller->is_fullscreen);
}
