/*
 * Applies checkPattern to both live validation and value conversion, so the texts found Acceptable
 * are exactly those that convert.
 */
#include "dialogs/NSNameFormatter.h"

#include "batch/core/NamePattern.h"

namespace {

bool isValidPattern(const QString& text) { return checkPattern(text).problem == PatternProblem::None; }

}  // namespace

QValidator::State NSNameFormatter::validate(QString& input, int&) const {
    // "photo-" is Intermediate until a "#" is typed.
    return isValidPattern(input) ? Acceptable : Intermediate;
}

bool NSNameFormatter::getObjectValue(QString* value, const QString& text) const {
    if (!isValidPattern(text)) return false;
    if (value) *value = text;
    return true;
}

QString NSNameFormatter::stringForObjectValue(const QString& value) const { return value; }
