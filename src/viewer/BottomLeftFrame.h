#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QWidget;

// A child view's frame in its parent's coordinates with the origin at the parent's
// bottom-left corner and y growing upwards: the terms in which the viewer lays out the
// scroll view above the status strip.
QRectF bottomLeftFrame(const QWidget& view);

// Gives the view `size`, keeping the origin of its frame (its bottom-left corner).
void setBottomLeftFrameSize(QWidget& view, QSizeF size);

// Moves the view's bottom-left corner to `origin`, keeping its size.
void setBottomLeftFrameOrigin(QWidget& view, QPointF origin);
