/*
 * Puts words over the image area when the entry shown failed to decode or decoded only in part.
 * Each displayChanged signal of the controller rebuilds lines_ and atBottom_, and paintEvent lays
 * out the box from those two alone, measuring the text afresh at every paint. The reason for a
 * failure is not passed along by the decoder: it is worked out from the disk, first with the file
 * system's answers, then with the header as libvips reads it.
 */
#include "viewer/ViewNotice.h"

#include "platform/ImageCodec.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "viewer/AppController.h"

#include <QEvent>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <vips/vips8>

// The first check that fits gives the answer, so the order counts: a missing file also reports
// itself unreadable and of size 0, and would get the wrong reason if exists() were not asked
// first.
QString plainReasonNotShown(const QString& path) {
    const QFileInfo file(path);
    if (!file.exists()) return QObject::tr("The file is no longer there.");
    if (file.isDir()) return QObject::tr("It is a folder, not an image file.");
    if (!file.isReadable()) return QObject::tr("You are not allowed to read this file.");
    if (file.size() == 0) return QObject::tr("The file is empty.");
    loadLoaderModules();   // libvips chooses the loader here
    try {
        const vips::VImage header = vips::VImage::new_from_file(path.toUtf8().constData());
        // Multiplied in 64 bits, since 50000 x 50000 is 2,500,000,000, more than a 32-bit int
        // holds.
        if (qint64(header.width()) * header.height() > decodePixelBudget())
            return QObject::tr("The image has more pixels than Pelmora handles.");
    } catch (const vips::VError&) {
        // libvips gathers error text in a buffer that catching the exception does not empty; left
        // there, it would turn up in a later error's message.
        vips_error_clear();
        return QObject::tr("The file is not an image Pelmora can read, or it is damaged.");
    }
    // Reached when the header opened and its size is within the budget, so the trouble came after
    // the header.
    return QObject::tr("The image is damaged or uses a kind of file Pelmora cannot read.");
}

ViewNotice::ViewNotice(AppController& controller, QWidget* imageArea) : QWidget(imageArea), controller_(controller) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Nothing is painted behind the box, so the image stays visible around it.
    setAttribute(Qt::WA_NoSystemBackground);
    // No layout sizes this widget, so it takes the area's size here and again at each resize seen
    // through the filter.
    imageArea->installEventFilter(this);
    resize(imageArea->size());
    hide();
    connect(&controller_, &AppController::displayChanged, this, &ViewNotice::displayChanged);
}

void ViewNotice::displayChanged() {
    const QString name = controller_.archivo;
    lines_.clear();
    atBottom_ = false;
    // No image and no entries is just an empty folder, which gets no words.
    if (!controller_.imagen && controller_.dir_count > 0) {
        lines_ << tr("Cannot open %1").arg(name)
               << plainReasonNotShown(paths::appendingPathComponent(controller_.wdirectory, name));
    } else if (controller_.imagen && controller_.imagen->damaged()) {
        lines_ << tr("%1 is damaged: only part of it could be read").arg(name);
        atBottom_ = true;
    }
    setVisible(!lines_.isEmpty());
    raise();
    update();
}

// It only watches: the base class returns false, so the image area still handles its own resize.
bool ViewNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) resize(parentWidget()->size());
    return QWidget::eventFilter(watched, event);
}

void ViewNotice::paintEvent(QPaintEvent*) {
    if (lines_.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont first = font();
    first.setBold(true);
    first.setPointSizeF(first.pointSizeF() * (atBottom_ ? 1.0 : 1.3));
    const QFontMetrics firstMetrics(first), restMetrics(font());
    int width = firstMetrics.horizontalAdvance(lines_.first());
    for (qsizetype i = 1; i < lines_.size(); ++i) width = std::max(width, restMetrics.horizontalAdvance(lines_[i]));
    const int lineGap = 6, margin = 12;
    // The first line, then a gap and a line for each further one: heights of 20 and 16 with two
    // lines give 20 + (16 + 6) = 42, before the margins.
    const int height = firstMetrics.height() + int(lines_.size() - 1) * (restMetrics.height() + lineGap);
    QRect box(0, 0, width + 2 * margin, height + 2 * margin);
    box.moveCenter(rect().center());
    if (atBottom_) box.moveBottom(rect().bottom() - margin);

    QPainterPath background;
    background.addRoundedRect(box, 8, 8);
    painter.fillPath(background, QColor(0, 0, 0, 170));
    painter.setPen(Qt::white);
    int y = box.top() + margin;
    painter.setFont(first);
    painter.drawText(QRect(box.left(), y, box.width(), firstMetrics.height()), Qt::AlignCenter, lines_.first());
    y += firstMetrics.height() + lineGap;
    painter.setFont(font());
    for (qsizetype i = 1; i < lines_.size(); ++i, y += restMetrics.height() + lineGap)
        painter.drawText(QRect(box.left(), y, box.width(), restMetrics.height()), Qt::AlignCenter, lines_[i]);
}
