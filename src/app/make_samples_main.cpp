// Draws the sample images shown when the viewer starts without a path.

#include <QColor>
#include <QConicalGradient>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

#include <vips/vips8>

#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <numbers>
#include <vector>

namespace {

// Paints eight sample pictures and saves them in different formats. The table from samples()
// drives the work: main walks its rows, passes a row's size to its draw function, and hands the
// image and the target path to its save function. The draw functions start from a transparent
// canvas, paint from back to front, and end with a label giving the format and size. Saving goes
// through libvips, or through Qt for the BMP, and a failure in either reaches main as an
// exception.
QImage blankCanvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the canvas has to be cleared before anything is
    // blended onto it.
    image.fill(Qt::transparent);
    return image;
}

void beginPainting(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
}

// Small translucent pill naming the format, so a user can tell the files apart at a glance.
void drawFormatLabel(QPainter &p, const QSize &size, const QString &text)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // The text height follows the shorter side: 1200 by 800 gives 800 / 22 = 36 pixels. Below 264
    // pixels the floor of 12 takes over.
    font.setPixelSize(std::max(12, std::min(size.width(), size.height()) / 22));
    font.setBold(true);
    p.setFont(font);
    const QFontMetrics metrics(font);
    const int pad = font.pixelSize() / 2;
    // The bounding box is measured from the text's baseline, so it is widened by the padding here
    // and moved into the lower left corner on the next line. With 36 pixel text the padding is 18
    // and the pill stands 36 pixels from both edges.
    QRect box = metrics.boundingRect(text).adjusted(-pad, -pad / 2, pad, pad / 2);
    box.moveTopLeft(QPoint(pad * 2, size.height() - box.height() - pad * 2));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 140));
    // A corner radius of half the height turns the short ends into half circles.
    p.drawRoundedRect(box, box.height() / 2.0, box.height() / 2.0);
    p.setPen(QColor(255, 255, 255, 235));
    p.drawText(box, Qt::AlignCenter, text);
}

QString sizeText(const QString &format, const QSize &size)
{
    return QStringLiteral("%1  %2×%3").arg(format).arg(size.width()).arg(size.height());
}

// Gives a closed shape that runs from the bottom left corner up to the ridge, across it in 64
// steps and down to the bottom right, so filling it covers everything below the ridge.
QPainterPath hillPath(double width, double height, double base, double amplitude, double phase)
{
    QPainterPath path(QPointF(0, height));
    path.lineTo(0, base);
    const int steps = 64;
    for (int i = 0; i <= steps; ++i) {
        const double x = width * i / steps;
        const double t = double(i) / steps;
        // The weights 0.6 and 0.4 add up to 1, so the ridge stays within amplitude of base. Since
        // y grows downwards, a positive sum raises the hill.
        const double y = base - amplitude * (0.6 * std::sin(t * 5.1 + phase) + 0.4 * std::sin(t * 11.3 + phase * 2));
        path.lineTo(x, y);
    }
    path.lineTo(width, height);
    path.closeSubpath();
    return path;
}

