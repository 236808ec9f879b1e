#include "viewer/StatusBar.h"

#include <QPaintEvent>
#include <QPainter>

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {}

void StatusBar::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window).darker(112));
}
