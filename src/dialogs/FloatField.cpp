/*
 * Converts between a field's text and its number, and keeps Return inside the field.
 */
#include "dialogs/FloatField.h"

#include <QKeyEvent>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

float floatValue(const QString& text) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const QByteArray bytes = text.toUtf8();
    return strtof_l(bytes.constData(), nullptr, cLocale);
}

QString floatText(float value) { return QString::number(double(value), 'g', 7); }

void FloatField::keyPressEvent(QKeyEvent* event) {
    // The base class goes first so that the entry is committed; accepting afterwards stops the
    // event from reaching the dialog.
    QLineEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) event->accept();
}

qint32 wholeNumber(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<qint32>::max();
    // -2147483648 itself fits, hence the strict comparison here and >= above.
    if (value < -2147483648.0f) return std::numeric_limits<qint32>::min();
    return qint32(value);
}