QImage drawSunset(const QSize &size)
{
    QImage image = blankCanvas(size.width(), size.height());
    QPainter p(&image);
    beginPainting(p);
    const double w = size.width(), h = size.height();

    // The gradient ends at three quarters of the height; below that Qt continues with its last
    // colour.
    QLinearGradient sky(0, 0, 0, h * 0.75);
    sky.setColorAt(0.0, QColor(0x1b, 0x1f, 0x4b));
    sky.setColorAt(0.45, QColor(0xb8, 0x3b, 0x5e));
    sky.setColorAt(0.75, QColor(0xf0, 0x8a, 0x4b));
    sky.setColorAt(1.0, QColor(0xf9, 0xd7, 0x7e));
    p.fillRect(image.rect(), sky);

    const QPointF sun(w * 0.62, h * 0.55);
    QRadialGradient glow(sun, h * 0.35);
    glow.setColorAt(0.0, QColor(255, 240, 180, 170));
    // The glow ends fully transparent, and that end colour continues past the radius, so filling
    // the whole picture leaves the sky outside the glow unchanged.
    glow.setColorAt(1.0, QColor(255, 200, 120, 0));
    p.fillRect(image.rect(), glow);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xf1, 0xc1));
    p.drawEllipse(sun, h * 0.1, h * 0.1);

    const QColor hills[] = {QColor(0x8a, 0x3d, 0x6b), QColor(0x5a, 0x2d, 0x5c), QColor(0x3b, 0x1f, 0x44),
                            QColor(0x1e, 0x10, 0x30)};
    // Far hills come first and nearer ones cover them. The base moves down from 0.62 to 0.92 of
    // the height while the amplitude shrinks from 0.07 to 0.04, and the changing phase keeps the
    // ridges from running parallel.
    for (int i = 0; i < 4; ++i) {
        p.setBrush(hills[i]);
        p.drawPath(hillPath(w, h, h * (0.62 + 0.1 * i), h * (0.07 - 0.01 * i), 1.3 * i + 0.4));
    }

    p.setPen(QPen(QColor(0x2a, 0x14, 0x38), h * 0.005, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Positions are fractions of the width and height, scaled in the loop.
    const QPointF birds[] = {{0.25, 0.22}, {0.3, 0.27}, {0.21, 0.3}, {0.36, 0.2}};
    for (const QPointF &b : birds) {
        const QPointF c(b.x() * w, b.y() * h);
        const double s = h * 0.02;
        // Two curves meet at c, the bird's body, with the wing tips slightly above it.
        QPainterPath bird(c + QPointF(-s, -s * 0.4));
        bird.quadTo(c + QPointF(-s * 0.4, -s * 0.7), c);
        bird.quadTo(c + QPointF(s * 0.4, -s * 0.7), c + QPointF(s, -s * 0.4));
        p.drawPath(bird);
    }
    drawFormatLabel(p, size, sizeText(QStringLiteral("JPEG"), size));
    return image;
}

// Rings over a transparent background, so the viewer's transparency display is visible.
QImage drawRings(const QSize &size)
{
    QImage image = blankCanvas(size.width(), size.height());
    QPainter p(&image);
    beginPainting(p);
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    const double outer = std::min(size.width(), size.height()) * 0.46;
    const int rings = 11;
    // Each ring gets an equal share of the radius. At 640 by 640 the outer radius is 294.4 and the
    // step about 26.8.
    const double step = outer / rings;
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < rings; ++i) {
        // This is the middle of the ring's own share, because a pen paints half its width to each
        // side of the line.
        const double radius = outer - step * i - step / 2;
        // The hue moves on by 33 degrees per ring and the alpha climbs from 120 outside to 240
        // inside, so the rings show several degrees of transparency.
        QColor colour = QColor::fromHsv((i * 33) % 360, 190, 245, 120 + i * 12);
        // The pen takes 0.62 of the step, which leaves clear gaps between neighbouring rings.
        p.setPen(QPen(colour, step * 0.62));
        p.drawEllipse(centre, radius, radius);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawEllipse(centre, step * 0.35, step * 0.35);
    drawFormatLabel(p, size, sizeText(QStringLiteral("PNG with alpha"), size));
    return image;
}

// Drawn as it should appear; the caller stores it rotated and tagged.
QImage drawUpright(const QSize &size)
{
    QImage image = blankCanvas(size.width(), size.height());
    QPainter p(&image);
    beginPainting(p);
    const double w = size.width(), h = size.height();

    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0.0, QColor(0x4f, 0xa3, 0xe0));
    sky.setColorAt(1.0, QColor(0xd8, 0xee, 0xfa));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5b, 0xa8, 0x4f));
    p.drawRect(QRectF(0, h * 0.86, w, h * 0.14));

    // Seven corners clockwise from the tip; drawPolygon joins the last one back to the first.
    QPolygonF arrow;
    arrow << QPointF(w * 0.5, h * 0.1) << QPointF(w * 0.82, h * 0.38) << QPointF(w * 0.62, h * 0.38)
          << QPointF(w * 0.62, h * 0.62) << QPointF(w * 0.38, h * 0.62) << QPointF(w * 0.38, h * 0.38)
          << QPointF(w * 0.18, h * 0.38);
    p.setPen(QPen(QColor(0x1d, 0x4e, 0x7a), w * 0.012, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPolygon(arrow);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(int(w * 0.14));
    p.setFont(font);
    p.setPen(QColor(0x1d, 0x4e, 0x7a));
    p.drawText(QRectF(0, h * 0.64, w, h * 0.12), Qt::AlignCenter, QStringLiteral("UPRIGHT"));
    font.setBold(false);
    font.setPixelSize(int(w * 0.045));
    p.setFont(font);
    p.drawText(QRectF(0, h * 0.75, w, h * 0.08), Qt::AlignCenter, QStringLiteral("stored sideways, EXIF orientation 6"));
    // The label shows the upright size, 600×900, although the file's pixels are stored as 900×600.
    drawFormatLabel(p, size, sizeText(QStringLiteral("JPEG"), size));
    return image;
}

QImage drawColourWheel(const QSize &size)
{
    QImage image = blankCanvas(size.width(), size.height());
    QPainter p(&image);
    beginPainting(p);
    // An opaque background is needed because this picture is saved without its alpha band.
    p.fillRect(image.rect(), QColor(0x26, 0x28, 0x2e));
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    const double radius = std::min(size.width(), size.height()) * 0.42;

    // Thirteen stops 30 degrees of hue apart. The last is 12 * 30 % 360 = 0, red again, so the
    // circle closes without a seam.
    QConicalGradient hues(centre, 0);
    for (int i = 0; i <= 12; ++i)
        hues.setColorAt(i / 12.0, QColor::fromHsv((i * 30) % 360, 255, 255));
    p.setPen(Qt::NoPen);
    p.setBrush(hues);
    p.drawEllipse(centre, radius, radius);

    // White fades out towards the rim, so colours run from pale in the middle to full strength at
    // the edge.
    QRadialGradient whiteCore(centre, radius);
    whiteCore.setColorAt(0.0, QColor(255, 255, 255, 255));
    whiteCore.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(whiteCore);
    p.drawEllipse(centre, radius, radius);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x26, 0x28, 0x2e), radius * 0.012));
    for (int i = 0; i < 12; ++i) {
        // Twelve spokes 30 degrees apart, which puts them on the gradient's colour stops. They
        // start at a quarter of the radius and leave the white centre free.
        const double a = i * std::numbers::pi / 6;
        p.drawLine(centre + QPointF(std::cos(a), std::sin(a)) * radius * 0.25,
                   centre + QPointF(std::cos(a), std::sin(a)) * radius);
    }
    drawFormatLabel(p, size, sizeText(QStringLiteral("JPEG 2000"), size));
    return image;
}

