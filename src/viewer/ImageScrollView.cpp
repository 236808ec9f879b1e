#include "viewer/ImageScrollView.h"

#include "viewer/MiImagen.h"

#include <QResizeEvent>

ImageScrollView::ImageScrollView(QWidget* parent) : QScrollArea(parent) {
    // No border: the document view then fills the scroll view exactly when sized to its frame.
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
}

void ImageScrollView::setImageView(MiImagen* view) {
    view_ = view;
    setWidget(view);
}

void ImageScrollView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    if (!view_ || !view_->autoresizes() || !event->oldSize().isValid()) return;
    const QSize delta = event->size() - event->oldSize();
    view_->resize((view_->size() + delta).expandedTo(QSize(0, 0)));
}
