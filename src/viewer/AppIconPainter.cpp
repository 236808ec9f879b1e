/*
 * Paints the icon in two coordinate systems. The frame and the photo's rounded rectangle are
 * worked out in output pixels, while the scene inside is given in design units and mapped onto
 * that rectangle. renderPelmoraIcon supplies a transparent image and a painter; paintPelmoraIcon
 * sets pen, clip and transform and then calls paintScene, which relies on all three.
 */
#include "viewer/AppIconPainter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The colours of resources/icons/pelmora.svg.
const QColor kFrame(0x7C, 0x2D, 0x12);
const QColor kSky(0xFF, 0xED, 0xD5);
const QColor kSun(0xF5, 0x9E, 0x0B);
const QColor kFarHill(0xFB, 0x92, 0x3C);
const QColor kNearHill(0xC2, 0x41, 0x0C);

constexpr int kLargestSimpleSize = 24;

// The SVG draws on a 256 x 256 canvas; its photo area is the square 34..222.
constexpr qreal kDesignSize = 256;
constexpr qreal kPhotoStart = 34;
constexpr qreal kPhotoSize = 188;

// Scales a design length to whole pixels, with a floor so that it never vanishes: at size 16 the
// frame's 22 units give 1.375, rounded to 1 and raised to 2.
int designToPixels(qreal design, int size, int atLeast) {
    return std::max(atLeast, int(std::lround(design * size / kDesignSize)));
}

// The curve is the hill's top edge; the sides drop to the photo's bottom at 222 so that the area
// below the curve is filled.
QPainterPath hill(QPointF start, QPointF control1, QPointF control2, QPointF end) {
    QPainterPath path(start);
    path.cubicTo(control1, control2, end);
    path.lineTo(end.x(), kPhotoStart + kPhotoSize);
    path.lineTo(start.x(), kPhotoStart + kPhotoSize);
    path.closeSubpath();
    return path;
}

void paintScene(QPainter& painter, bool simple) {
    if (simple) {
        painter.setBrush(kSun);
        painter.drawEllipse(QPointF(160, 92), 40, 40);
        painter.fillPath(hill({34, 168}, {90, 120}, {160, 130}, {222, 170}), kNearHill);
        return;
    }
    painter.setBrush(kSun);
    painter.drawEllipse(QPointF(164, 92), 28, 28);
    painter.fillPath(hill({104, 222}, {134, 156}, {178, 132}, {222, 138}), kFarHill);
    painter.fillPath(hill({34, 154}, {92, 136}, {150, 170}, {178, 222}), kNearHill);
}

}  // namespace

void paintPelmoraIcon(QPainter& painter, int size) {
    // Whole-pixel margin and frame keep the frame's edges sharp at every size.
    const int margin = designToPixels(12, size, 1);
    const int frame = designToPixels(22, size, 2);
    const qreal outerRadius = 44 * size / kDesignSize;
    const qreal photoRadius = std::max<qreal>(0, outerRadius - frame);
    const QRectF outer(margin, margin, size - 2 * margin, size - 2 * margin);
    const QRectF photo = outer.adjusted(frame, frame, -frame, -frame);
    QPainterPath photoPath;
    photoPath.addRoundedRect(photo, photoRadius, photoRadius);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kFrame);
    painter.drawRoundedRect(outer, outerRadius, outerRadius);
    painter.fillPath(photoPath, kSky);
    // Set before the transform, so the clip stays in output pixels. It trims the scene, whose
    // hills reach the photo's square edges, to the rounded corners.
    painter.setClipPath(photoPath);
    painter.translate(photo.topLeft());
    painter.scale(photo.width() / kPhotoSize, photo.height() / kPhotoSize);
    // Design point (34, 34) lands on the photo's top-left corner; the scale is 1 at size 256 and
    // 10/188 at size 16.
    painter.translate(-kPhotoStart, -kPhotoStart);
    paintScene(painter, size <= kLargestSimpleSize);
    painter.restore();
}

QImage renderPelmoraIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintPelmoraIcon(painter, size);
    return image;
}