QImage drawLighthouse(const QSize &size)
{
    QImage image = blankCanvas(size.width(), size.height());
    QPainter p(&image);
    beginPainting(p);
    const double w = size.width(), h = size.height();

    // The night gradient ends at 0.72 of the height, where the sea begins.
    QLinearGradient night(0, 0, 0, h * 0.72);
    night.setColorAt(0.0, QColor(0x07, 0x0b, 0x24));
    night.setColorAt(1.0, QColor(0x2c, 0x3e, 0x75));
    p.fillRect(image.rect(), night);

    // Fixed hash so the stars land in the same places on every run.
    p.setPen(Qt::NoPen);
    for (unsigned i = 0; i < 90; ++i) {
        // Unsigned multiplication wraps round by definition, so the values are the same on every
        // platform. The remainder by 1000 becomes a position in thousandths, and the factor 0.6
        // keeps the stars in the upper part of the sky.
        const unsigned hx = (i * 2654435761u) >> 7, hy = (i * 40503u + 12345u) * 2246822519u >> 9;
        const QPointF star((hx % 1000) / 1000.0 * w, (hy % 1000) / 1000.0 * h * 0.6);
        const double r = 0.6 + (i % 4) * 0.45;
        p.setBrush(QColor(255, 255, 230, 140 + (i % 5) * 25));
        p.drawEllipse(star, r, r);
    }

    p.setBrush(QColor(0xf4, 0xf1, 0xdc));
    p.drawEllipse(QPointF(w * 0.22, h * 0.14), w * 0.07, w * 0.07);
    // A crescent is made by covering part of the disc with a second, shifted one. The gradient is
    // tied to canvas coordinates, not to the shape, so the cover has the colours of the sky around
    // it.
    p.setBrush(night);
    p.drawEllipse(QPointF(w * 0.25, h * 0.125), w * 0.065, w * 0.065);

    // This point lies in the middle of the lamp room drawn further down, which spans 0.31 to 0.352
    // of the height and is centred on 0.6 of the width. Being painted later, the room hides the
    // tip of the beam.
    const QPointF lamp(w * 0.6, h * 0.33);
    QPolygonF beam;
    // The far corners lie beyond the left edge, so the beam's end is never seen; its fade reaches
    // zero at x = 0.
    beam << lamp << QPointF(-w * 0.1, h * 0.2) << QPointF(-w * 0.1, h * 0.36);
    QLinearGradient beamFade(lamp, QPointF(0, h * 0.28));
    beamFade.setColorAt(0.0, QColor(255, 240, 170, 150));
    beamFade.setColorAt(1.0, QColor(255, 240, 170, 0));
    p.setBrush(beamFade);
    p.drawPolygon(beam);

    QLinearGradient sea(0, h * 0.72, 0, h);
    sea.setColorAt(0.0, QColor(0x1a, 0x2a, 0x55));
    sea.setColorAt(1.0, QColor(0x05, 0x0a, 0x1c));
    p.setBrush(sea);
    p.drawRect(QRectF(0, h * 0.72, w, h * 0.28));

    p.setBrush(QColor(0x14, 0x16, 0x22));
    QPainterPath rock(QPointF(w * 0.3, h * 0.78));
    // The curve forms the top of the rock, and closing the path adds the straight lower edge. The
    // tower is painted afterwards and stands in front of it.
    rock.cubicTo(QPointF(w * 0.45, h * 0.66), QPointF(w * 0.78, h * 0.66), QPointF(w * 0.95, h * 0.8));
    rock.closeSubpath();
    p.drawPath(rock);

    const double base = h * 0.7, top = h * 0.36;
    QPolygonF tower;
    // The tower is 0.11 of the width at the top and 0.16 at the base, so each side moves out by
    // 0.025 on the way down.
    tower << QPointF(w * 0.52, base) << QPointF(w * 0.545, top) << QPointF(w * 0.655, top) << QPointF(w * 0.68, base);
    p.setBrush(QColor(0xe8, 0xe4, 0xd8));
    p.drawPolygon(tower);
    p.setBrush(QColor(0xc0, 0x39, 0x2b));
    for (int band = 0; band < 3; ++band) {
        // The bands start at 15, 45 and 75 percent of the tower's height and are 13 percent tall,
        // so the last ends at 88 percent.
        const double y0 = top + (base - top) * (0.15 + band * 0.3), y1 = y0 + (base - top) * 0.13;
        // Follows the slope of the tower's sides, so the stripes end exactly on them. At 15
        // percent of the way down the shift is 0.15 * 0.025 = 0.00375 of the width, or 2.25 pixels
        // at a width of 600.
        const double inset0 = (y0 - top) / (base - top) * w * 0.025, inset1 = (y1 - top) / (base - top) * w * 0.025;
        QPolygonF stripe;
        stripe << QPointF(w * 0.545 - inset0, y0) << QPointF(w * 0.655 + inset0, y0) << QPointF(w * 0.655 + inset1, y1)
               << QPointF(w * 0.545 - inset1, y1);
        p.drawPolygon(stripe);
    }
    p.setBrush(QColor(0x2b, 0x2b, 0x33));
    p.drawRect(QRectF(w * 0.53, top - h * 0.008, w * 0.14, h * 0.012));
    p.setBrush(QColor(0xff, 0xe9, 0x8a));
    p.drawRect(QRectF(w * 0.555, top - h * 0.05, w * 0.09, h * 0.042));
    p.setBrush(QColor(0xc0, 0x39, 0x2b));
    QPolygonF roof;
    roof << QPointF(w * 0.54, top - h * 0.05) << QPointF(w * 0.6, top - h * 0.085) << QPointF(w * 0.66, top - h * 0.05);
    p.drawPolygon(roof);

    p.setPen(QPen(QColor(255, 233, 138, 90), h * 0.004));
    for (int i = 0; i < 6; ++i) {
        const double y = h * (0.82 + i * 0.028);
        // The reflections grow wider towards the viewer, reaching from 0.04 to 0.24 of the width
        // on the left and from 0.03 to 0.18 on the right.
        p.drawLine(QPointF(w * (0.6 - 0.04 * (i + 1)), y), QPointF(w * (0.6 + 0.03 * (i + 1)), y));
    }
    drawFormatLabel(p, size, sizeText(QStringLiteral("TIFF"), size));
    return image;
}

