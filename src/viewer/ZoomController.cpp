/*
 * Changes the factor the image is drawn at while keeping one point of it still. The stepping
 * methods choose a target on the ladder and hand it to zoomTo, which leaves fit mode, resizes the
 * view and then corrects the scroll bars. The image, the mode and the widgets are read from the
 * controller at each call, and no factor is stored here, so there is no second copy to keep in
 * step. The label is refreshed after a zoom and at each displayChanged.
 */
#include "viewer/ZoomController.h"

#include "viewer/AppController.h"
#include "viewer/ImagePlacement.h"
#include "viewer/ZoomLadder.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

ZoomController::ZoomController(AppController& controller, QLabel* label, QObject* parent)
    : QObject(parent), controller_(controller), label_(label) {
    connect(&controller_, &AppController::displayChanged, this, &ZoomController::displayChanged);
    updateLabel();
}

void ZoomController::zoomIn() { zoomTo(zoom::stepIn(factor()), viewportCentre()); }
void ZoomController::zoomOut() { zoomTo(zoom::stepOut(factor()), viewportCentre()); }
void ZoomController::actualSize() { zoomTo(1.0f, viewportCentre()); }

// The steps are worked out first and applied as one zoom, so the view is resized once: two steps
// from 1.0 go through 1.5 to 2.0.
void ZoomController::zoomAt(int steps, QPointF anchor) {
    float target = factor();
    for (; steps > 0; --steps) target = zoom::stepIn(target);
    for (; steps < 0; ++steps) target = zoom::stepOut(target);
    zoomTo(target, anchor);
}

float ZoomController::factor() const {
    const ImagePtr& image = controller_.imagen;
    if (!image || image->size().isEmpty()) return 0.0f;
    // In fit mode the view's own zoom does not apply, so the factor comes from fitting the image
    // into the view's present size.
    if (!controller_.is_fit) return controller_.image_field->zoom();
    return placeImage(QSizeF(controller_.image_field->size()), image->size(), true).k;
}

void ZoomController::zoomTo(float target, QPointF anchor) {
    const ImagePtr& image = controller_.imagen;
    if (!image || image->size().isEmpty() || target <= 0.0f) return;
    MiImagen* view = controller_.image_field;
    QScrollArea* scroll = controller_.image_scroll;
    // The placement and the scroll offset have to be taken before the mode, the zoom and the
    // view's size change below, since they tell which image point lies under the anchor.
    const ImagePlacement before = placeImage(QSizeF(view->size()), image->size(), controller_.is_fit, view->zoom());
    const QPointF scrolled(scroll->horizontalScrollBar()->value(), scroll->verticalScrollBar()->value());

    controller_.is_fit = false;
    view->setZoom(target);
    // Must come before the scroll bars are set: a bar clamps its value to its range, and that
    // range follows the view's size.
    controller_.resize_image_field();

    const ImagePlacement after = placeImage(QSizeF(view->size()), image->size(), false, target);
    const QPointF offset = zoom::scrollKeepingPoint(QPointF(before.tx, before.ty), before.k, scrolled, anchor,
                                                    QPointF(after.tx, after.ty), after.k);
    // Near an edge of the image the bar clamps the offset, and the anchored point then shifts.
    scroll->horizontalScrollBar()->setValue(qRound(offset.x()));
    scroll->verticalScrollBar()->setValue(qRound(offset.y()));
    updateLabel();
}

bool ZoomController::canPan() const {
    const QWidget* viewport = controller_.image_scroll->viewport();
    const QSize view = controller_.image_field->size();
    // Being larger in one direction is enough.
    return view.width() > viewport->width() || view.height() > viewport->height();
}

void ZoomController::centreImage() {
    QScrollArea* scroll = controller_.image_scroll;
    // The added 1 rounds a half up: a range of 0 to 5 gives 3, one of 0 to 4 gives 2.
    for (QScrollBar* bar : {scroll->horizontalScrollBar(), scroll->verticalScrollBar()})
        bar->setValue((bar->minimum() + bar->maximum() + 1) / 2);
}

// A new image, an edit or a switch of mode: outside fit mode the image's middle comes to
// the view's middle.
void ZoomController::displayChanged() {
    if (!controller_.is_fit) centreImage();
    updateLabel();
}

void ZoomController::updateLabel() {
    if (!label_) return;
    const float shown = factor();
    // A factor of 0 means there is no image, and the label is left blank.
    label_->setText(shown > 0.0f ? zoom::labelText(controller_.is_fit, shown) : QString());
}

QPointF ZoomController::viewportCentre() const {
    const QWidget* viewport = controller_.image_scroll->viewport();
    return QPointF(viewport->width() / 2.0, viewport->height() / 2.0);
}
