/*
 * Turns mouse input over the image into panning, zooming, stepping through the images and the full
 * screen command, by filtering the events of the image widget and of the viewport around it. A
 * left press starts a drag if the zoom controller allows panning, moves shift the scroll bars and
 * the release ends it. Returning true consumes an event; false lets it go on to its widget.
 */
#include "viewer/ViewInput.h"

#include "viewer/AppController.h"
#include "viewer/ZoomController.h"

#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// One notch of a common mouse wheel, in eighths of a degree.
constexpr int kWheelNotch = 120;

}  // namespace

ViewInput::ViewInput(AppController& controller, ZoomController& zoom, QObject* parent)
    : QObject(parent), controller_(controller), zoom_(zoom) {
    controller_.image_field->installEventFilter(this);
    // Presses and wheel turns on the viewport are passed on, but its Resize and Enter events
    // refresh the cursor.
    controller_.image_scroll->viewport()->installEventFilter(this);
}

bool ViewInput::eventFilter(QObject* watched, QEvent* event) {
    const bool onView = watched == controller_.image_field;
    switch (event->type()) {
    case QEvent::Wheel:
        return onView && wheel(static_cast<QWheelEvent&>(*event));
    case QEvent::MouseButtonPress: {
        auto& mouse = static_cast<QMouseEvent&>(*event);
        if (!onView || mouse.button() != Qt::LeftButton || !zoom_.canPan()) return false;
        dragging_ = true;
        // Global coordinates, because the image widget itself moves under the pointer as it
        // scrolls.
        lastDragPoint_ = mouse.globalPosition().toPoint();
        updateCursor();
        return true;
    }
    case QEvent::MouseMove: {
        if (!dragging_) return false;
        auto& mouse = static_cast<QMouseEvent&>(*event);
        const QPoint moved = mouse.globalPosition().toPoint() - lastDragPoint_;
        lastDragPoint_ = mouse.globalPosition().toPoint();
        QScrollArea* scroll = controller_.image_scroll;
        // Subtracted so that the image follows the pointer: a drag 10 to the right lowers the
        // scroll value by 10.
        scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->value() - moved.x());
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->value() - moved.y());
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!dragging_ || static_cast<QMouseEvent&>(*event).button() != Qt::LeftButton) return false;
        dragging_ = false;
        updateCursor();
        return true;
    case QEvent::MouseButtonDblClick:
        if (!onView || static_cast<QMouseEvent&>(*event).button() != Qt::LeftButton) return false;
        // The release that follows a double click then finds no drag and is passed on.
        dragging_ = false;
        controller_.go_fullscreen();
        return true;
    case QEvent::Resize:
    case QEvent::Enter:
        updateCursor();
        return false;
    default:
        return false;
    }
}

bool ViewInput::wheel(QWheelEvent& event) {
    const bool zooming = event.modifiers().testFlag(Qt::ControlModifier);
    if (!zooming && !controller_.is_fit) return false;   // the scroll view scrolls
    // Fine-grained wheels send parts of a notch, so the remainder is carried over: three turns of
    // 50 give 0, 0 and then 1 step with 30 left. Division truncates towards zero, so -150 likewise
    // gives -1 step and leaves -30.
    wheelRest_ += event.angleDelta().y();
    const int steps = wheelRest_ / kWheelNotch;
    wheelRest_ -= steps * kWheelNotch;
    if (zooming) {
        // The event's position is relative to the image widget; the anchor is passed in its
        // parent's coordinates.
        const QPointF anchor = controller_.image_field->mapToParent(event.position());
        if (steps != 0) zoom_.zoomAt(steps, anchor);
    } else if (steps > 0) {
        // Moves one image per event, however many steps have built up.
        controller_.anterior();
    } else if (steps < 0) {
        controller_.siguiente();
    }
    // Accepted even when no full step was reached, so that a partial turn does not scroll the
    // view.
    event.accept();
    return true;
}

void ViewInput::updateCursor() {
    QWidget* view = controller_.image_field;
    if (dragging_)
        view->setCursor(Qt::ClosedHandCursor);
    else if (zoom_.canPan())
        view->setCursor(Qt::OpenHandCursor);
    else
        view->unsetCursor();
}
