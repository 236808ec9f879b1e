#include "viewer/MiImagen.h"

#include "platform/FileServices.h"
#include "platform/Paths.h"
#include "platform/Trace.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>

namespace {

// The smooth copy is rebuilt once the size has stopped changing for this long; until then
// the previous copy is stretched, so that dragging the window's edge stays fluid.
constexpr int kSettleMilliseconds = 120;

DragInfo dragInfoOf(const QDropEvent& event) {
    DragInfo info;
    const QMimeData* mime = event.mimeData();
    if (mime && mime->hasUrls()) {
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile()) info.filenames << paths::pathFromUrl(url);
    }
    info.hasFilenames = !info.filenames.isEmpty();
    info.sourceAllowsCopy = event.possibleActions().testFlag(Qt::CopyAction);
    return info;
}

}  // namespace

MiImagen::MiImagen(QWidget* parent) : QWidget(parent) {
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    settle_timer_.setSingleShot(true);
    settle_timer_.setInterval(kSettleMilliseconds);
    connect(&settle_timer_, &QTimer::timeout, this, [this] { settleDisplayCopy(); });
}

void MiImagen::setImage(ImagePtr image, QImage displayCopy) {
    if (image != image_) not_yet_drawn_ = true;
    image_ = std::move(image);
    if (!displayCopy.isNull())
        display_.adopt(image_, std::move(displayCopy));
    else if (!display_.isForImage(image_))
        display_.clear();
}

void MiImagen::setImageScaling(int scaling) {
    scaling_ = scaling;
    update();
}

void MiImagen::setZoom(float factor) {
    zoom_ = factor;
    update();
}

void MiImagen::sendAction() {
    if (action_) action_(this);
}

void MiImagen::resizeEvent(QResizeEvent*) { update(); }

void MiImagen::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (highlighted_) {
        painter.fillRect(event->rect(), Qt::red);
        return;
    }
    drawImage(painter, event->rect());
}

void MiImagen::drawImage(QPainter& painter, const QRect&) {
    last_placement_ = {0.0f, 0.0f, 0.0f};
    // Every redraw outside fit mode says so, also with nothing to draw.
    const bool proportional = scaling_ == ScaleProportionally;
    if (!proportional) trace::line(QStringLiteral("Otro"));
    if (!image_ || image_->size().isEmpty()) return;
    const ImagePlacement p = placeImage(QSizeF(width(), height()), image_->size(), proportional, zoom_);
    last_placement_ = p;

    const QRectF target(p.tx, p.ty, p.k * float(image_->size().width()), p.k * float(image_->size().height()));
    if ((target.size() * devicePixelRatioF()).toSize().isEmpty()) return;
    // Zoomed in, the pixels are interpolated below 200 % and drawn as sharp squares from
    // there on; only the exposed part is converted and scaled.
    const bool sharpPixels = !proportional && p.k >= 2.0f;
    const QSize copySize = copySizeFor(*image_);
    if (copySize.isEmpty()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, !sharpPixels);
        painter.drawImage(target, image_->pixels());
        return;
    }
    if (!display_.isFor(image_, copySize)) {
        // While the view is being resized, stretch the copy we have and rebuild it once
        // the size settles; a new image gets its smooth copy at once, also when the copy
        // made ahead with it is for a view size of before.
        if (display_.isForImage(image_) && isVisible() && !not_yet_drawn_)
            settle_timer_.start();
        else
            display_.build(image_, copySize);
    }
    // A copy smaller than the target is a zoomed-in one (at the image's pixel size) or one
    // being stretched until the size settles.
    const bool enlarged = display_.copy().width() < qRound(target.width() * devicePixelRatioF());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, enlarged && !sharpPixels);
    painter.drawImage(target, display_.copy());
    not_yet_drawn_ = false;
}

void MiImagen::settleDisplayCopy() {
    settle_timer_.stop();
    if (!image_) return;
    const QSize copySize = copySizeFor(*image_);
    if (!copySize.isEmpty() && !display_.isFor(image_, copySize)) {
        display_.build(image_, copySize);
        update();
        Q_EMIT displaySizeSettled();
    }
}

bool MiImagen::displayCopyReady() const {
    if (!image_) return false;
    const QSize copySize = copySizeFor(*image_);
    return !copySize.isEmpty() && display_.isFor(image_, copySize);
}

QSize MiImagen::copySizeFor(const Image& image) const { return displayCopySizer()(image); }

std::function<QSize(const Image&)> MiImagen::displayCopySizer() const {
    return [bounds = QSizeF(size()), proportional = scaling_ == ScaleProportionally, ratio = devicePixelRatioF(),
            zoom = zoom_](const Image& image) {
        return displayCopySize(bounds, image, proportional, ratio, zoom);
    };
}

int MiImagen::draggingEntered(const DragInfo& drag) {
    if (!drag.hasFilenames || !drag.sourceAllowsCopy) return DragOperationNone;
    highlighted_ = true;
    update();
    return DragOperationCopy;
}

void MiImagen::draggingExited() {
    highlighted_ = false;
    trace::line(QStringLiteral("exited"));
    update();
}

bool MiImagen::prepareForDragOperation() {
    highlighted_ = false;
    update();
    return true;
}

bool MiImagen::performDragOperation(const DragInfo& drag) {
    if (!drag.hasFilenames || drag.filenames.isEmpty()) return true;
    const QString first = drag.filenames.first();
    setURL(paths::fileUrlFromPath(first));
    if (delegate_) delegate_->loadPicture(first);
    return true;
}

void MiImagen::dragEnterEvent(QDragEnterEvent* event) {
    if (draggingEntered(dragInfoOf(*event)) == DragOperationCopy) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void MiImagen::dragMoveEvent(QDragMoveEvent* event) {
    if (highlighted_) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void MiImagen::dragLeaveEvent(QDragLeaveEvent*) { draggingExited(); }

void MiImagen::dropEvent(QDropEvent* event) {
    const DragInfo drag = dragInfoOf(*event);
    prepareForDragOperation();
    performDragOperation(drag);
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // A dropped folder has been opened by the delegate already; a file is opened by the
    // controller through the action.
    bool isDirectory = false;
    if (drag.hasFilenames && !(files::fileExists(drag.filenames.first(), &isDirectory) && isDirectory))
        sendAction();
}
