#include "viewer/ImageScrollView.h"

#include "viewer/MiImagen.h"

#include <QEvent>

ImageScrollView::ImageScrollView(QWidget* parent) : QScrollArea(parent) {
    // No border: the document view then fills the scroll view exactly when sized to its frame.
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void ImageScrollView::setImageView(MiImagen* view) {
    view_ = view;
    setWidget(view);
    view->installEventFilter(this);
    updateScrollBars();
}

bool ImageScrollView::event(QEvent* event) {
    const bool handled = QScrollArea::event(event);
    if (event->type() == QEvent::Resize) {
        followFrame();
        updateScrollBars();
    }
    return handled;
}

bool ImageScrollView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::Resize) updateScrollBars();
    return QScrollArea::eventFilter(watched, event);
}

void ImageScrollView::followFrame() {
    if (view_ && view_->autoresizes()) view_->resize(size());
}

// Decided from the frame, never from the viewport: a bar that appears shrinks the viewport,
// and a decision taken from it would take the bar away again, and so on without end.
void ImageScrollView::updateScrollBars() {
    const QSize view = view_ ? view_->size() : QSize();
    const auto policy = [](int viewLength, int frameLength) {
        return viewLength > frameLength ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    };
    // Setting a policy lays the children out again, even an unchanged one.
    if (const auto h = policy(view.width(), width()); h != horizontalScrollBarPolicy()) setHorizontalScrollBarPolicy(h);
    if (const auto v = policy(view.height(), height()); v != verticalScrollBarPolicy()) setVerticalScrollBarPolicy(v);
}
