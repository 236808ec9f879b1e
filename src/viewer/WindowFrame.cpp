/*
 * Converts between a window's outer frame and the client rectangle that Qt sets, and gives the
 * rectangle of the window's screen, which is empty when it has none.
 */
#include "viewer/WindowFrame.h"

#include <QScreen>
#include <QWidget>

QRectF windowFrame(const QWidget& window) { return window.frameGeometry(); }

void setWindowFrame(QWidget& window, const QRectF& frame) {
    // Qt sizes the client area; the decorations around it keep their thickness.
    const QRect outer = window.frameGeometry(), inner = window.geometry();
    const QMargins decorations(inner.left() - outer.left(), inner.top() - outer.top(),
                               outer.right() - inner.right(), outer.bottom() - inner.bottom());
    // With a title bar of 30 and no borders, a frame of 800 x 600 at (0, 0) gives a client area of
    // 800 x 570 at (0, 30).
    window.setGeometry(frame.toRect().marginsRemoved(decorations));
    window.repaint();
}

QRectF mainScreenFrame(const QWidget& window) {
    const QScreen* screen = window.screen();
    return screen ? QRectF(screen->geometry()) : QRectF();
}
