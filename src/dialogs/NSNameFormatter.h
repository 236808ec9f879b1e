#pragma once

#include <QValidator>

// Checks a rename pattern as the rename dialog's pattern field does (one "#" run, at most
// one "$N"), for any field that wants it. As a validator it never refuses a keystroke: an
// invalid pattern is Intermediate, so the user can keep typing towards a valid one.
class NSNameFormatter : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override;

    // A valid pattern is its own value: stores `text` in `value` (when given) and returns
    // true. An invalid one stores nothing and returns false.
    bool getObjectValue(QString* value, const QString& text) const;
    // The text a field shows for a value: the pattern itself.
    QString stringForObjectValue(const QString& value) const;
};
