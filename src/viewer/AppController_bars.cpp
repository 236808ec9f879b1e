// The status strip and toolbar switches, and full-screen mode.
#include "platform/Trace.h"
#include "viewer/AppController.h"
#include "viewer/BottomLeftFrame.h"
#include "viewer/StatusBar.h"
#include "viewer/WindowFrame.h"

#include <QMainWindow>
#include <QScrollArea>
#include <QToolBar>

void AppController::show_hide_statusbar(QObject*) {
    is_statusbar_visible = !is_statusbar_visible;
    const bool showing = is_statusbar_visible;
    const QRectF s = bottomLeftFrame(*image_scroll);
    const QRectF b = bottomLeftFrame(*statusbar);

    // The scroll view's bottom edge moves by the strip's height; the window keeps its size.
    trace::line(showing ? QStringLiteral("VISIBLE") : QStringLiteral("INVISIBLE"));
    const float height = float(s.height()) + (showing ? -float(b.height()) : float(b.height()));
    trace::write(QString::asprintf("%f\n", double(height)));
    setBottomLeftFrameSize(*image_scroll, QSizeF(s.width(), height));
    setBottomLeftFrameOrigin(*image_scroll, QPointF(0, showing ? b.height() : 0));
    statusbar->setHidden(!showing);
}

void AppController::show_hide_toolbar(QObject*) {
    QToolBar* toolbar = windowToolbar();
    if (!toolbar) return;
    if (toolbar->isHidden()) {
        toolbar->setVisible(true);
        return;
    }
    toolbar->setVisible(false);
    if (is_fullscreen) setWindowFrame(*window, mainScreenFrame(*window));
}

void AppController::go_fullscreen(QObject*) {
    trace::line(QStringLiteral("FULL"));
    is_fullscreen = !is_fullscreen;
    if (is_fullscreen) {
        was_statusbar_visible = !statusbar->isHidden();
        if (was_statusbar_visible) show_hide_statusbar();
        win_size = windowFrame(*window);
        setWindowFrame(*window, mainScreenFrame(*window));
    } else {
        // A strip the user switched while in full screen is left as the user set it.
        if (was_statusbar_visible && statusbar->isHidden()) show_hide_statusbar();
        setWindowFrame(*window, win_size);
    }
    resize_image_field();
    Q_EMIT fullscreenChanged();
}
