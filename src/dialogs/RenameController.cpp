#include "dialogs/RenameController.h"

#include "batch/core/NamePattern.h"
#include "dialogs/FloatField.h"
#include "platform/Trace.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <climits>
#include <cmath>

namespace {

// What the trace says of a rejected pattern; empty for an accepted one.
QString complaintAbout(PatternProblem problem) {
    switch (problem) {
    case PatternProblem::SecondNameMarker: return QStringLiteral("MAl, mas de 1 mal");
    case PatternProblem::NoCounter: return QStringLiteral("Faltan los contadores de numeros");
    case PatternProblem::SecondCounter: return QStringLiteral("Solo un contador por nombre");
    case PatternProblem::None: break;
    }
    return {};
}

template <typename Action>
void wire(RenameController* target, QLineEdit* field, Action action) {
    if (field)
        QObject::connect(field, &QLineEdit::editingFinished, target, [target, field, action] { (target->*action)(field); });
}

}  // namespace

RenameController::RenameController(QObject* parent) : QObject(parent) {}

void RenameController::awakeFromNib() {
    wire(this, txt_newname, &RenameController::changed_newname);
    wire(this, txt_start_number, &RenameController::changed_start_number);
    wire(this, txt_inc, &RenameController::changed_inc);
    start_number = 1;
    inc = 1;
    newname = QStringLiteral("image%02d");
    name = QStringLiteral("image##");
    if (txt_newname) txt_newname->setText(name);
    number_digits = 2;
    field_order = 0;
}

void RenameController::changed_newname(QObject*) {
    const QString pattern = txt_newname ? txt_newname->text() : QString();
    const PatternCheck check = checkPattern(pattern);
    const bool hasMarker = check.markerPosition >= 0;
    trace::write(QStringLiteral("R1 En %1 length %2\n")
                     .arg(hasMarker ? qint64(check.markerPosition) : qint64(INT_MAX))
                     .arg(hasMarker ? 2 : 0));

    if (const QString complaint = complaintAbout(check.problem); !complaint.isEmpty()) {
        trace::line(complaint);
        // A second name marker leaves every setting as it was; a bad counter voids the order.
        if (check.problem != PatternProblem::SecondNameMarker) field_order = -1;
        if (txt_newname) txt_newname->setFocus(Qt::OtherFocusReason);
        return;
    }

    number_digits = check.digits;
    newname = nameFormatOf(pattern);
    field_order = check.fieldOrder;
    trace::write(QStringLiteral("Ini: %1\n").arg(pattern));
    trace::write(QStringLiteral("Fin: %1\n").arg(newname));
    name = pattern;
    setTest();
}

void RenameController::takeNumber(const QLineEdit* field, qint32& number) {
    number = field ? wholeNumber(floatValue(field->text())) : 0;
    if (!newname.isEmpty()) setTest();
}

void RenameController::changed_start_number(QObject*) { takeNumber(txt_start_number, start_number); }

void RenameController::changed_inc(QObject*) { takeNumber(txt_inc, inc); }

void RenameController::setTest() {
    // Only a format with a name field uses the name. While the order is -1 the sample keeps
    // showing the last accepted format, which newname still holds.
    const QString placeholder = QStringLiteral("NAME");
    QStringList names;
    for (qint64 index = 0; index < 3; ++index)
        names << expandNameFormat(newname, counterFor(start_number, inc, index), placeholder);
    const QString sample = names.join(QStringLiteral(",\n")) + QStringLiteral("...");
    if (txt_sample) txt_sample->setPlainText(sample);
    trace::write(QStringLiteral("Test: %1\n").arg(sample));
}

void RenameController::ok(QObject*) {
    return_value = 1;
    close(QDialog::Accepted);
}

void RenameController::cancel(QObject*) {
    return_value = -1;
    close(QDialog::Rejected);
}

// done() hides the window and ends the caller's exec(), sheet or not. Hiding takes the
// focus from the field being edited, which would commit that edit after the choice was
// made (and apply what Cancel cancels), so the fields are quiet meanwhile.
void RenameController::close(int result) {
    if (!window) return;
    const QSignalBlocker pattern(txt_newname), start(txt_start_number), step(txt_inc);
    window->done(result);
}
