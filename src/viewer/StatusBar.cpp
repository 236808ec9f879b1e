/*
 * Fills just the exposed rectangle, taking the frame colour from the widget's palette at each
 * paint.
 */
#include "viewer/StatusBar.h"

#include "viewer/WindowFrameColor.h"

#include <QPaintEvent>
#include <QPainter>

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {}

void StatusBar::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), windowFrameColor(palette()));
}
