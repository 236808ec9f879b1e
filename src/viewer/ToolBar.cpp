/*
 * Fills the exposed part of a strip with the frame colour of its palette.
 */
#include "viewer/ToolBar.h"

#include "viewer/WindowFrameColor.h"

#include <QPaintEvent>
#include <QPainter>

ToolBar::ToolBar(QWidget* parent) : QWidget(parent) {}

void ToolBar::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), windowFrameColor(palette()));
}
