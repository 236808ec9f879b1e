#include "dialogs/FloatField.h"

#include <QKeyEvent>
#include <clocale>
#include <cstdlib>

float floatValue(const QString& text) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const QByteArray bytes = text.toUtf8();
    return strtof_l(bytes.constData(), nullptr, cLocale);
}

QString floatText(float value) { return QString::number(double(value), 'g', 7); }

void FloatField::keyPressEvent(QKeyEvent* event) {
    QLineEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) event->accept();
}