// Flat colours quantise cleanly into a GIF palette.
QImage drawStripes(const QSize &size)
{
    QImage image = blankCanvas(size.width(), size.height());
    QPainter p(&image);
    beginPainting(p);
    const double w = size.width(), h = size.height();
    const int bands = 12;
    // The stripes lean by the full height, so they have to span width plus height to fill the
    // picture. At 480 by 320 a band is 800 / 12, about 66.7 pixels; the last one ends at 800 on
    // the top edge and at 800 - 320 = 480, the right edge, at the bottom.
    const double band = (w + h) / bands;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < bands; ++i) {
        QPolygonF stripe;
        const double x = i * band;
        stripe << QPointF(x, 0) << QPointF(x + band, 0) << QPointF(x + band - h, h) << QPointF(x - h, h);
        // Twelve bands give hues 30 degrees apart, from 0 to 330.
        p.setBrush(QColor::fromHsv(i * 360 / bands, 170, 240));
        p.drawPolygon(stripe);
    }
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(w / 2, h / 2 - h * 0.05), h * 0.22, h * 0.22);
    p.setBrush(QColor(0x33, 0x33, 0x40));
    p.drawEllipse(QPointF(w / 2, h / 2 - h * 0.05), h * 0.1, h * 0.1);
    drawFormatLabel(p, size, sizeText(QStringLiteral("GIF"), size));
    return image;
}

