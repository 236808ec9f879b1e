/*
 * Draws the toolbar's pictures from code instead of loading image files. A table maps each name to
 * a function that paints on the 16 x 16 grid; toolIcon() looks up the name and wraps the function
 * in an engine, which QIcon calls with the rectangle and mode it needs. The engine moves and
 * scales the painter first, so the drawing functions work in grid units alone.
 */
#include "viewer/ToolIcons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <map>

namespace {

// Drawn on a 16 x 16 grid: dark grey strokes with rounded ends, the moving part in one
// accent colour (the orange of the application's icon).
constexpr qreal kGrid = 16.0;
constexpr qreal kStroke = 1.5;
const QColor kInk(0x3A, 0x3F, 0x47);
const QColor kAccent(0xD9, 0x5D, 0x0F);

// Clears the brush too, since one left by fill() would also fill the paths and ellipses drawn
// next.
void stroke(QPainter& p, const QColor& color, qreal width = kStroke) {
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

// A filled shape with softened corners.
void fill(QPainter& p, const QColor& color, const QPolygonF& shape) {
    // The round-jointed outline in the same colour is what softens the corners; it also widens the
    // shape by half a unit all round.
    p.setPen(QPen(color, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(color);
    p.drawPolygon(shape);
}

// A triangle pointing left (`direction` -1) or right (+1) with its tip at x = `tip`.
void triangle(QPainter& p, qreal tip, int direction) {
    // The base lies 7 units behind the tip: a tip at 4.5 pointing left has its base at 11.5.
    const qreal base = tip - direction * 7.0;
    fill(p, kInk, QPolygonF({{tip, 8.0}, {base, 3.5}, {base, 12.5}}));
}

void bar(QPainter& p, qreal x) {
    stroke(p, kAccent, 2.0);
    p.drawLine(QPointF(x, 3.5), QPointF(x, 12.5));
}

void drawSave(QPainter& p) {
    stroke(p, kInk);
    QPainterPath tray(QPointF(2.75, 9.5));
    tray.lineTo(2.75, 13.25);
    tray.lineTo(13.25, 13.25);
    tray.lineTo(13.25, 9.5);
    p.drawPath(tray);
    stroke(p, kAccent);
    p.drawLine(QPointF(8, 2.5), QPointF(8, 10));
    p.drawPolyline(QPolygonF({{4.75, 6.75}, {8, 10}, {11.25, 6.75}}));
}

void drawFirst(QPainter& p) {
    bar(p, 3.5);
    // The bar reaches x = 4.5 and the outlined tip 5.5, which leaves a gap of one unit.
    triangle(p, 6.0, -1);
}

void drawPrevious(QPainter& p) { triangle(p, 4.5, -1); }

void drawNext(QPainter& p) { triangle(p, 11.5, +1); }

void drawLast(QPainter& p) {
    // Mirrors drawFirst() about the middle: 16 - 3.5 = 12.5 for the bar and 16 - 6 = 10 for the
    // tip.
    bar(p, 12.5);
    triangle(p, 10.0, +1);
}

// Most of a circle with an arrowhead at its end; the clockwise one goes from the right
// round the bottom and the left to the top, the other is its mirror image.
void drawRotation(QPainter& p, bool clockwise) {
    // Maps x to 16 - x. The `true` combines this with the engine's scaling instead of replacing
    // it, and the restore() in paint() undoes it.
    if (!clockwise) p.setTransform(QTransform(-1, 0, 0, 1, kGrid, 0), true);
    const QPointF centre(7.75, 8.75);
    const qreal radius = 4.75, start = -5.0, end = 80.0;
    stroke(p, kInk);
    QPainterPath arc;
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    arc.arcMoveTo(box, start);
    // Qt counts angles counterclockwise from three o'clock, so a negative sweep runs clockwise:
    // -(360 - 85) = -275 degrees, from -5 round to 80, leaving a gap of 85.
    arc.arcTo(box, start, -(360.0 - (end - start)));
    p.drawPath(arc);

    // The head points along the arc's clockwise direction at its end.
    const qreal a = qDegreesToRadians(end);
    // The sine is negated because y grows downwards; at 80 degrees the tip comes to about (8.57,
    // 4.07).
    const QPointF tip = centre + QPointF(radius * std::cos(a), -radius * std::sin(a));
    const QPointF along(std::sin(a), std::cos(a)), across(std::cos(a), -std::sin(a));
    // The point is 2.25 units ahead of the arc's end, and the base is 1 unit behind it and 5 units
    // wide.
    fill(p, kAccent, QPolygonF({tip + along * 2.25, tip - along * 1.0 + across * 2.5, tip - along * 1.0 - across * 2.5}));
}

void drawZoom(QPainter& p) {
    stroke(p, kInk);
    p.drawEllipse(QPointF(6.75, 6.75), 4.25, 4.25);
    stroke(p, kInk, 2.25);
    // Starts just outside the lens, whose edge on the diagonal is at about 9.76.
    p.drawLine(QPointF(10.1, 10.1), QPointF(13.25, 13.25));
    stroke(p, kAccent);
    p.drawLine(QPointF(4.75, 6.75), QPointF(8.75, 6.75));
    p.drawLine(QPointF(6.75, 4.75), QPointF(6.75, 8.75));
}

void drawFullScreen(QPainter& p) {
    stroke(p, kInk);
    // One top left corner is reflected across, down and both ways. The points are mapped, not the
    // painter, so no transform is left behind for the square.
    for (const QTransform& corner : {QTransform(), QTransform(-1, 0, 0, 1, kGrid, 0),
                                     QTransform(1, 0, 0, -1, 0, kGrid), QTransform(-1, 0, 0, -1, kGrid, kGrid)})
        p.drawPolyline(corner.map(QPolygonF({{2.5, 6.0}, {2.5, 2.5}, {6.0, 2.5}})));
    fill(p, kAccent, QPolygonF(QRectF(6.5, 6.5, 3.0, 3.0)));
}

void drawResize(QPainter& p) {
    stroke(p, kInk);
    p.drawRoundedRect(QRectF(2.75, 8.25, 5.0, 5.0), 0.75, 0.75);
    stroke(p, kAccent);
    p.drawLine(QPointF(9.25, 6.75), QPointF(13.0, 3.0));
    p.drawPolyline(QPolygonF({{9.25, 2.75}, {13.25, 2.75}, {13.25, 6.75}}));
}

void drawSeparator(QPainter& p) {
    stroke(p, kInk);
    p.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
}

void drawSpace(QPainter& p) {
    p.setPen(QPen(kInk, 1.0, Qt::DotLine));
    p.drawRect(QRectF(2.5, 4.5, 11, 7));
}

using Drawing = void (*)(QPainter&);

const std::map<QString, Drawing>& drawings() {
    // Built on the first call and kept. The lambdas capture nothing, so they convert to plain
    // function pointers.
    static const std::map<QString, Drawing> table = {
        {QStringLiteral("tool_save.png"), drawSave},
        {QStringLiteral("tool_first.png"), drawFirst},
        {QStringLiteral("tool_prev.png"), drawPrevious},
        {QStringLiteral("tool_next.png"), drawNext},
        {QStringLiteral("tool_last.png"), drawLast},
        {QStringLiteral("tool_ccw.png"), [](QPainter& p) { drawRotation(p, false); }},
        {QStringLiteral("tool_cw.png"), [](QPainter& p) { drawRotation(p, true); }},
        {QStringLiteral("tool_zoom.png"), drawZoom},
        {QStringLiteral("tool_fullscreen.png"), drawFullScreen},
        {QStringLiteral("tool_resize.png"), drawResize},
    };
    return table;
}

// Paints the picture anew for every size asked, so it stays sharp at any pixel density.
class ToolIconEngine : public QIconEngine {
public:
    explicit ToolIconEngine(Drawing drawing) : drawing_(drawing) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        if (mode == QIcon::Disabled) painter->setOpacity(0.4);
        const qreal side = std::min(rect.width(), rect.height());
        // Centres the square picture: in a 24 x 16 rectangle the side is 16 and the picture starts
        // 4 to the right. This has to come before scale(), while offsets are still in the
        // rectangle's units.
        painter->translate(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
        painter->scale(side / kGrid, side / kGrid);
        drawing_(*painter);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        // A new pixmap's contents are undefined, so it must be cleared before the strokes are laid
        // on it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new ToolIconEngine(drawing_); }
    QString key() const override { return QStringLiteral("PelmoraToolIcon"); }

private:
    Drawing drawing_;
};

}  // namespace

QIcon toolIcon(const QString& name) {
    const auto found = drawings().find(name);
    // The QIcon takes ownership of the engine.
    return found == drawings().end() ? QIcon() : QIcon(new ToolIconEngine(found->second));
}

QIcon separatorIcon() { return QIcon(new ToolIconEngine(drawSeparator)); }

QIcon spaceIcon() { return QIcon(new ToolIconEngine(drawSpace)); }
