/*
 * Paints each icon size separately, from 16 to 256 pixels, into one QIcon.
 */
#include "viewer/AppIcon.h"

#include "viewer/AppIconPainter.h"

#include <QPixmap>

QIcon pelmoraIcon() {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(renderPelmoraIcon(size)));
    return icon;
}