QImage drawChecker(const QSize &size)
{
    QImage image = blankCanvas(size.width(), size.height());
    QPainter p(&image);
    beginPainting(p);
    const int cell = 20;
    // Cell corners are multiples of 20, so (x + y) / cell is the column plus the row, and odd sums
    // get the lighter grey.
    for (int y = 0; y < size.height(); y += cell)
        for (int x = 0; x < size.width(); x += cell)
            p.fillRect(x, y, cell, cell, ((x + y) / cell) % 2 ? QColor(0xe6, 0xe6, 0xe6) : QColor(0x9a, 0x9a, 0x9a));
    const double w = size.width(), h = size.height();
    p.setPen(Qt::NoPen);
    // Both shapes are translucent, so the squares show through them and the colours mix where they
    // overlap.
    p.setBrush(QColor(0x1e, 0x88, 0xe5, 150));
    p.drawEllipse(QPointF(w * 0.4, h * 0.42), w * 0.28, w * 0.28);
    p.setBrush(QColor(0xe5, 0x39, 0x35, 130));
    p.drawRoundedRect(QRectF(w * 0.42, h * 0.38, w * 0.44, h * 0.4), w * 0.06, w * 0.06);
    drawFormatLabel(p, size, sizeText(QStringLiteral("BMP"), size));
    return image;
}

// Closes the wave along the bottom like hillPath, but takes a point every 8 pixels. The second,
// weaker sine has a different period, and together they move at most 1.35 times amplitude away
// from level.
QPainterPath wavePath(double w, double h, double level, double amplitude, double wavelength, double phase)
{
    QPainterPath path(QPointF(0, h));
    for (int x = 0; x <= int(w); x += 8)
        path.lineTo(x, level + amplitude * std::sin(x / wavelength * 2 * std::numbers::pi + phase)
                           + amplitude * 0.35 * std::sin(x / wavelength * 5.3 + phase * 1.7));
    path.lineTo(w, h);
    path.closeSubpath();
    return path;
}

