/*
 * Paints the browser's built-in images with QPainter, each on its own transparent square canvas.
 * namedImage() chooses the drawing by name and paints it anew on each call, since nothing is kept
 * here.
 */
#include "batch/NodeIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kSize = 128;

QPixmap transparentCanvas() {
    QPixmap pixmap(kSize, kSize);
    // A new QPixmap has undefined pixels, so it must be filled before anything is painted over it.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A white badge in the bottom-left corner holding a curved arrow that points up and
// right; the rest stays transparent so the icon under it shows.
QPixmap linkArrow() {
    QPixmap pixmap = transparentCanvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF badge(4, 68, 56, 56);
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 4));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(badge, 12, 12);

    QPainterPath shaft(QPointF(18, 112));
    shaft.cubicTo(QPointF(18, 94), QPointF(26, 86), QPointF(40, 84));
    painter.setPen(QPen(Qt::black, 9, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shaft);

    // The shaft ends at (40, 84), inside this triangle (base at x = 36, tip at x = 50), so its
    // round cap is hidden by the head.
    QPainterPath head(QPointF(50, 84));
    head.lineTo(QPointF(36, 72));
    head.lineTo(QPointF(36, 96));
    head.closeSubpath();
    painter.fillPath(head, Qt::black);
    return pixmap;
}

// A blank page with its top-right corner folded.
QPixmap defaultDocument() {
    QPixmap pixmap = transparentCanvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal left = 22, top = 6, right = 106, bottom = 122, fold = 30;
    QPainterPath page(QPointF(left, top));
    // With right = 106 and fold = 30 the top edge stops at x = 76 and the cut runs down to (106,
    // 36); the corner triangle below shares both points.
    page.lineTo(right - fold, top);
    page.lineTo(right, top + fold);
    page.lineTo(right, bottom);
    page.lineTo(left, bottom);
    page.closeSubpath();
    painter.setPen(QPen(QColor(0x70, 0x70, 0x70), 3));
    painter.setBrush(QColor(0xFA, 0xFA, 0xFA));
    painter.drawPath(page);

    QPainterPath corner(QPointF(right - fold, top));
    corner.lineTo(right - fold, top + fold);
    corner.lineTo(right, top + fold);
    corner.closeSubpath();
    painter.setBrush(QColor(0xD8, 0xD8, 0xD8));
    painter.drawPath(corner);
    return pixmap;
}

}  // namespace

QPixmap namedImage(const QString& name) {
    if (name == kLinkArrowImage) return linkArrow();
    if (name == kDefaultImage) return defaultDocument();
    return QPixmap();
}
