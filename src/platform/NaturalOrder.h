#pragma once

#include <QString>
#include <QStringList>

// The order people expect for file names: runs of digits compare as numbers
// ("img2" before "img10"), letters compare without regard to case, and only names
// equal in those terms fall back to exact code-point order. It does not depend on the
// locale, so every machine lists a folder the same way.
bool naturalLess(const QString& a, const QString& b);
void sortNaturally(QStringList& names);