QImage drawWaves(const QSize &size)
{
    QImage image = blankCanvas(size.width(), size.height());
    QPainter p(&image);
    beginPainting(p);
    const double w = size.width(), h = size.height();
    QLinearGradient sky(0, 0, 0, h * 0.5);
    sky.setColorAt(0.0, QColor(0xfd, 0xe2, 0xc8));
    sky.setColorAt(1.0, QColor(0xcf, 0xe8, 0xf0));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 250, 235, 220));
    p.drawEllipse(QPointF(w * 0.78, h * 0.2), h * 0.09, h * 0.09);

    const int layers = 6;
    for (int i = 0; i < layers; ++i) {
        const double t = double(i) / (layers - 1);
        // From the farthest layer to the nearest, t goes from 0 to 1: saturation rises from 0.35
        // to 0.85 and brightness falls from 0.9 to 0.45.
        QColor colour = QColor::fromHsvF(0.53 - 0.04 * t, 0.35 + 0.5 * t, 0.9 - 0.45 * t);
        p.setBrush(colour);
        // Later layers sit lower, with taller and shorter-spaced waves, and cover the ones behind.
        p.drawPath(wavePath(w, h, h * (0.42 + 0.1 * i), h * (0.015 + 0.012 * i), w * (0.35 - 0.03 * i), i * 1.9));
        p.setBrush(QColor(255, 255, 255, 40));
        // The highlight is the same wave lowered by 0.006 of the height, minus the wave lowered by
        // 0.014. What remains is a thin strip just under the crest line, 0.008 * 900 = 7.2 pixels
        // tall. The other wave arguments must match those of the layer, or the strip would not
        // follow it.
        p.drawPath(wavePath(w, h, h * (0.42 + 0.1 * i) + h * 0.006, h * (0.015 + 0.012 * i),
                            w * (0.35 - 0.03 * i), i * 1.9).subtracted(
            wavePath(w, h, h * (0.42 + 0.1 * i) + h * 0.014, h * (0.015 + 0.012 * i), w * (0.35 - 0.03 * i), i * 1.9)));
    }
    drawFormatLabel(p, size, sizeText(QStringLiteral("WebP"), size));
    return image;
}

// Wraps the pixels without copying; `pixels` must outlive every use of the result.
vips::VImage toVips(const QImage &pixels, bool keepAlpha)
{
    // libvips is given no row length and expects rows without padding. That holds for the
    // four-byte pixels passed in here, since QImage aligns rows to four bytes.
    vips::VImage rgba = vips::VImage::new_from_memory(const_cast<uchar *>(pixels.constBits()), pixels.sizeInBytes(),
                                                      pixels.width(), pixels.height(), 4, VIPS_FORMAT_UCHAR);
    // Taking three bands from band 0 keeps red, green and blue and drops the alpha.
    vips::VImage out = keepAlpha ? rgba : rgba.extract_band(0, vips::VImage::option()->set("n", 3));
    return out.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

void saveWithVips(const QImage &image, const QString &path, bool keepAlpha, vips::VOption *options = nullptr,
                  int orientation = 0)
{
    // The canvas is premultiplied, while libvips savers expect plain alpha and bytes in the order
    // R, G, B, A. The converted image stays in this local variable because libvips reads its
    // pixels during the write below.
    const QImage pixels = image.convertToFormat(QImage::Format_RGBA8888);
    vips::VImage out = toVips(pixels, keepAlpha);
    if (orientation)
        out.set("orientation", orientation);
    // The suffix of the path selects the format. A failed write throws vips::VError, which main
    // catches as a std::exception.
    out.write_to_file(path.toLocal8Bit().constData(), options);
}

void saveWithQt(const QImage &image, const QString &path, const char *format)
{
    QImageWriter writer(path, format);
    // Conversion to RGB32 drops the alpha channel. A failure is thrown, so main handles it like an
    // error from libvips.
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)))
        throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(path, writer.errorString()).toStdString());
}

