/*
 * Converts between Qt's top-left geometry and frames measured from the parent's bottom edge. Both
 * setters read the current frame, replace one half of it and write it back through place.
 */
#include "viewer/BottomLeftFrame.h"

#include <QWidget>

namespace {

int parentHeight(const QWidget& view) { return view.parentWidget() ? view.parentWidget()->height() : 0; }

// Qt places widgets by their top-left corner, y downwards.
void place(QWidget& view, const QRectF& frame) {
    // In a parent 600 high, a frame at y 20 with height 100 gets its top at 600 - 20 - 100 = 480.
    const int height = qRound(frame.height());
    view.setGeometry(qRound(frame.x()), parentHeight(view) - qRound(frame.y()) - height, qRound(frame.width()),
                     height);
}

}  // namespace

QRectF bottomLeftFrame(const QWidget& view) {
    const QRect g = view.geometry();
    return QRectF(g.x(), parentHeight(view) - g.y() - g.height(), g.width(), g.height());
}

void setBottomLeftFrameSize(QWidget& view, QSizeF size) {
    place(view, QRectF(bottomLeftFrame(view).topLeft(), size));
}

void setBottomLeftFrameOrigin(QWidget& view, QPointF origin) {
    place(view, QRectF(origin, bottomLeftFrame(view).size()));
}
