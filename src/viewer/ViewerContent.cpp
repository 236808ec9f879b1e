/*
 * Lays out its two children from the content's size once, then changes their frames only by the
 * difference at each later resize, so that frames set from outside in between are kept.
 */
#include "viewer/ViewerContent.h"

#include <QResizeEvent>

ViewerContent::ViewerContent(QWidget* scroll, QWidget* strip, QWidget* parent)
    : QWidget(parent), scroll_(scroll), strip_(strip) {
    scroll_->setParent(this);
    strip_->setParent(this);
}

void ViewerContent::resizeEvent(QResizeEvent* event) {
    const QSize size = event->size();
    // A widget's first resize event carries an invalid old size, from which no difference could be
    // taken.
    if (!event->oldSize().isValid()) {
        // First layout: the strip along the bottom, the scroll view filling the rest.
        const int strip = strip_->height();
        strip_->setGeometry(0, size.height() - strip, size.width(), strip);
        // isHidden() is asked because isVisible() is also false while the window itself is not yet
        // shown.
        scroll_->setGeometry(0, 0, size.width(), size.height() - (strip_->isHidden() ? 0 : strip));
        return;
    }
    // From 800 x 600 to 900 x 650 the scroll view gains 100 x 50, and the strip gains 100 in width
    // and moves down 50.
    const QSize delta = size - event->oldSize();
    scroll_->resize(scroll_->width() + delta.width(), scroll_->height() + delta.height());
    strip_->setGeometry(strip_->x(), strip_->y() + delta.height(), strip_->width() + delta.width(), strip_->height());
}
