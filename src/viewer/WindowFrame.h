#pragma once

#include <QRectF>

class QWidget;

// A top-level window's frame: its outer rectangle on the desktop, title bar and borders
// included.
QRectF windowFrame(const QWidget& window);

// Gives the window the frame `frame` and redraws it at once.
void setWindowFrame(QWidget& window, const QRectF& frame);

// The whole rectangle of the screen that holds the window.
QRectF mainScreenFrame(const QWidget& window);