// One row of the table. The size goes to draw and so also appears in the label, while the suffix
// of name has to suit what save writes.
struct Sample {
    const char *name;
    QSize size;
    std::function<QImage(const QSize &)> draw;
    std::function<void(const QImage &, const QString &)> save;
};

std::vector<Sample> samples()
{
    using vips::VImage;
    return {
        {"01-sunset.jpg", {1200, 800}, drawSunset,
         [](const QImage &img, const QString &path) {
             // The strip option leaves metadata out of the file.
             saveWithVips(img, path, false, VImage::option()->set("Q", 85)->set("strip", true));
         }},
        {"02-rings.png", {640, 640}, drawRings,
         [](const QImage &img, const QString &path) {
             // PNG is lossless, so the highest compression level costs time but no quality.
             saveWithVips(img, path, true, VImage::option()->set("compression", 9));
         }},
        {"03-upright.jpg", {600, 900}, drawUpright,
         [](const QImage &img, const QString &path) {
             // Orientation 6 means "rotate 90° clockwise to display", so store it turned the other way.
             const QImage sideways = img.transformed(QTransform().rotate(-90));
             // The strip option is not set here, since it would remove the orientation tag this
             // sample exists to show.
             saveWithVips(sideways, path, false, VImage::option()->set("Q", 85), 6);
         }},
        {"04-colour-wheel.jp2", {800, 800}, drawColourWheel,
         [](const QImage &img, const QString &path) {
             saveWithVips(img, path, false, VImage::option()->set("Q", 40));
         }},
        {"05-lighthouse.tif", {600, 900}, drawLighthouse,
         [](const QImage &img, const QString &path) {
             // The predictor stores differences between neighbouring pixels, which are small in
             // smooth gradients and deflate better. Both steps are lossless.
             saveWithVips(img, path, false,
                          VImage::option()
                              ->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE)
                              ->set("predictor", VIPS_FOREIGN_TIFF_PREDICTOR_HORIZONTAL));
         }},
        {"06-stripes.gif", {480, 320}, drawStripes,
         [](const QImage &img, const QString &path) { saveWithVips(img, path, true); }},
        {"07-checker.bmp", {320, 320}, drawChecker,
         [](const QImage &img, const QString &path) { saveWithQt(img, path, "bmp"); }},
        {"08-waves.webp", {1600, 900}, drawWaves,
         [](const QImage &img, const QString &path) {
             saveWithVips(img, path, false, VImage::option()->set("Q", 80));
         }},
    };
}

// Qt's start-up chatter (e.g. about XDG_RUNTIME_DIR) would break "silent on success".
void dropQtNoise(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Debug, info and warning messages are dropped. After a fatal message Qt still aborts once
    // this returns.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char *argv[])
{
    // vips_error_exit prints the message with libvips' error log and ends the program, so nothing
    // below runs without the library.
    if (VIPS_INIT(argv[0]))
        vips_error_exit("cannot start libvips");
    // Text needs a platform for fonts; offscreen works without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installed before the application object, whose construction may already log messages.
    qInstallMessageHandler(dropQtNoise);
    QGuiApplication app(argc, argv);

    const QStringList args = QGuiApplication::arguments();
    // The program's name counts as the first argument, so two entries mean one folder.
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: pelmora-make-samples DEST_DIR\n");
        return 2;
    }
    const QDir dest(args.at(1));
    // An existing folder is fine too, since mkpath then returns true.
    if (!QDir().mkpath(dest.path())) {
        std::fprintf(stderr, "pelmora-make-samples: cannot create %s\n", qPrintable(dest.path()));
        return 1;
    }

    try {
        for (const Sample &sample : samples()) {
            const QString path = dest.filePath(QString::fromLatin1(sample.name));
            // Files are written one by one, so after a failure the earlier samples remain. A
            // sample of the same name from a previous run is replaced.
            sample.save(sample.draw(sample.size), path);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "pelmora-make-samples: %s\n", e.what());
        return 1;
    }
    return 0;
}
