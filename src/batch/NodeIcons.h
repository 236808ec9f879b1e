#pragma once

#include <QPixmap>
#include <QString>

// The browser's own named images, drawn at run time at 128 x 128.
inline const QString kLinkArrowImage = QStringLiteral("FSIconImage-LinkArrow");
inline const QString kDefaultImage = QStringLiteral("FSIconImage-Default");

// The image of that name; null for an unknown name. Needs a QGuiApplication.
QPixmap namedImage(const QString& name);
