#pragma once

#include <QImage>

class QPainter;

// Draws Pelmora's icon, the picture of resources/icons/pelmora.svg (a framed photo of a
// sun over hills), into the square (0, 0, size, size). Sizes up to 24 leave out the far
// hill and enlarge the sun so the picture stays legible.
void paintPelmoraIcon(QPainter& painter, int size);

// The icon as a size x size image on a transparent background.
QImage renderPelmoraIcon(int size);
