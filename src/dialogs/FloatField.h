#pragma once

#include <QLineEdit>

// A field's number as the dialogs read it: the leading number of the text in the C locale
// (so "2.5" reads the same whatever the user's locale), 0 when the text does not begin
// with one: "12abc" is 12, "abc" is 0, " 7.5" is 7.5.
float floatValue(const QString& text);
// `value` cut toward zero to a whole number; NaN gives 0 and values beyond the 32-bit range
// its nearest end, where a plain cast would be undefined.
qint32 wholeNumber(float value);
// The compact text a field shows for `value`: "480", "333.3333".
QString floatText(float value);

// A one-line number field. Return commits the entry (editingFinished) and goes no further,
// so it does not also press the dialog's default button.
class FloatField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
